// JSON: the two value kinds and the strict reader.
//
// `Json` keeps keys in insertion order and serves the compact and indented
// forms of records; `JsonValue` keeps keys sorted in byte order and serves
// the value forms (the web mode's answers and plugin API objects).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace kestro {

using Json = nlohmann::ordered_json;
using JsonValue = nlohmann::json;

// The value form of a record: the same members, keys sorted.
inline JsonValue to_value(const Json& record) {
  return JsonValue(record);
}

struct JsonPosition {
  std::size_t line = 1;    // 1-based
  std::size_t column = 0;  // bytes read on that line
};

// The position after `offset` bytes of `text`.
JsonPosition json_position(std::string_view text, std::size_t offset);
// "{message} at line {} column {}".
std::string json_error_at(std::string_view message, JsonPosition pos);

// Tracks how far the reader has read, so a SAX handler can tell where it is.
class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) : text_(text) {}
  std::string_view text() const { return text_; }
  std::size_t offset() const { return offset_; }
  JsonPosition position() const { return json_position(text_, offset_); }
  void advance_to(std::size_t offset) { offset_ = offset; }

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
};

using JsonSax = nlohmann::json_sax<Json>;

// Runs `handler` over `cursor.text()`, strictly: one value, optional white
// space around it, UTF-8 checked. The cursor follows the reader. Returns
// false when the handler stopped the reading or the text is malformed (the
// handler's parse_error is then called).
bool json_sax_run(JsonCursor& cursor, JsonSax& handler);

// The message part of a syntax error reported to parse_error, without the
// library's prefix.
std::string json_syntax_message(const nlohmann::detail::exception& ex);
// What a handler's parse_error reports: that message "at line {} column {}"
// of the bytes before the one the library stopped at (`position`).
std::string json_parse_error_text(std::string_view text, std::size_t position,
                                  const nlohmann::detail::exception& ex);

// How the reader's messages name a value it did not expect: "null",
// "boolean `true`", "integer `5`", "floating point `3.0`" (a whole number
// keeps its ".0", as the user wrote it), "string \"a\\u{1}\"" (quoted,
// escaped as a debug dump shows a string), "sequence" or "map".
std::string json_unexpected_text(const Json& value);
// "invalid type: {json_unexpected_text(found)}, expected {expected}".
std::string json_invalid_type(const Json& found, std::string_view expected);

// Reads one JSON text strictly: a repeated key in an object is refused
// ("duplicate field `{}`"), nesting deeper than `max_depth` is refused
// ("recursion limit exceeded"). Every error ends " at line {} column {}".
Result<Json> parse_json_strict(std::string_view text, std::size_t max_depth = 128);

// Compact and two-space indented text; invalid UTF-8 in strings is replaced.
std::string json_compact(const Json& value);
std::string json_pretty(const Json& value);
std::string json_compact(const JsonValue& value);
std::string json_pretty(const JsonValue& value);
// The compact text of the record's value form, json_compact(to_value(value)),
// written from the record itself: every object's keys in byte order.
std::string json_compact_sorted(const Json& value);
// The indented form of an array, from the indented forms of its elements
// (each as json_pretty writes it): the same text json_pretty gives for the
// array, while the elements can be written apart, on several threads.
std::string json_pretty_array(const std::vector<std::string>& pretty_elements);

}  // namespace kestro
