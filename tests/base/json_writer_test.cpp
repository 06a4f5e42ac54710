// The piecewise JSON writer against the library's own compact and indented
// texts of the same values.
#include "base/json_writer.hpp"

#include <gtest/gtest.h>

#include <random>

#include "base/json.hpp"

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

}  // namespace
}  // namespace kestro
