// The server commands: gather the options and hand over to the MCP server
// or the web mode.
#include <limits>

#include "cli/cli_commands.hpp"
#include "mcp/mcp.hpp"
#include "serve/serve.hpp"

namespace kestro {

Status cli_mcp(const CliCommand& cmd) {
  return mcp_serve(cmd.vault, has_flag(cmd.args, "--read-write"), cmd.profile.mcpAllowedWorkspaces);
}

Status cli_serve(const CliCommand& cmd) {
  std::uint16_t port = kDefaultServePort;
  if (const auto text = flag_value(cmd.args, "--port")) {
    const auto parsed = parse_unsigned_decimal(*text, std::numeric_limits<std::uint16_t>::max());
    if (!parsed) return make_error("invalid --port");
    port = static_cast<std::uint16_t>(*parsed);
  }
  const std::string bind = flag_value(cmd.args, "--bind").value_or(kDefaultServeBind);
  const auto token = flag_value(cmd.args, "--token");
  // A --token left without its value must not start an open server.
  if (has_flag(cmd.args, "--token") && !token) return make_error("--token needs a value");
  return serve_run(bind, port, cmd.vault, token);
}

}  // namespace kestro
