// The strict JSON reader and the JSON writers.
#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "base/json.hpp"

namespace kestro {
namespace {

// "b" stays ahead of "a", so this pins that reading keeps the order of the input and does not sort
// keys.
TEST(StrictJson, ReadsValuesInOrder) {
  auto r = parse_json_strict(R"( {"b": 1, "a": [true, null, "x", 1.5, -2]} )");
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(json_compact(*r), R"({"b":1,"a":[true,null,"x",1.5,-2]})");
}

TEST(StrictJson, Errors) {
  // An empty error means that the text must parse.
  struct Case {
    std::string text;
    std::string error;
  };
  // The column is that of the closing quote of the repeated key: in the second line ` "a": 2}` the
  // quotes stand at columns 2 and 4. The second case shows that nested objects are checked too.
  const std::vector<Case> cases = {
      {"{\"a\": 1,\n \"a\": 2}", "duplicate field `a` at line 2 column 4"},
      {"{\"x\": {\"k\": 1, \"k\": 2}}", "duplicate field `k` at line 1 column 18"},
      {"[[[1]]]", ""},
  };
  for (const auto& c : cases) {
    auto r = parse_json_strict(c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << c.text;
    } else {
      ASSERT_FALSE(r.ok()) << c.text;
      EXPECT_EQ(r.error(), c.error);
    }
  }
  for (const std::string bad : {"", "{", "[1,]", "{} x", "\"\xff\"", "nul", "{\"a\" 1}"}) {
    auto r = parse_json_strict(bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_NE(r.error().find(" at line 1 column "), std::string::npos) << r.error();
  }
  auto second_line = parse_json_strict("{\n  \"a\": tru }");
  ASSERT_FALSE(second_line.ok());
  EXPECT_NE(second_line.error().find("at line 2 column"), std::string::npos) << second_line.error();
}

// The library reads a NUL byte as the end of its input; the strict reader
// refuses one wherever it stands outside a string.
TEST(StrictJson, NulIsASyntaxErrorAtItsPosition) {
  using namespace std::string_literals;
  const std::string after =
      "syntax error while parsing value - invalid literal; last read: '<U+0000>'; expected end "
      "of input";
  // The s suffix keeps the NUL bytes; a conversion from a plain literal would end at the first
  // one. The column counts the characters before the NUL on its line: `{"a":1}` has seven, so
  // column 7, and a NUL at the very start gives column 0.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"{\"a\":1}\0{\"b\":2}"s, after + " at line 1 column 7"},
      {"{\"a\":1}\0"s, after + " at line 1 column 7"},
      {"[1]\n \0junk"s, after + " at line 2 column 1"},
      {"1 \0"s, after + " at line 1 column 2"},
      {"\0{}"s,
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or "
       "a literal at line 1 column 0"},
      {"{\"a\":\0 1}"s, ""},
      {"\"a\0b\""s, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    auto r = parse_json_strict(c.text);
    ASSERT_FALSE(r.ok());
    // Here an empty error still means failure, unlike in the test above; it just leaves the
    // wording open.
    if (!c.error.empty()) {
      EXPECT_EQ(r.error(), c.error);
    }
    EXPECT_NE(r.error().find(" at line "), std::string::npos) << r.error();
  }
}

// 128 nested arrays are the deepest accepted. The comparison takes the first 24 characters, the
// length of the expected phrase, so the position after it is left open.
TEST(StrictJson, DepthLimit) {
  EXPECT_TRUE(parse_json_strict(std::string(128, '[') + std::string(128, ']')).ok());
  auto deep = parse_json_strict(std::string(129, '[') + std::string(129, ']'));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error().substr(0, 24), "recursion limit exceeded");
}

TEST(JsonText, InvalidUtf8IsReplacedNotThrown) {
  Json v = std::string("a\xff");
  // The single invalid byte becomes EF BF BD, which is U+FFFD in UTF-8.
  EXPECT_EQ(json_compact(v), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
// An array written from its elements' own indented forms reads exactly as
// the array written whole.
TEST(JsonText, PrettyArrayFromPrettyElements) {
  const std::vector<Json> arrays = {
      Json::array(),
      Json::parse(R"([1])"),
      Json::parse(R"([{"path": "a.md", "tags": [], "deep": {"x": [1, {"y": {}}]}},
                      "line\nbreak", [], {}, null, {"tags": ["a", "b"], "t": "q\"uote"}])"),
  };
  for (const Json& array : arrays) {
    std::vector<std::string> elements;
    // Each element is printed as if it stood alone at the outermost level, so joining them has to
    // indent the inner lines of nested ones further.
    for (const Json& element : array) elements.push_back(json_pretty(element));
    EXPECT_EQ(json_pretty_array(elements), json_pretty(array)) << json_compact(array);
  }
}

namespace {

// A random record: nested objects with keys in no order (some with quotes,
// control characters, non-ASCII or invalid UTF-8), arrays and every scalar.
Json random_record(std::mt19937& rng, int depth) {
  // Several keys share a first letter or need escaping, and one is empty, so sorting by anything
  // but the key's real bytes is likely to show.
  const char* keys[] = {"zeta",    "alpha", "Beta", "a\"q", "tab\tkey", "\xc3\xa9t\xc3\xa9",
                        "bad\xff", "",      "a",    "ab",   "\x7f",     "path",
                        "~"};
  const char* texts[] = {"plain",        "line\nbreak", "q\"uote\\", "\x01ctl",
                         "\xe2\x80\xa8", "bad\xc3",     ""};
  // Below depth 3 only the four scalar cases can be drawn, which ends the recursion.
  switch (std::uniform_int_distribution<int>(0, depth > 3 ? 3 : 5)(rng)) {
    case 0:
      return texts[rng() % std::size(texts)];
    case 1:
      // The generator gives 0 to 2^32 - 1, so the result runs from -2^31 to 2^31 - 1.
      return static_cast<std::int64_t>(rng()) - (1ll << 31);
    case 2:
      return std::uniform_real_distribution<double>(-1e6, 1e6)(rng);
    case 3:
      return rng() % 3 == 0 ? Json(nullptr) : Json(rng() % 2 == 0);
    case 4: {
      Json array = Json::array();
      for (int i = rng() % 4; i > 0; --i) array.push_back(random_record(rng, depth + 1));
      return array;
    }
    default: {
      Json object = Json::object();
      // Up to five draws; a key drawn twice overwrites its earlier value, so the object may end up
      // smaller.
      for (int i = rng() % 6; i > 0; --i)
        object[keys[rng() % std::size(keys)]] = random_record(rng, depth + 1);
      return object;
    }
  }
}

}  // namespace

// The web mode's answers: written straight from the record, they read as
// the sorted value form written by the library.
TEST(JsonText, SortedCompactEqualsTheValueForm) {
  // Chosen by hand to be sure of the hard cases: unsorted keys at two levels, empty containers,
  // and invalid UTF-8 in a key as well as in a text.
  const std::vector<Json> fixed = {
      Json::object(),
      Json::array(),
      Json::parse(R"({"b": 1, "a": {"d": [], "c": {"y": 1, "x": 2}}, "B": null})"),
      Json{{"\xc3\xa9", 1}, {"z", 2}, {"a\"b", 3}, {"bad\xff", "text\xff"}, {"\x01", 1.5}},
  };
  for (const Json& value : fixed)
    EXPECT_EQ(json_compact_sorted(value), json_compact(to_value(value)));
  // The fixed seed repeats the same records on each run of a build, so the index printed on
  // failure is enough to find the record again.
  std::mt19937 rng(20261216);
  for (int i = 0; i < 500; ++i) {
    const Json value = random_record(rng, 0);
    ASSERT_EQ(json_compact_sorted(value), json_compact(to_value(value))) << i;
  }
}

}  // namespace kestro
