// The dispatch from a command word to its command, and the output helpers
// the commands share.
#include <map>

#include <fmt/format.h>

#include "cli/cli_commands.hpp"
#include "vault/vault.hpp"

namespace kestro {

namespace {

using CommandFn = Status (*)(const CliCommand&);

struct CommandEntry {
  CommandFn run;
  bool uses_active_workspace;  // false: the vault keeps the workspace it was opened with
};

// Built on the first call and kept for the rest of the process. The keys are views of string
// literals, so they stay valid as long as the table does.
const std::map<std::string_view, CommandEntry>& command_table() {
  static const std::map<std::string_view, CommandEntry> table = {
      {"list", {cli_list, true}},
      {"show", {cli_show, true}},
      {"new", {cli_new, true}},
      {"edit", {cli_edit, true}},
      {"rename", {cli_rename, true}},
      {"delete", {cli_delete, true}},
      {"import", {cli_import, true}},
      {"search", {cli_search, false}},
      {"plugins", {cli_plugins, true}},
      {"run", {cli_run_plugin, true}},
      {"workspace", {cli_workspace, false}},
      {"settings", {cli_settings, true}},
      {"mcp", {cli_mcp, true}},
      {"serve", {cli_serve, true}},
  };
  return table;
}

}  // namespace

Status cli_dispatch(std::string_view command, const CliArgs& args, Vault vault,
                    const Profile& profile) {
  const auto& table = command_table();
  const auto it = table.find(command);
  // The help and version words are not in the table because run_cli answers them before it gets
  // here. An unknown word becomes a usage error, which run_command turns into the usage text and
  // status 2.
  if (it == table.end()) return usage_error();
  if (it->second.uses_active_workspace) {
    // The flag wins over the profile's active workspace. Whichever is chosen is validated before
    // it replaces the vault's workspace, so a bad name in the profile also stops the command here.
    std::string workspace = flag_value(args, "--workspace").value_or(profile.activeWorkspace);
    if (auto valid = validate_workspace_name(workspace); !valid) return valid.failure();
    vault.workspace = std::move(workspace);
  }
  // The vault is moved in, but the profile is held by reference and must outlive the command.
  const CliCommand cmd{args, positional_args(args), std::move(vault), profile};
  return it->second.run(cmd);
}

void print_updated_links(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  fmt::print("updated links in {} note(s):\n", paths.size());
  for (const auto& path : paths) fmt::print("  {}\n", path);
}

std::string file_error_text(std::string_view path, std::string_view message) {
  return fmt::format("{}: {}", path, message);
}

}  // namespace kestro
