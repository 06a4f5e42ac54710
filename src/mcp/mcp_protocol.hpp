// The JSON-RPC 2.0 records of the MCP server: decoding one request line and
// writing one answer line.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json.hpp"
#include "base/json_writer.hpp"
#include "base/result.hpp"

namespace kestro {

// One request line. `id` and `params` are absent when missing or null.
struct JsonRpcRequest {
  std::string jsonrpc;
  std::optional<Json> id;
  std::string method;
  std::optional<Json> params;
};

struct JsonRpcError {
  std::int32_t code = 0;
  std::string message;

  bool operator==(const JsonRpcError&) const = default;
};

inline constexpr std::int32_t kParseErrorCode = -32700;
inline constexpr std::int32_t kMethodNotFoundCode = -32601;
inline constexpr std::int32_t kInvalidParamsCode = -32602;

inline constexpr const char* kMcpProtocolVersion = "2024-11-05";
inline constexpr const char* kMcpServerName = "kestro-mcp";

// A result object holding one long string (the graph of a big vault),
// written into the answer line as it goes out: the result's compact text is
// `before`, the string as JSON, then `after`. `write` hands the string's
// own text, in order, a batch of pieces at a time, each cut between two
// code points.
struct JsonRpcWrittenResult {
  std::string before;
  std::function<void(const TextPieces&)> write;
  std::string after;
};

// A method's answer: its result object or an error.
using JsonRpcOutcome = std::variant<JsonValue, JsonRpcError, JsonRpcWrittenResult>;

// Decodes one trimmed line: an object with the keys `jsonrpc`, `id`,
// `method` and `params` (others ignored), or an array of exactly those four
// values in that order. The error text is the fault and its position,
// "... at line {} column {}"; repeated keys and nesting deeper than 128
// levels are faults too.
Result<JsonRpcRequest> decode_request(std::string_view line);

// One compact answer line without its line feed: `jsonrpc`, `id` (null when
// absent), then `result` or `error`, in that order; the result's objects
// keep their sorted keys.
std::string response_line(const std::optional<Json>& id, const JsonRpcOutcome& outcome);
// The same line handed to `out` in pieces, in order: a written result is
// escaped and passed on a batch at a time, never whole.
void write_response_line(const std::optional<Json>& id, const JsonRpcOutcome& outcome,
                         const std::function<void(std::string_view)>& out);

// The result of `initialize`.
JsonValue mcp_initialize_result();

}  // namespace kestro
