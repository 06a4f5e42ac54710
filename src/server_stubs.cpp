// Placeholders for the two servers until they are built; each answers that
// it is missing, so `kestro mcp` and `kestro serve` fail clearly.
#include "mcp.hpp"
#include "serve.hpp"

namespace kestro {

Status mcp_serve(const Vault&, bool, const std::vector<std::string>&) {
  return make_error("the MCP server is not built yet");
}

Status serve_run(const std::string&, std::uint16_t, Vault, std::optional<std::string>) {
  return make_error("the web mode is not built yet");
}

}  // namespace kestro
