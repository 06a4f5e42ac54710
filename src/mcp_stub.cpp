// Placeholder until the MCP server is built: `kestro mcp` fails clearly.
// The server's own source replaces this file.
#include "mcp.hpp"

namespace kestro {

Status mcp_serve(const Vault&, bool, const std::vector<std::string>&) {
  return make_error("the MCP server is not built yet");
}

}  // namespace kestro
