// The table of the desktop's 46 commands and the threads they run on.
#include "desktop/desktop_dispatch.hpp"

#include <array>
#include <exception>
#include <future>

#include <fmt/format.h>

#include "desktop/desktop_app.hpp"
#include "desktop/desktop_commands.hpp"

namespace kestro {
namespace {

enum class RunsOn {
  worker,      // in the order the page sent it
  own_thread,  // waits long (a plugin, a dialog): must not hold up the rest
};

struct CommandEntry {
  std::string_view name;
  DesktopCommand run;
  RunsOn runs_on = RunsOn::worker;
};

constexpr std::array<CommandEntry, 46> kCommands = {{
    {"settings_get", settings_get_command},
    {"settings_set", settings_set_command},
    {"setup_status", setup_status_command},
    {"pick_vault_directory", pick_vault_directory_command, RunsOn::own_thread},
    {"open_vault_folder", open_vault_folder_command},
    {"mcp_set_allowed_workspaces", mcp_set_allowed_workspaces_command},
    {"log_history", log_history_command},
    {"note_list", note_list_command},
    {"note_list_all", note_list_all_command},
    {"vault_refresh", vault_refresh_command},
    {"note_read", note_read_command},
    {"note_backups", note_backups_command},
    {"vault_stats", vault_stats_command},
    {"render_markdown", render_markdown_command},
    {"note_save", note_save_command},
    {"note_create", note_create_command},
    {"note_rename", note_rename_command},
    {"note_delete", note_delete_command},
    {"note_duplicate", note_duplicate_command},
    {"note_restore_backup", note_restore_backup_command},
    {"note_resolve_or_create", note_resolve_or_create_command},
    {"workspace_list", workspace_list_command},
    {"workspace_active", workspace_active_command},
    {"workspace_create", workspace_create_command},
    {"workspace_rename", workspace_rename_command},
    {"workspace_delete", workspace_delete_command},
    {"workspace_switch", workspace_switch_command},
    {"workspace_set_description", workspace_set_description_command},
    {"plugin_list", plugin_list_command},
    {"plugin_run", plugin_run_command, RunsOn::own_thread},
    {"plugin_delete", plugin_delete_command},
    {"plugin_open_folder", plugin_open_folder_command},
    {"open_plugins_folder", open_plugins_folder_command},
    {"search_query", search_query_command},
    {"get_note_graph", get_note_graph_command},
    {"note_link_graph", note_link_graph_command},
    {"get_note_impact", get_note_impact_command},
    {"get_note_backlinks", get_note_backlinks_command},
    {"highlight_css", highlight_css_command},
    {"open_external_path", open_external_path_command},
    {"open_note_in_folder", open_note_in_folder_command},
    {"reference_pick", reference_pick_command},
    {"attachment_save", attachment_save_command},
    {"attachment_pick_and_save", attachment_pick_and_save_command},
    {"clipboard_image_save", clipboard_image_save_command},
    {"import_dropped_paths", import_dropped_paths_command},
}};

const CommandEntry* find_command(std::string_view name) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

DesktopAnswer run_command(DesktopApp& app, const CommandEntry& entry, const Json& args) {
  try {
    const DesktopArgs reader(entry.name, args);
    CommandAnswer answer = entry.run(app, reader);
    if (!answer) return DesktopAnswer{false, answer.error()};
    return DesktopAnswer{true, json_compact(answer.value())};
  } catch (const std::exception& ex) {
    return DesktopAnswer{false, ex.what()};
  } catch (...) {
    return DesktopAnswer{false, fmt::format("command {} failed", entry.name)};
  }
}

}  // namespace

bool is_desktop_command(std::string_view name) { return find_command(name) != nullptr; }

void invoke_handler(DesktopApp& app, std::string_view name, Json args, Responder respond) {
  const CommandEntry* entry = find_command(name);
  if (!entry) {
    respond(DesktopAnswer{false, fmt::format("Command {} not found", name)});
    return;
  }
  auto job = [&app, entry, args = std::move(args), respond = std::move(respond)] {
    respond(run_command(app, *entry, args));
  };
  if (entry->runs_on == RunsOn::own_thread) {
    app.tasks.spawn(std::move(job));
  } else {
    app.worker.post(std::move(job));
  }
}

DesktopAnswer invoke_and_wait(DesktopApp& app, std::string_view name, Json args) {
  auto answer = std::make_shared<std::promise<DesktopAnswer>>();
  std::future<DesktopAnswer> result = answer->get_future();
  invoke_handler(app, name, std::move(args),
                 [answer](DesktopAnswer a) { answer->set_value(std::move(a)); });
  return result.get();
}

}  // namespace kestro
