// The strict JSON reader and the compact and indented writers.
#include "base/json.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include <fmt/format.h>

#include "base/text.hpp"

namespace kestro {

JsonPosition json_position(std::string_view text, std::size_t offset) {
  JsonPosition pos;
  if (offset > text.size()) offset = text.size();
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++pos.line;
      line_start = i + 1;
    }
  }
  pos.column = offset - line_start;
  return pos;
}

std::string json_error_at(std::string_view message, JsonPosition pos) {
  return fmt::format("{} at line {} column {}", message, pos.line, pos.column);
}

namespace {

// An input iterator over the text that reports every step to the cursor.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* begin, const char* at, JsonCursor* cursor)
      : begin_(begin), at_(at), cursor_(cursor) {}

  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    // The cursor's offset is the number of bytes stepped past, which is what JsonCursor::position
    // turns into a line and column.
    if (cursor_ != nullptr) cursor_->advance_to(static_cast<std::size_t>(at_ - begin_));
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  // Only the place in the text counts, so the end iterator can go without a cursor and still
  // compare equal.
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* begin_ = nullptr;
  const char* at_ = nullptr;
  JsonCursor* cursor_ = nullptr;
};

// Builds a Json tree, refusing repeated keys and excessive nesting.
class StrictTreeBuilder : public JsonSax {
 public:
  StrictTreeBuilder(JsonCursor& cursor, std::size_t max_depth)
      : cursor_(cursor), max_depth_(max_depth) {}

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  // The repeated key is caught here, before its value is read, so the position in the message is
  // that of the key. The name waits in pending_key_ until place stores the value.
  bool key(string_t& k) override {
    Json& obj = *stack_.back();
    if (obj.contains(k)) return fail(fmt::format("duplicate field `{}`", k));
    pending_key_ = std::move(k);
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // The first message wins, here and in fail.
    if (error_.empty()) error_ = json_parse_error_text(cursor_.text(), position, ex);
    return false;
  }

  // Moves the tree out, so it is for one call after a successful run.
  Json take() { return std::move(root_); }
  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& message) {
    if (error_.empty()) error_ = json_error_at(message, cursor_.position());
    return false;
  }

  // Stores a value as the root, the next array element or the member named by pending_key_, and
  // returns where it now lives. The pointers kept in stack_ stay valid because only the innermost
  // open container grows: a parent gets its next element after the child has been popped.
  Json* place(Json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // key has refused repeats, so this creates a new member and overwrites nothing.
    Json& slot = parent[pending_key_];
    slot = std::move(value);
    return &slot;
  }

  bool put(Json value) {
    place(std::move(value));
    return true;
  }

  bool open(Json container) {
    // The check comes before the push, so max_depth_ containers may be open at once: with a limit
    // of 2, "[[" is accepted and a third "[" fails. Scalars don't count, so a limit of 0 still
    // admits a bare number.
    if (stack_.size() >= max_depth_) return fail("recursion limit exceeded");
    stack_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  JsonCursor& cursor_;
  std::size_t max_depth_;
  Json root_;
  std::vector<Json*> stack_;
  std::string pending_key_;
  std::string error_;
};

}  // namespace

// Cuts after the first ": ", which ends the library's location part; later colons belong to the
// message and stay. Text that doesn't begin with "[" is returned whole.
std::string json_syntax_message(const nlohmann::detail::exception& ex) {
  std::string_view what = ex.what();
  // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
  if (const auto at = what.find(": "); at != std::string_view::npos && what.starts_with("["))
    what.remove_prefix(at + 2);
  return std::string(what);
}

std::string json_parse_error_text(std::string_view text, std::size_t position,
                                  const nlohmann::detail::exception& ex) {
  // The library counts the byte it stopped at; report the bytes before it.
  const std::size_t offset = position > 0 ? position - 1 : 0;
  // A position of 5 is reported as 4 bytes read, and 0 stays 0 instead of wrapping.
  return json_error_at(json_syntax_message(ex), json_position(text, offset));
}

bool json_sax_run(JsonCursor& cursor, JsonSax& handler) {
  const std::string_view text = cursor.text();
  const char* begin = text.data();
  CountingIterator first(begin, begin, &cursor);
  // The end iterator has no cursor, so only the reading iterator moves the recorded offset.
  CountingIterator last(begin, begin + text.size(), nullptr);
  if (!Json::sax_parse(first, last, &handler, nlohmann::detail::input_format_t::json,
                       /*strict=*/true))
    return false;
  // The library's reader takes a NUL byte for the end of the input, so a
  // complete value followed by a NUL and anything at all would pass. A raw
  // NUL inside a string is refused on its own, so any NUL left here stands
  // after the value.
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return true;
  // The reader's own steps don't tell where the NUL is, so the cursor is set to it for handlers
  // that ask for a position.
  cursor.advance_to(nul);
  // Counted from 1 as the library does, since json_parse_error_text takes one off again.
  const std::size_t byte = nul + 1;
  handler.parse_error(
      byte, "<U+0000>",
      nlohmann::detail::parse_error::create(
          101, byte,
          "syntax error while parsing value - invalid literal; last read: '<U+0000>'; expected "
          "end of input",
          nullptr));
  return false;
}

