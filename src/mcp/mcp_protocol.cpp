#include "mcp/mcp_protocol.hpp"

#include <array>
#include <cctype>
#include <span>
#include <thread>
#include <variant>

#include <fmt/format.h>

#include "base/identity.hpp"
#include "base/parallel_for.hpp"

namespace kestro {

namespace {

constexpr std::size_t kMaxRequestDepth = 128;
constexpr std::size_t kRequestArrayLength = 4;
constexpr const char* kRequestShape = "struct JsonRpcRequest";

std::string invalid_type_text(const Json& value, std::string_view expected) {
  return json_invalid_type(value, expected);
}

// Finds where one member of the top-level object (by key) or array (by
// index) ends, for the position of a fault in that member. Runs only on
// text that has already been read successfully.
class MemberEndFinder : public JsonSax {
 public:
  MemberEndFinder(const JsonCursor& cursor, std::string key, std::size_t index)
      : cursor_(cursor), key_(std::move(key)), index_(index) {}

  std::size_t end_offset() const { return end_; }

  bool null() override { return scalar(false); }
  bool boolean(bool) override { return scalar(false); }
  bool number_integer(number_integer_t) override { return scalar(true); }
  bool number_unsigned(number_unsigned_t) override { return scalar(true); }
  bool number_float(number_float_t, const string_t&) override { return scalar(true); }
  bool string(string_t&) override { return scalar(false); }
  bool binary(binary_t&) override { return scalar(false); }
  bool start_object(std::size_t) override { return open(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    if (depth_ == 1) current_key_ = k;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // A member of the top-level container has just been read completely.
  bool member_done(std::size_t offset) {
    const bool wanted = key_.empty() ? element_ == index_ : current_key_ == key_;
    ++element_;
    if (!wanted) return true;
    end_ = offset;
    return false;  // found: stop reading
  }

  bool scalar(bool is_number) {
    if (depth_ != 1) return true;
    std::size_t offset = cursor_.offset();
    // A number is only known to end once the reader has seen the next byte.
    const std::string_view text = cursor_.text();
    if (is_number && offset > 0 && offset <= text.size() &&
        std::isdigit(static_cast<unsigned char>(text[offset - 1])) == 0)
      --offset;
    return member_done(offset);
  }

  bool open() {
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    return depth_ == 1 ? member_done(cursor_.offset()) : true;
  }

  const JsonCursor& cursor_;
  std::string key_;
  std::size_t index_;
  std::size_t depth_ = 0;
  std::size_t element_ = 0;
  std::string current_key_;
  std::size_t end_ = 0;
};

std::size_t member_end(std::string_view text, const std::string& key, std::size_t index) {
  JsonCursor cursor(text);
  MemberEndFinder finder(cursor, key, index);
  json_sax_run(cursor, finder);
  return finder.end_offset() > 0 ? finder.end_offset() : text.size();
}

Error fault_at_end(std::string_view text, std::string_view message) {
  return make_error(json_error_at(message, json_position(text, text.size())));
}

Error fault_in_member(std::string_view text, const std::string& key, std::size_t index,
                      std::string_view message) {
  return make_error(json_error_at(message, json_position(text, member_end(text, key, index))));
}

std::optional<Json> present(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return value;
}

Result<JsonRpcRequest> decode_request_object(std::string_view text, const Json& object) {
  JsonRpcRequest request;
  bool has_jsonrpc = false;
  bool has_method = false;
  for (const auto& [key, value] : object.items()) {
    if (key == "jsonrpc" || key == "method") {
      if (!value.is_string())
        return fault_in_member(text, key, 0, invalid_type_text(value, "a string"));
      (key == "jsonrpc" ? request.jsonrpc : request.method) = value.get<std::string>();
      (key == "jsonrpc" ? has_jsonrpc : has_method) = true;
    } else if (key == "id") {
      request.id = present(value);
    } else if (key == "params") {
      request.params = present(value);
    }
  }
  if (!has_jsonrpc) return fault_at_end(text, "missing field `jsonrpc`");
  if (!has_method) return fault_at_end(text, "missing field `method`");
  return request;
}

Result<JsonRpcRequest> decode_request_array(std::string_view text, const Json& array) {
  if (array.size() != kRequestArrayLength)
    return fault_at_end(text, fmt::format("invalid length {}, expected {} with {} elements",
                                          array.size(), kRequestShape, kRequestArrayLength));
  for (const std::size_t index : {std::size_t{0}, std::size_t{2}}) {
    if (!array[index].is_string())
      return fault_in_member(text, "", index, invalid_type_text(array[index], "a string"));
  }
  JsonRpcRequest request;
  request.jsonrpc = array[0].get<std::string>();
  request.id = present(array[1]);
  request.method = array[2].get<std::string>();
  request.params = present(array[3]);
  return request;
}

}  // namespace

Result<JsonRpcRequest> decode_request(std::string_view line) {
  auto parsed = parse_json_strict(line, kMaxRequestDepth);
  if (!parsed) return parsed.failure();
  const Json& root = *parsed;
  if (root.is_object()) return decode_request_object(line, root);
  if (root.is_array()) return decode_request_array(line, root);
  return fault_at_end(line, invalid_type_text(root, kRequestShape));
}

namespace {

// At least the compact size of a value, as a rule: room made ahead, so
// that a large answer is not copied as the line grows. Results are small
// trees, some with one very long text; escaping an indented JSON text (its
// quotes and line breaks) adds about an eighth, so a quarter is allowed,
// and room never written is never taken from the system.
std::size_t compact_size_hint(const JsonValue& value) {
  if (value.is_string()) {
    const std::size_t size = value.get_ref<const std::string&>().size();
    return size + size / 4 + 2;
  }
  std::size_t size = 2;
  if (value.is_object()) {
    for (const auto& [key, member] : value.items())
      size += key.size() + 4 + compact_size_hint(member);
  } else if (value.is_array()) {
    for (const auto& element : value) size += 1 + compact_size_hint(element);
  } else {
    size += 24;
  }
  return size;
}

}  // namespace

namespace {

std::string line_start(const std::optional<Json>& id) {
  std::string line = R"({"jsonrpc":"2.0","id":)";
  line += id ? json_compact(*id) : std::string("null");
  return line;
}

// Each piece escaped on a few threads, then handed on in order. A batch
// is handed on by a thread of its own while the next batch is made and
// escaped into the other set of strings; batches go out one after the
// other, in order.
void write_string_pieces(const JsonRpcWrittenResult& result,
                         const std::function<void(std::string_view)>& out) {
  // The strings keep their room from batch to batch.
  std::array<std::vector<std::string>, 2> escaped;
  std::size_t turn = 0;
  std::jthread sending;
  result.write([&](std::span<const std::string> pieces) {
    std::vector<std::string>& batch = escaped[turn];
    turn ^= 1;
    if (batch.size() < pieces.size()) batch.resize(pieces.size());
    parallel_for(pieces.size(), 1, [&](std::size_t p) {
      batch[p].clear();
      append_json_string_content(batch[p], pieces[p]);
    });
    if (sending.joinable()) sending.join();
    sending = std::jthread([&out, &batch, count = pieces.size()] {
      for (std::size_t p = 0; p < count; ++p) out(batch[p]);
    });
  });
}

}  // namespace

std::string response_line(const std::optional<Json>& id, const JsonRpcOutcome& outcome) {
  std::string line = line_start(id);
  if (const auto* result = std::get_if<JsonValue>(&outcome)) {
    line += R"(,"result":)";
    line.reserve(line.size() + compact_size_hint(*result) + 1);
    // Written into the line itself, as json_compact writes it: a large
    // result is not held twice.
    nlohmann::detail::serializer<JsonValue> writer(
        nlohmann::detail::output_adapter<char, std::string>(line), ' ',
        JsonValue::error_handler_t::replace);
    writer.dump(*result, false, false, 0);
  } else if (const auto* written = std::get_if<JsonRpcWrittenResult>(&outcome)) {
    line += R"(,"result":)" + written->before + '"';
    write_string_pieces(*written, [&](std::string_view piece) { line += piece; });
    line += '"' + written->after;
  } else {
    const auto& error = std::get<JsonRpcError>(outcome);
    line += fmt::format(R"(,"error":{{"code":{},"message":{}}})", error.code,
                        json_compact(Json(error.message)));
  }
  line += '}';
  return line;
}

void write_response_line(const std::optional<Json>& id, const JsonRpcOutcome& outcome,
                         const std::function<void(std::string_view)>& out) {
  const auto* written = std::get_if<JsonRpcWrittenResult>(&outcome);
  if (written == nullptr) return out(response_line(id, outcome));
  out(line_start(id) + R"(,"result":)" + written->before + '"');
  write_string_pieces(*written, out);
  out('"' + written->after + '}');
}

JsonValue mcp_initialize_result() {
  return JsonValue{
      {"capabilities", {{"tools", JsonValue::object()}}},
      {"protocolVersion", kMcpProtocolVersion},
      {"serverInfo", {{"name", kMcpServerName}, {"version", kVersion}}},
  };
}

}  // namespace kestro
