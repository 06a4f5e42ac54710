// The MCP server: JSON-RPC 2.0 on standard input and output.
#pragma once

#include <string>
#include <vector>

#include "result.hpp"
#include "vault_paths.hpp"

namespace kestro {

// Serves requests until standard input ends. `vault` carries the run's
// active workspace; `read_write` offers the write and delete tools;
// `allowed_workspaces` is the profile's mcpAllowedWorkspaces.
Status mcp_serve(const Vault& vault, bool read_write,
                 const std::vector<std::string>& allowed_workspaces);

}  // namespace kestro