Result<Json> parse_json_strict(std::string_view text, std::size_t max_depth) {
  JsonCursor cursor(text);
  StrictTreeBuilder builder(cursor, max_depth);
  if (!json_sax_run(cursor, builder)) {
    // Refusals by the builder and reported syntax errors both leave a text; this covers a run that
    // fails without one, so the caller still gets a message with a position.
    if (builder.error().empty()) {
      return make_error(ErrorKind::parse, json_error_at("invalid JSON", cursor.position()));
    }
    return make_error(ErrorKind::parse, builder.error());
  }
  return builder.take();
}

std::string json_compact(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}
std::string json_pretty(const Json& value) {
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}
std::string json_compact(const JsonValue& value) {
  return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}
std::string json_pretty(const JsonValue& value) {
  return value.dump(2, ' ', false, JsonValue::error_handler_t::replace);
}

namespace {

using JsonSerializer = nlohmann::detail::serializer<Json>;

// A key of printable ASCII without quote or backslash is written as it is;
// any other goes through the library's escaping.
void write_key(const std::string& key, std::string& out, JsonSerializer& leaf) {
  // Bytes from 0x80 on fail this test whether char is signed (they are negative) or unsigned (they
  // are not below 0x7f).
  const bool plain = std::all_of(key.begin(), key.end(), [](char c) {
    return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
  });
  if (!plain) return leaf.dump(Json(key), false, false, 0);
  out += '"';
  out += key;
  out += '"';
}

// Scalars go through the library's serializer, which appends to `out`, so
// strings and numbers read exactly as in json_compact.
void write_sorted(const Json& value, std::string& out, JsonSerializer& leaf) {
  if (value.is_object()) {
    const auto& object = value.get_ref<const Json::object_t&>();
    // Pointers are sorted, so neither the members nor their subtrees are copied and the record
    // keeps its own order. std::string compares as unsigned bytes, which gives the order JsonValue
    // has.
    std::vector<const Json::object_t::value_type*> members;
    members.reserve(object.size());
    for (const auto& member : object) members.push_back(&member);
    std::sort(members.begin(), members.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    out += '{';
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i > 0) out += ',';
      write_key(members[i]->first, out, leaf);
      out += ':';
      write_sorted(members[i]->second, out, leaf);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const Json& element : value) {
      if (!first) out += ',';
      first = false;
      write_sorted(element, out, leaf);
    }
    out += ']';
  } else {
    leaf.dump(value, false, false, 0);
  }
}

}  // namespace

std::string json_compact_sorted(const Json& value) {
  std::string out;
  // The serializer writes into the same `out` that write_sorted appends brackets and commas to, so
  // one string collects both in order.
  JsonSerializer leaf(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                      Json::error_handler_t::replace);
  write_sorted(value, out, leaf);
  return out;
}

std::string json_pretty_array(const std::vector<std::string>& pretty_elements) {
  // The library writes an empty array without line breaks, so it can't go through the layout
  // below.
  if (pretty_elements.empty()) return "[]";
  // 4 covers the opening and closing lines. The 8 per element is an allowance for separator and
  // indentation; an element of many lines may need more, and the string then grows.
  std::size_t size = 4;
  for (const std::string& element : pretty_elements) size += element.size() + 8;
  std::string out;
  out.reserve(size);
  out += "[\n";
  for (std::size_t i = 0; i < pretty_elements.size(); ++i) {
    if (i > 0) out += ",\n";
    // Each line of an element one level deeper; a written string never
    // holds a raw line break, so every '\n' starts a line.
    out += "  ";
    for (const char c : pretty_elements[i]) {
      out += c;
      if (c == '\n') out += "  ";
    }
  }
  out += "\n]";
  return out;
}

namespace {

std::string quoted_for_message(std::string_view text) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    // decode_utf8 moves `pos` past the character it reads; nothing else in the loop does.
    const char32_t cp = decode_utf8(text, pos);
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (cp < 0x20 || cp == 0x7f)
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(cp));
        else
          append_utf8(out, cp);
    }
  }
  return out + "\"";
}

// The shortest text that reads back as `value`, with a ".0" where that
// would look like an integer.
std::string float_for_message(double value) {
  std::string text = fmt::format("{}", value);
  // Drops the plus sign of an exponent, so 1e+20 reads 1e20.
  if (const auto e = text.find("e+"); e != std::string::npos) text.erase(e + 1, 1);
  // 3.0 formats as "3" and gets its ".0" back. A point or an exponent already marks a float, and
  // the letters n and i keep "nan" and "inf" as they are.
  if (text.find_first_of(".eni") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string json_unexpected_text(const Json& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return fmt::format("boolean `{}`", value.get<bool>() ? "true" : "false");
  // Must come before the next test: is_number_integer is also true for unsigned values, and one
  // above the int64 range would then print as negative.
  if (value.is_number_unsigned()) return fmt::format("integer `{}`", value.get<std::uint64_t>());
  if (value.is_number_integer()) return fmt::format("integer `{}`", value.get<std::int64_t>());
  if (value.is_number_float()) {
    return fmt::format("floating point `{}`", float_for_message(value.get<double>()));
  }
  if (value.is_string()) return "string " + quoted_for_message(value.get_ref<const std::string&>());
  if (value.is_array()) return "sequence";
  return "map";
}

std::string json_invalid_type(const Json& found, std::string_view expected) {
  // For the number 5 and "a string": invalid type: integer `5`, expected a string.
  return fmt::format("invalid type: {}, expected {}", json_unexpected_text(found), expected);
}

}  // namespace kestro
