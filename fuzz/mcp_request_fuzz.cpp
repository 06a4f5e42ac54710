// The MCP request-line decoder: every fault has its position, a decoded
// request written back as an object decodes to the same request, and the
// answer line for its id is one line of valid JSON.
#include <cstddef>
#include <cstdint>

#include "base/json.hpp"
#include "fuzz_support.hpp"
#include "mcp/mcp_protocol.hpp"

using namespace kestro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto request = decode_request(fuzz::as_text(data, size));
  if (!request) {
    fuzz::check(request.error().find(" at line ") != std::string::npos, "fault has a position");
    return 0;
  }
  Json object = Json::object();
  object["jsonrpc"] = request->jsonrpc;
  if (request->id) object["id"] = *request->id;
  object["method"] = request->method;
  if (request->params) object["params"] = *request->params;
  const auto again = decode_request(object.dump());
  fuzz::check(again.ok(), "the object form decodes");
  fuzz::check(again->jsonrpc == request->jsonrpc && again->method == request->method &&
                  again->id == request->id && again->params == request->params,
              "the object form is the same request");

  const std::string line = response_line(request->id, JsonRpcError{kMethodNotFoundCode, "x"});
  fuzz::check(line.find('\n') == std::string::npos, "an answer is one line");
  fuzz::check(parse_json_strict(line).ok(), "an answer is valid JSON");
  return 0;
}
