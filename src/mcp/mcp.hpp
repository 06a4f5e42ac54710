// The MCP server: JSON-RPC 2.0 on standard input and output, one message
// per line.
#pragma once

#include <string>
#include <vector>

#include "base/result.hpp"
#include "vault/vault.hpp"

namespace kestro {

// Answers request lines until standard input ends, a read fails or a line
// is not valid UTF-8, then succeeds. `vault` carries the run's active
// workspace; `read_write` offers the write and delete tools;
// `allowed_workspaces` is the profile's mcpAllowedWorkspaces as loaded at
// the start.
Status mcp_serve(const Vault& vault, bool read_write,
                 const std::vector<std::string>& allowed_workspaces);

}  // namespace kestro
