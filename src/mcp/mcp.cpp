#include "mcp/mcp.hpp"

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "base/text.hpp"
#include "graph/graph.hpp"
#include "mcp/mcp_protocol.hpp"
#include "mcp/mcp_tools.hpp"

namespace kestro {

namespace {

// Standard input, locked for the whole run, read one line at a time into
// one buffer that grows to the longest line.
class StdinLines {
 public:
  StdinLines() { ::flockfile(stdin); }
  ~StdinLines() {
    ::funlockfile(stdin);
    std::free(buffer_);
  }
  StdinLines(const StdinLines&) = delete;
  StdinLines& operator=(const StdinLines&) = delete;

  // The next line with its line feed; nothing at the end of input or when
  // reading fails.
  std::optional<std::string_view> next() {
    const ssize_t length = ::getline(&buffer_, &capacity_, stdin);
    if (length < 0) return std::nullopt;
    return std::string_view(buffer_, static_cast<std::size_t>(length));
  }

 private:
  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
};

struct McpServer {
  const Vault& vault;
  bool read_write;
  const std::vector<std::string>& allowed_workspaces;

  JsonRpcOutcome run_method(const JsonRpcRequest& request) const {
    if (request.method == "initialize") return mcp_initialize_result();
    if (request.method == "tools/list") return mcp_list_tools(read_write);
    if (request.method == "tools/call")
      return mcp_call_tool(request.params, vault, read_write, allowed_workspaces);
    return JsonRpcError{kMethodNotFoundCode, fmt::format("Method not found: {}", request.method)};
  }

  // Writes the answer line of one trimmed, non-empty request line; nothing
  // for a notification, which is never run. False when standard output is
  // gone.
  bool answer(std::string_view line) const {
    auto request = decode_request(line);
    if (!request) {
      return write_answer_line(
          std::nullopt,
          JsonRpcError{kParseErrorCode, fmt::format("Parse error: {}", request.error())});
    }
    if (!request->id) return true;
    return write_answer_line(request->id, run_method(*request));
  }

  // One answer line and its line break, flushed. The line goes out in the
  // pieces it is written in: a large answer is never whole in memory, nor
  // copied to add one more byte.
  static bool write_answer_line(const std::optional<Json>& id, const JsonRpcOutcome& outcome) {
    bool written = true;
    write_response_line(id, outcome, [&](std::string_view piece) {
      written = written && std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
    });
    return written && std::fputc('\n', stdout) != EOF && std::fflush(stdout) == 0;
  }
};

}  // namespace

Status mcp_serve(const Vault& vault, bool read_write,
                 const std::vector<std::string>& allowed_workspaces) {
  const McpServer server{vault, read_write, allowed_workspaces};
  StdinLines input;
  while (const auto line = input.next()) {
    if (!is_valid_utf8(*line)) break;
    const std::string_view request = trim_unicode_space(*line);
    if (request.empty()) continue;
    // With no one left to read the answers there is nothing more to do.
    if (!server.answer(request)) break;
  }
  // The process ends without tearing down: nothing of a replaced graph
  // file may be left behind.
  graph_file_wait_for_removal();
  return {};
}

}  // namespace kestro
