// The plugin commands: listing (and re-discovering) the plugins, running
// one with its output streamed as events, deleting one, opening folders.
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <iterator>

#include <fmt/format.h>

#include "base/text.hpp"
#include "desktop/app_menu.hpp"
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_commands.hpp"
#include "desktop/system_open.hpp"
#include "platform/fs_write.hpp"
#include "platform/remove_tree.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoPluginDir = "Plugin directory does not exist.";
constexpr const char* kOutsidePlugins = "Cannot delete folders outside the plugin directory.";

// Sends a run's output lines to the page as they come.
class PluginEvents final : public PluginEventEmitter {
 public:
  explicit PluginEvents(DesktopApp& app) : app_(app) {}
  void emit_event(std::string_view event, const JsonValue& payload) noexcept override {
    try {
      kestro::emit_event(app_, event, Json(payload));
    } catch (...) {
      // A line that cannot be sent is lost; the run goes on.
    }
  }

 private:
  DesktopApp& app_;
};

bool has_metadata(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

Json plugin_list_json(const std::vector<PluginMeta>& plugins) {
  Json list = Json::array();
  for (const auto& plugin : plugins) list.push_back(plugin_meta_to_json(plugin));
  return list;
}

// Rediscovers the plugins, replaces the cached list and the menu's plugin
// items; no lock is held while the disk is read or the menu is built.
std::vector<PluginMeta> rediscover_plugins(DesktopApp& app, const fs::path& root) {
  std::vector<PluginMeta> plugins = discover_plugins(root);
  *app.state.plugin_registry.lock() = plugins;
  build_app_menu(app, plugins);
  return plugins;
}

// Only a folder directly inside the plugins folder is a plugin: the plugins
// folder itself, anything deeper and anything beside it are not. Compared by
// components, without resolving links.
bool is_one_plugin_folder(const fs::path& plugins, const fs::path& dir) {
  auto [in_plugins, in_dir] = std::mismatch(plugins.begin(), plugins.end(), dir.begin(), dir.end());
  if (in_plugins != plugins.end() || in_dir == dir.end()) return false;
  const fs::path name = *in_dir;
  if (++in_dir != dir.end() && !(in_dir->empty() && std::next(in_dir) == dir.end())) return false;
  return !name.empty() && name != "." && name != "..";
}

}  // namespace

CommandAnswer plugin_list_command(DesktopApp& app, const DesktopArgs& args) {
  auto refresh = args.boolean("refresh");
  if (!refresh) return refresh.failure();
  std::optional<fs::path> root;
  {
    auto vault = app.state.active_vault.lock();
    if (*vault) root = (*vault)->root;
  }
  if (*refresh && root) return plugin_list_json(rediscover_plugins(app, *root));
  const std::vector<PluginMeta> cached = *app.state.plugin_registry.lock();
  return plugin_list_json(cached);
}

CommandAnswer plugin_run_command(DesktopApp& app, const DesktopArgs& args) {
  auto name = args.text("name");
  if (!name) return name.failure();
  auto note = args.optional_text("note");
  if (!note) return note.failure();

  PluginMeta plugin;
  {
    auto registry = app.state.plugin_registry.lock();
    const auto found = std::find_if(registry->begin(), registry->end(),
                                    [&](const PluginMeta& p) { return p.name == *name; });
    if (found == registry->end()) return make_error(fmt::format("plugin not found: {}", *name));
    plugin = *found;
  }
  std::string vault_text, workspace_text, note_text;
  {
    auto vault = app.state.active_vault.lock();
    if (!*vault) return no_vault_error();
    if (note->has_value() && !(*note)->empty()) {
      auto file = resolve_note_path(**vault, **note);
      if (!file) return file.failure();
      note_text = path_to_text(*file);
    }
    vault_text = path_to_text((*vault)->root);
    workspace_text = path_to_text(workspace_dir(**vault));
  }
  // No lock from here on: a plugin may run as long as it likes, and other
  // runs go on beside it.
  Result<PluginRunResult> run = make_error("");
  try {
    run = run_plugin_desktop(std::make_shared<PluginEvents>(app), plugin, vault_text,
                             workspace_text, note_text);
  } catch (const std::exception& e) {
    return make_error(fmt::format("plugin task for {} failed: {}", plugin.name, e.what()));
  } catch (...) {
    return make_error(fmt::format("plugin task for {} failed", plugin.name));
  }
  if (!run) return run.failure();
  emit_event(app, "vault-changed", nullptr);
  return plugin_run_result_to_value(*run);
}

CommandAnswer plugin_delete_command(DesktopApp& app, const DesktopArgs& args) {
  auto dir_text = args.text("dir");
  if (!dir_text) return dir_text.failure();
  const fs::path dir = *dir_text;
  if (!has_metadata(dir)) return make_error(kNoPluginDir);
  fs::path root;
  {
    auto vault = app.state.active_vault.lock();
    if (!*vault) return no_vault_error();
    root = (*vault)->root;
    if (!is_one_plugin_folder(root / "_plugins", dir)) return make_error(kOutsidePlugins);
    if (auto err = platform::remove_tree_no_follow(dir)) {
      return make_error(fmt::format("Failed to delete plugin: {}", os_error_text(err)));
    }
  }
  rediscover_plugins(app, root);
  emit_event(app, "vault-changed", nullptr);
  return Json(nullptr);
}

CommandAnswer plugin_open_folder_command(DesktopApp& app, const DesktopArgs& args) {
  auto dir = args.text("dir");
  if (!dir) return dir.failure();
  if (!has_metadata(*dir)) return make_error(kNoPluginDir);
  if (auto opened = open_through_host(app, *dir); !opened) return make_error(opened.error());
  return Json(nullptr);
}

CommandAnswer open_plugins_folder_command(DesktopApp& app, const DesktopArgs&) {
  auto vault = app.state.active_vault.lock();
  if (!*vault) return no_vault_error();
  const fs::path plugins = (*vault)->root / "_plugins";
  if (!has_metadata(plugins)) {
    if (auto err = create_dirs(plugins)) return make_error(os_error_text(err));
  }
  if (auto opened = open_through_host(app, plugins.string()); !opened) {
    return make_error(opened.error());
  }
  return Json(nullptr);
}

}  // namespace kestro
