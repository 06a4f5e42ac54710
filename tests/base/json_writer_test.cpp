// The piecewise JSON writer against the library's own compact and indented
// texts of the same values.
#include "base/json_writer.hpp"

#include <gtest/gtest.h>

#include <random>

#include "base/json.hpp"
#include "base/text.hpp"

namespace kestro {
namespace {

using Form = JsonTextWriter::Form;

// Writes a value of strings, unsigned numbers, nulls, arrays and objects
// through the writer; arrays go through elements(), so that long ones are
// written in pieces on several threads.
void write_value(JsonTextWriter& out, const Json& value) {
  if (value.is_object()) {
    out.begin_object();
    for (const auto& [key, member] : value.items()) {
      out.key(key);
      write_value(out, member);
    }
    out.end_object();
  } else if (value.is_array()) {
    out.begin_array();
    out.elements(value.size(),
                 [&](JsonTextWriter& piece, std::size_t i) { write_value(piece, value[i]); });
    out.end_array();
  } else if (value.is_string()) {
    out.string(value.get_ref<const std::string&>());
  } else if (value.is_null()) {
    out.null();
  } else {
    out.number(value.get<std::uint64_t>());
  }
}

std::string written(const Json& value, Form form) {
  JsonTextWriter out(form);
  write_value(out, value);
  return out.finish();
}

// Strings that need every kind of escape, and some that need none.
const std::vector<std::string> kTexts = {"",
                                         "plain",
                                         "q\"uote",
                                         "back\\slash",
                                         "line\nbreak\ttab\r",
                                         "\x01\x1f",
                                         "\xC3\xA9t\xC3\xA9",
                                         "bad\xff utf8",
                                         "slash/ok",
                                         "\x7f del"};

Json random_value(std::mt19937& rng, int depth) {
  const int kind = static_cast<int>(rng() % (depth > 3 ? 3 : 5));
  if (kind == 0) return kTexts[rng() % kTexts.size()];
  if (kind == 1) return rng() % 2 ? Json(nullptr) : Json(std::uint64_t{rng()});
  if (kind == 2) return Json(kTexts[rng() % kTexts.size()] + "x");
  Json value = kind == 3 ? Json::array() : Json::object();
  const std::size_t size = rng() % 4;
  for (std::size_t i = 0; i < size; ++i) {
    if (kind == 3)
      value.push_back(random_value(rng, depth + 1));
    else
      value[kTexts[rng() % kTexts.size()] + std::to_string(i)] = random_value(rng, depth + 1);
  }
  return value;
}

TEST(JsonTextWriter, SameTextAsTheLibrary) {
  std::vector<Json> values = {
      Json::object(),
      Json::array(),
      Json::parse(R"({"a": [], "b": {}, "c": [[], {}, null], "d": {"e": ["x", 1]}})"),
      Json{{"k\"ey\n", kTexts}},
  };
  std::mt19937 rng(20261217);
  for (int i = 0; i < 300; ++i) values.push_back(random_value(rng, 0));
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(written(values[i], Form::compact), json_compact(values[i])) << i;
    ASSERT_EQ(written(values[i], Form::pretty), json_pretty(values[i])) << i;
  }
}

// Long enough for many pieces and several batches, nested below a key, and
// drained in chunks: the chunks put together are the whole text.
TEST(JsonTextWriter, LongArraysInPiecesAndDrainedChunks) {
  Json items = Json::array();
  for (std::uint64_t i = 0; i < 150'000; ++i)
    items.push_back(i % 7 == 0 ? Json::array() : Json{{"n", i}, {"t", kTexts[i % kTexts.size()]}});
  const Json value = {{"first", Json::array({1})}, {"items", items}, {"last", Json::object()}};
  for (const Form form : {Form::compact, Form::pretty}) {
    std::string drained;
    std::size_t chunks = 0;
    JsonTextWriter out(form, [&](std::string_view chunk) {
      drained += chunk;
      ++chunks;
    });
    write_value(out, value);
    EXPECT_EQ(out.finish(), "");
    EXPECT_GT(chunks, 1u);
    EXPECT_EQ(drained, form == Form::pretty ? json_pretty(value) : json_compact(value));
    EXPECT_EQ(written(value, form), drained);
  }
}

// A string's text escaped without its quotes, whole or cut into pieces
// between code points, and the size of its quoted text: what the library
// writes between the quotes, byte for byte.
TEST(JsonStringContent, SameBytesAsTheLibraryWholeOrInPieces) {
  std::vector<std::string> texts = kTexts;
  texts.push_back("\b\f\b\x02\x0b\x1e\x7f\xC2\x85\xE2\x80\xA8 \xF0\x9F\x98\x80\"\\");
  texts.push_back(std::string("nul\0inside", 10));
  for (const auto& text : texts) {
    const std::string quoted = json_compact(Json(text));
    std::string whole;
    append_json_string_content(whole, text);
    EXPECT_EQ('"' + whole + '"', quoted) << text;
    EXPECT_EQ(json_string_size(text), quoted.size()) << text;
    if (!is_valid_utf8(text)) continue;
    std::string cut;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t next = at + 1;
      while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
      append_json_string_content(cut, std::string_view(text).substr(at, next - at));
      at = next;
    }
    EXPECT_EQ(cut, whole) << text;
  }
}

// Elements written in pieces and batches come out in order, the separator
// between every two of them and nowhere else.
TEST(ElementPieces, InOrderWithSeparators) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{200'001}}) {
    std::string text;
    std::size_t batches = 0;
    write_element_pieces(
        count, ", ", [](std::string& out, std::size_t i) { out += std::to_string(i); },
        [&](std::span<const std::string> pieces) {
          ++batches;
          for (const auto& piece : pieces) text += piece;
        });
    std::string expected;
    for (std::size_t i = 0; i < count; ++i) expected += (i > 0 ? ", " : "") + std::to_string(i);
    EXPECT_EQ(text, expected) << count;
    EXPECT_EQ(batches > 1, count > 100'000) << count;
  }
}

}  // namespace
}  // namespace kestro
