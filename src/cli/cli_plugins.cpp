// The plugin commands: list the vault's plugins and run one.
#include <optional>

#include <fmt/format.h>

#include "base/json.hpp"
#include "base/text.hpp"
#include "cli/cli_commands.hpp"
#include "plugins/plugins.hpp"
#include "vault/vault.hpp"

namespace kestro {

// The result points into `plugins`, so the caller must keep that vector alive and unchanged while
// using it.
const PluginMeta* find_plugin_ignore_case(const std::vector<PluginMeta>& plugins,
                                          std::string_view name) {
  for (const auto& plugin : plugins) {
    if (ascii_iequals(plugin.name, name)) return &plugin;
  }
  return nullptr;
}

Status cli_plugins(const CliCommand& cmd) {
  const std::vector<PluginMeta> plugins = discover_plugins(cmd.vault.root);
  if (has_flag(cmd.args, "--json")) {
    // Handled before the empty check, so a vault without plugins gives an empty JSON array here
    // instead of the sentence for people.
    Json list = Json::array();
    for (const auto& plugin : plugins) list.push_back(plugin_meta_to_json(plugin));
    fmt::print("{}\n", json_pretty(list));
    return {};
  }
  if (plugins.empty()) {
    fmt::print("no plugins in {}/_plugins\n", path_to_text(cmd.vault.root));
    return {};
  }
  fmt::print("{} {} {} DESCRIPTION\n", pad_right("NAME", 20), pad_right("VERSION", 10),
             pad_right("ENTRYPOINT", 24));
  for (const auto& p : plugins) {
    fmt::print("{} {} {} {}\n", pad_right(p.name, 20), pad_right(p.version, 10),
               pad_right(p.entrypoint, 24), p.description);
  }
  return {};
}

Status cli_run_plugin(const CliCommand& cmd) {
  const std::string* name = cmd.positional(0);
  if (name == nullptr) return usage_error();
  // Kept in a named variable because `plugin` below points into it until the run is over.
  const std::vector<PluginMeta> plugins = discover_plugins(cmd.vault.root);
  const PluginMeta* plugin = find_plugin_ignore_case(plugins, *name);
  if (plugin == nullptr) {
    return make_error(ErrorKind::not_found, fmt::format("plugin not found: {}", *name));
  }
  // Stays empty without --note. Otherwise the reference goes through two steps: find_note turns it
  // into a workspace-relative path, and resolve_note_path turns that into the file handed to the
  // plugin.
  std::string note_file;
  if (const auto note = flag_value(cmd.args, "--note")) {
    auto path = find_note(cmd.vault, *note);
    if (!path) return path.failure();
    auto file = resolve_note_path(cmd.vault, *path);
    if (!file) return file.failure();
    note_file = path_to_text(*file);
  }
  auto result = run_plugin_cli(*plugin, path_to_text(cmd.vault.root),
                               path_to_text(workspace_dir(cmd.vault)), note_file);
  if (!result) return result.failure();
  std::fflush(stderr);
  fmt::print("-- exit code {} ({} ms)\n", result->code, result->durationMs);
  // A non-zero code makes the command fail after the exit line is printed. The plugin's code shows
  // only in the text; the process's own status is chosen by run_command.
  if (result->code != 0) return make_error(fmt::format("plugin exited with code {}", result->code));
  return {};
}

}  // namespace kestro
