// The desktop's dispatch over the command core's table of the 46 names:
// the shared operations through the desktop's host and argument texts, the
// desktop's own commands, and the threads they run on.
#include "desktop/desktop_dispatch.hpp"

#include <array>
#include <exception>
#include <future>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/free_memory.hpp"
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_command_host.hpp"
#include "desktop/desktop_commands.hpp"
#include "desktop/desktop_prepare.hpp"

namespace kestro {
namespace {

enum class RunsOn {
  worker,      // in the order the page sent it
  own_thread,  // waits long (a plugin, a dialog): must not hold up the rest
};

// The commands the core leaves to each front end.
struct DesktopOwn {
  std::string_view name;
  DesktopCommand run;
  RunsOn runs_on = RunsOn::worker;
};

constexpr std::array<DesktopOwn, 19> kDesktopOwn = {{
    {"settings_set", settings_set_command},
    {"setup_status", setup_status_command},
    {"pick_vault_directory", pick_vault_directory_command, RunsOn::own_thread},
    {"open_vault_folder", open_vault_folder_command},
    {"mcp_set_allowed_workspaces", mcp_set_allowed_workspaces_command},
    {"log_history", log_history_command},
    {"plugin_list", plugin_list_command},
    {"plugin_run", plugin_run_command, RunsOn::own_thread},
    {"plugin_delete", plugin_delete_command},
    {"plugin_open_folder", plugin_open_folder_command},
    {"open_plugins_folder", open_plugins_folder_command},
    {"get_note_impact", get_note_impact_command},
    {"get_note_backlinks", get_note_backlinks_command},
    {"open_external_path", open_external_path_command},
    {"open_note_in_folder", open_note_in_folder_command},
    {"reference_pick", reference_pick_command},
    {"attachment_pick_and_save", attachment_pick_and_save_command},
    {"clipboard_image_save", clipboard_image_save_command},
    {"import_dropped_paths", import_dropped_paths_command},
}};

const DesktopOwn* find_own(std::string_view name) {
  for (const DesktopOwn& own : kDesktopOwn) {
    if (own.name == name) return &own;
  }
  return nullptr;
}

Result<CommandReply> run_row(DesktopApp& app, DesktopCommandHost& host, const CommandInfo& row,
                             const Json& args) {
  if (const DesktopOwn* own = find_own(row.name)) return own->run(app, DesktopArgs(row.name, args));
  if (!row.run) return make_error(ErrorKind::failed, fmt::format("{} is not built yet", row.name));
  DesktopArgReader reader;
  return row.run(row.name, args, reader, host);
}

// A file write the command left for after the vault (the graph file) runs
// while the answer's text is made, and is done before the answer goes (on
// a failure the host waits for it as it ends).
DesktopAnswer run_command(DesktopApp& app, const CommandInfo& row, const Json& args) {
  try {
    DesktopCommandHost host(app);
    Result<CommandReply> answer = run_row(app, host, row, args);
    if (!answer) return DesktopAnswer{false, answer.error()};
    std::string text = answer->text(CommandReply::Form::compact);
    host.finish_writes();
    return DesktopAnswer{true, std::move(text)};
  } catch (const std::exception& ex) {
    return DesktopAnswer{false, ex.what()};
  } catch (...) {
    return DesktopAnswer{false, fmt::format("command {} failed", row.name)};
  }
}

// An answer this long (a note list of a large vault) was built from a
// tree of many small pieces, all freed by now.
constexpr std::size_t kLargeAnswer = 1 << 20;

RunsOn runs_on(std::string_view name) {
  const DesktopOwn* own = find_own(name);
  return own ? own->runs_on : RunsOn::worker;
}

bool same_vault(const Vault& a, const Vault& b) {
  return a.root == b.root && a.workspace == b.workspace;
}

// The prepared note list, once, when it still lists what note_list would.
std::optional<DesktopAnswer> take_prepared_note_list(DesktopApp& app) {
  const std::optional<Vault> vault = *app.state.active_vault.lock();
  auto& prepared = app.prepared_note_list;
  std::lock_guard hold(prepared.mutex);
  std::optional<DesktopAnswer> answer = std::exchange(prepared.answer, std::nullopt);
  if (!answer || !vault || !same_vault(*vault, prepared.vault)) return std::nullopt;
  if (prepared.events != app.vault_events.load()) return std::nullopt;
  return answer;
}

void drop_prepared_note_list(DesktopApp& app) {
  std::lock_guard hold(app.prepared_note_list.mutex);
  app.prepared_note_list.answer.reset();
}

}  // namespace

void prepare_first_note_list(DesktopApp& app) {
  app.worker.post([&app] {
    const std::optional<Vault> vault = *app.state.active_vault.lock();
    if (!vault) return;
    const std::uint64_t events = app.vault_events.load();
    DesktopAnswer answer = run_command(app, *find_command("note_list"), Json::object());
    if (!answer.ok) return;
    std::lock_guard hold(app.prepared_note_list.mutex);
    app.prepared_note_list.answer = std::move(answer);
    app.prepared_note_list.vault = *vault;
    app.prepared_note_list.events = events;
  });
}

bool is_desktop_command(std::string_view name) {
  return find_command(name) != nullptr;
}

void invoke_handler(DesktopApp& app, std::string_view name, Json args, Responder respond) {
  const CommandInfo* entry = find_command(name);
  if (!entry) {
    respond(DesktopAnswer{false, fmt::format("Command {} not found", name)});
    return;
  }
  // Whatever a writing command changes, the prepared list may not show.
  if (entry->access == Access::writes) drop_prepared_note_list(app);
  auto job = [&app, entry, args = std::move(args), respond = std::move(respond)] {
    if (entry->name == "note_list") {
      if (std::optional<DesktopAnswer> prepared = take_prepared_note_list(app)) {
        respond(std::move(*prepared));
        return;
      }
    }
    DesktopAnswer answer = run_command(app, *entry, args);
    const bool large = answer.body.size() >= kLargeAnswer;
    respond(std::move(answer));
    if (large) hand_back_free_memory();
  };
  if (runs_on(entry->name) == RunsOn::own_thread) {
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
