// The command words behind the command-line entry. Each command prints its
// output and answers success or an error; an error of the usage kind asks
// the entry to print the usage text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "cli/cli_args.hpp"
#include "config/config.hpp"
#include "plugins/plugins.hpp"
#include "vault/vault.hpp"

namespace kestro {

inline constexpr std::string_view kUsageErrorText = "usage";
inline Error usage_error() {
  return make_error(ErrorKind::usage, std::string(kUsageErrorText));
}

// What every command gets: its raw arguments (after the command word), their
// positional words, the vault with the run's active workspace, the profile.
struct CliCommand {
  CliArgs args;
  std::vector<std::string> positionals;
  Vault vault;
  const Profile& profile;

  // The nth positional word (0-based), or nothing.
  const std::string* positional(std::size_t index) const {
    return index < positionals.size() ? &positionals[index] : nullptr;
  }
};

// Runs one command word with the arguments after it.
Status cli_dispatch(std::string_view command, const CliArgs& args, Vault vault,
                    const Profile& profile);

// Prints "updated links in {} note(s):" and each path, or nothing.
void print_updated_links(const std::vector<std::string>& paths);
// "{path}: {message}".
std::string file_error_text(std::string_view path, std::string_view message);

// The first plugin, in list order, whose name equals `name` ignoring ASCII
// case; nothing when none does.
const PluginMeta* find_plugin_ignore_case(const std::vector<PluginMeta>& plugins,
                                          std::string_view name);

Status cli_list(const CliCommand& cmd);
Status cli_show(const CliCommand& cmd);
Status cli_new(const CliCommand& cmd);
Status cli_edit(const CliCommand& cmd);
Status cli_rename(const CliCommand& cmd);
Status cli_delete(const CliCommand& cmd);
Status cli_import(const CliCommand& cmd);
Status cli_search(const CliCommand& cmd);
Status cli_plugins(const CliCommand& cmd);
Status cli_run_plugin(const CliCommand& cmd);
Status cli_workspace(const CliCommand& cmd);
Status cli_settings(const CliCommand& cmd);
Status cli_mcp(const CliCommand& cmd);
Status cli_serve(const CliCommand& cmd);

}  // namespace kestro
