// The MCP server's tools: the catalogue `tools/list` answers and the rules a
// `tools/call` passes before its operation runs (the allowed workspaces and
// read-only mode).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.hpp"
#include "mcp/mcp_protocol.hpp"
#include "vault/vault.hpp"

namespace kestro {

// What a tool answers: one text, flagged when the call was refused or the
// operation failed.
struct McpToolResult {
  std::string text;
  bool is_error = false;

  bool operator==(const McpToolResult&) const = default;
};

// A successful tool's text too large to hold twice (the graph of a big
// vault): `write` hands it on in pieces, in order, as the answer goes out.
struct McpWrittenText {
  std::function<void(const TextPieces&)> write;
};

// A tool's answer, or a protocol error for a malformed call.
using McpToolAnswer = std::variant<McpToolResult, McpWrittenText, JsonRpcError>;

// {"content":[{"text":..,"type":"text"}]} plus "isError":true on failure.
JsonValue mcp_tool_result_to_value(McpToolResult result);

// {"tools":[...]}: seven reading tools, and `write_note` and `delete_note`
// last when `read_write` is set.
JsonValue mcp_list_tools(bool read_write);

// Checks the call and runs the tool. `params` is absent when the request
// had none or null.
JsonRpcOutcome mcp_call_tool(const std::optional<Json>& params, const Vault& vault, bool read_write,
                             const std::vector<std::string>& allowed_workspaces);

// True when an entry equals `name` byte for byte.
bool is_allowed_workspace(std::string_view name,
                          const std::vector<std::string>& allowed_workspaces);

}  // namespace kestro
