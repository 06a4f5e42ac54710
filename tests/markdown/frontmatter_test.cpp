/*
 * Tests the YAML block at the top of a note in both directions. Splitting finds the block and the
 * body, reading turns the block into a Frontmatter, and writing turns that back into text; most
 * writer tests close the loop by splitting their own output and comparing. The JSON forms are
 * tested last, because they accept less than the YAML reader does. A block that cannot be read
 * still counts as present, and its bytes are kept apart from the body.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/text.hpp"
#include "markdown/frontmatter.hpp"

namespace kestro {
namespace {

using Kind = YamlValue::Kind;

// The YAML must be empty or end with a line break, or the closing hyphens would join its last
// line.
std::string note(std::string_view yaml, std::string_view body = "B") {
  return "---\n" + std::string(yaml) + "---\n" + std::string(body);
}

// ---------------------------------------------------------------------------
// Cutting the text

TEST(SplitFrontMatter, FindsTheLinesAndTheBody) {
  struct Case {
    std::string name;
    std::string text;
    bool has;
    std::optional<std::string> title;
    std::string body;
  };
  // The closing line may have white space after its hyphens, but the opening line may not. When
  // either line is missing, the whole text is the body. In the case with indented hyphens, YAML
  // folds the lines into the title, giving "T --- ----".
  const std::vector<Case> cases = {
      {"two lines then text", "---\n---\nText", true, std::nullopt, "Text"},
      {"closing line ends the text", "---\ntitle: T\n---", true, "T", ""},
      {"space after the opening hyphens", "--- \ntitle: T\n---\nB", false, std::nullopt,
       "--- \ntitle: T\n---\nB"},
      {"byte-order mark first", "\xEF\xBB\xBF---\ntitle: T\n---\nB", false, std::nullopt,
       "\xEF\xBB\xBF---\ntitle: T\n---\nB"},
      {"CRLF, closing line with trailing spaces", "---\r\ntitle: T\r\n---  \r\n\r\n\r\nText", true,
       "T", "Text"},
      {"closing line with Unicode white space", "---\ntitle: T\n---\xC2\xA0\t\nB", true, "T", "B"},
      {"no closing line", "---\ntitle: T\n", false, std::nullopt, "---\ntitle: T\n"},
      {"opening line alone", "---\n", false, std::nullopt, "---\n"},
      {"shorter than four bytes", "---", false, std::nullopt, "---"},
      {"empty text", "", false, std::nullopt, ""},
      {"indented hyphens are no closing line", "---\ntitle: T\n ---\n ----\n---\nB", true,
       "T --- ----", "B"},
      {"only comments", "---\n# a comment\n# another\n---\nB", true, std::nullopt, "B"},
      {"blank lines stripped, spaces kept", "---\n---\n\n\n  x", true, std::nullopt, "  x"},
      {"a line of spaces stops the stripping", "---\n---\n\r\n   \nx", true, std::nullopt,
       "   \nx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FrontmatterSplit split = split_front_matter(c.text);
    EXPECT_EQ(split.hasFrontmatter, c.has);
    // Having no block is not an error, so readable is true in these cases too.
    EXPECT_TRUE(split.readable);
    EXPECT_EQ(split.frontmatter.title, c.title);
    EXPECT_EQ(split.body, c.body);
    // Without a block the header has length 0, so cutting the text there leaves all of it as body.
    if (!c.has) {
      EXPECT_EQ(split.header_length, 0u);
    }
  }
}

TEST(SplitFrontMatter, UnreadableBlockKeepsItsBytesForWriters) {
  const std::string text = "---\r\ntitle: [a, b]\r\n---  \r\n\nBody\n";
  const FrontmatterSplit split = split_front_matter(text);
  EXPECT_TRUE(split.hasFrontmatter);
  EXPECT_FALSE(split.readable);
  // The fields are empty when reading fails, so a caller has to look at readable before it takes
  // them as the note's real values.
  EXPECT_EQ(split.frontmatter, Frontmatter{});
  EXPECT_EQ(split.body, "Body\n");
  // The header runs through the line break of the closing line, here 27 bytes. The blank line
  // after it belongs to neither the header nor the body.
  EXPECT_EQ(text.substr(0, split.header_length), "---\r\ntitle: [a, b]\r\n---  \r\n");

  // A line of four hyphens is no closing line; it is read as YAML (a text).
  const FrontmatterSplit four = split_front_matter("---\n----\n---\nB");
  EXPECT_TRUE(four.hasFrontmatter);
  EXPECT_FALSE(four.readable);
  // The three lines take 4, 5 and 4 bytes with their breaks.
  EXPECT_EQ(four.header_length, 13u);
  EXPECT_EQ(four.body, "B");
}

// ---------------------------------------------------------------------------
// Reading the block

TEST(ReadFrontmatterBlock, KnownKeys) {
  struct Case {
    std::string yaml;
    std::optional<std::string> title;
    std::vector<std::string> tags;
    std::optional<std::string> created;
  };
  // A null in any spelling leaves the field unset, while a quoted "null" is a text. Numbers and
  // booleans keep their source spelling, so 1.0 does not become 1. Inside tags even ~ and null are
  // taken as texts. Key names are case-sensitive.
  const std::vector<Case> cases = {
      {"title:\n", std::nullopt, {}, std::nullopt},
      {"title: ~\n", std::nullopt, {}, std::nullopt},
      {"title: null\n", std::nullopt, {}, std::nullopt},
      {"title: Null\n", std::nullopt, {}, std::nullopt},
      {"title: NULL\n", std::nullopt, {}, std::nullopt},
      {"title: ''\n", "", {}, std::nullopt},
      {"title: \"null\"\n", "null", {}, std::nullopt},
      {"title: 42\n", "42", {}, std::nullopt},
      {"title: 1.0\n", "1.0", {}, std::nullopt},
      {"title: true\n", "true", {}, std::nullopt},
      {"title: 0x1F\n", "0x1F", {}, std::nullopt},
      {"title: |\n  two\n  lines\n", "two\nlines\n", {}, std::nullopt},
      {"title: &t Shared\ncreated: *t\n", "Shared", {}, "Shared"},
      {"created: 2024-05-01\n", std::nullopt, {}, "2024-05-01"},
      {"tags:\n", std::nullopt, {}, std::nullopt},
      {"tags: [a, 42]\n", std::nullopt, {"a", "42"}, std::nullopt},
      {"tags:\n- ~\n- null\n- ''\n", std::nullopt, {"~", "null", ""}, std::nullopt},
      {"Title: x\nTAGS: [a]\n", std::nullopt, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaml);
    auto fm = read_frontmatter_block(c.yaml);
    ASSERT_TRUE(fm.ok()) << fm.error();
    EXPECT_EQ(fm->title, c.title);
    EXPECT_EQ(fm->tags, c.tags);
    EXPECT_EQ(fm->created, c.created);
  }
  // Keys that are not known fields land in extra under their text, so the number 2024 becomes the
  // key "2024".
  auto other = read_frontmatter_block("Title: x\n2024: y\n");
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(other->extra.at("Title"), YamlValue::string("x"));
  EXPECT_EQ(other->extra.at("2024"), YamlValue::string("y"));
}

TEST(ReadFrontmatterBlock, EmptyDocumentsGiveTheEmptyFrontmatter) {
  // These hold no content or an empty mapping. A null that is written out, such as "~", is refused
  // in the next test.
  for (const std::string yaml : {"", "\n\n", "# only a comment\n", "--- \n", "{}\n"}) {
    auto fm = read_frontmatter_block(yaml);
    ASSERT_TRUE(fm.ok()) << yaml << ": " << fm.error();
    EXPECT_EQ(*fm, Frontmatter{}) << yaml;
  }
}

TEST(ReadFrontmatterBlock, UnreadableBlocks) {
  // Some refusals sit close to accepted input. "tags:" with nothing after it is fine, but "tags:
  // ~" is not. Repeating a known key fails even with equal values, and {1: a, 0x1: b} fails
  // because both keys are the integer 1.
  const std::vector<std::string> cases = {
      // not one mapping
      "- a\n",
      "just text\n",
      "42\n",
      "~\n",
      "null\n",
      "''\n",
      "title: x\n--- y\n",
      // syntax
      "title: [a\n",
      "\ttitle: x\n",
      "a: *missing\n",
      // known keys of the wrong shape
      "title: [a]\n",
      "title: {a: 1}\n",
      "created: [2024]\n",
      "tags: work\n",
      "tags: ~\n",
      "tags: null\n",
      "tags: ''\n",
      "tags: {a: 1}\n",
      "tags: [[a]]\n",
      "tags: [{a: 1}]\n",
      // duplicates
      "title: a\ntitle: b\n",
      "title: a\n\"title\": b\n",
      "tags: [a]\ntags: [b]\n",
      "updated: x\nupdated: x\n",
      "meta: {a: 1, a: 2}\n",
      "meta:\n  - {k: 1, k: 1}\n",
      "meta: {1: a, 0x1: b}\n",
      // keys that are not scalars; values that do not fit their tag
      "? [a]\n: x\n",
      "? {a: 1}\n: x\n",
      "x: !!int abc\n",
      "x: !!bool maybe\n",
  };
  for (const auto& yaml : cases) {
    EXPECT_FALSE(read_frontmatter_block(yaml).ok()) << yaml;
    // The same block is also read through the splitter, which must report it as present but
    // unreadable and still find the body.
    const FrontmatterSplit split = split_front_matter(note(yaml));
    EXPECT_TRUE(split.hasFrontmatter) << yaml;
    EXPECT_FALSE(split.readable) << yaml;
    EXPECT_EQ(split.frontmatter, Frontmatter{}) << yaml;
    EXPECT_EQ(split.body, "B") << yaml;
  }
}

TEST(ReadFrontmatterBlock, RepeatedExtraKeyTakesTheLaterValue) {
  // At the top level an unknown key may repeat and the last value wins. Inside a nested mapping a
  // repeat is an error, but the integer 1 and the text '1' are different keys, so both entries
  // stay.
  auto fm = read_frontmatter_block("status: 1\nstatus: 2\nmeta: {1: a, '1': b}\n");
  ASSERT_TRUE(fm.ok()) << fm.error();
  EXPECT_EQ(fm->extra.at("status"), YamlValue::int_value(2));
  EXPECT_EQ(fm->extra.at("meta").entries.size(), 2u);
}

TEST(ReadFrontmatterBlock, ExtraValuesFollowTheCoreSchema) {
  struct Case {
    std::string yaml_value;
    std::string json;
  };
  // Examples of the rules: 0o17 is 8 + 7 = 15, and -0x1F stays a text because the schema allows no
  // sign on hex numbers. An integer too large for 64 bits becomes a float, and infinities and NaN
  // turn into null. A value with its own tag becomes an object with the tag as its only key.
  const std::vector<Case> cases = {
      {"", "null"},
      {"~", "null"},
      {"Null", "null"},
      {"true", "true"},
      {"FALSE", "false"},
      {"yes", "\"yes\""},
      {"42", "42"},
      {"-7", "-7"},
      {"+12", "12"},
      {"0o17", "15"},
      {"0x1F", "31"},
      {"-0x1F", "\"-0x1F\""},
      {"9223372036854775807", "9223372036854775807"},
      {"99999999999999999999", "1e+20"},
      {"1.5", "1.5"},
      {"1e3", "1000.0"},
      {".5", "0.5"},
      {".inf", "null"},
      {"-.Inf", "null"},
      {".NaN", "null"},
      {"2024-05-01", "\"2024-05-01\""},
      {"'42'", "\"42\""},
      {"\"\"", "\"\""},
      {"[1, a, ~]", "[1,\"a\",null]"},
      {"{b: 1, a: 2}", "{\"b\":1,\"a\":2}"},
      {"{1: a, true: b, 1.5: c}", "{\"1\":\"a\",\"true\":\"b\",\"1.5\":\"c\"}"},
      {"!foo bar", "{\"!foo\":\"bar\"}"},
      {"!foo 42", "{\"!foo\":42}"},
      {"!foo {a: 1}", "{\"!foo\":{\"a\":1}}"},
      {"!!binary aGk=", "{\"!!binary\":\"aGk=\"}"},
      {"!!str 42", "\"42\""},
      {"!!float 1", "1.0"},
      {"! 42", "\"42\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaml_value);
    // Comparing the dumped JSON shows type and value together: 1 and 1.0, or 42 and "42", come out
    // differently.
    auto fm = read_frontmatter_block("x: " + c.yaml_value + "\n");
    ASSERT_TRUE(fm.ok()) << fm.error();
    auto json = frontmatter_to_json(*fm);
    ASSERT_TRUE(json.ok()) << json.error();
    EXPECT_EQ(json->at("x").dump(), c.json);
  }
}

// ---------------------------------------------------------------------------
// Crafted blocks

std::string repeated(std::string_view piece, std::size_t n, std::string_view sep = "") {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    // The separator goes only between pieces, so a list built this way has no trailing comma.
    if (i > 0) out += sep;
    out += piece;
  }
  return out;
}

TEST(ReadFrontmatterBlock, AliasBombIsRefused) {
  // Nine levels of nine aliases: 9^9 nodes once expanded.
  std::string yaml = "l0: &l0 [" + repeated("x", 9, ", ") + "]\n";
  // Each level lists the one before it nine times. The text stays short, while l8 would expand to
  // 9^9 = 387,420,489 items.
  for (int level = 1; level < 9; ++level) {
    const std::string prev = "*l" + std::to_string(level - 1);
    yaml += fmt::format("l{0}: &l{0} [{1}]\n", level, repeated(prev, 9, ", "));
  }
  EXPECT_FALSE(read_frontmatter_block(yaml).ok());
  EXPECT_FALSE(split_front_matter(note(yaml)).readable);

  // Few nodes, but one long text repeated through aliases.
  const std::string big =
      "s: &s " + std::string(4000, 'x') + "\nl: [" + repeated("*s", 1000, ", ") + "]\n";
  // There are only about a thousand nodes, well below the node limit, but 1,000 aliases of 4,000
  // characters make 4 MB. The text that aliases repeat must therefore be limited as well.
  EXPECT_FALSE(read_frontmatter_block(big).ok());

  // Ordinary use of aliases is fine.
  auto fm = read_frontmatter_block("base: &b {k: v}\ncopy: *b\n");
  ASSERT_TRUE(fm.ok()) << fm.error();
  EXPECT_EQ(fm->extra.at("copy"), fm->extra.at("base"));
}

TEST(ReadFrontmatterBlock, NodeAndDepthLimits) {
  // The mapping, the key, the sequence and its items: 10,000 nodes at most.
  const auto flat = [](std::size_t items) { return "x: [" + repeated("1", items, ",") + "]\n"; };
  // Three nodes come before the items, so 9,997 items reach 10,000 exactly and one more goes over.
  EXPECT_TRUE(read_frontmatter_block(flat(9997)).ok());
  EXPECT_FALSE(read_frontmatter_block(flat(9998)).ok());

  // The top mapping is the first of at most 64 nested collections.
  const auto nested = [](std::size_t levels) {
    return "x: " + std::string(levels, '[') + std::string(levels, ']') + "\n";
  };
  // With the top mapping, 63 brackets make 64 levels and 64 make 65.
  EXPECT_TRUE(read_frontmatter_block(nested(63)).ok());
  EXPECT_FALSE(read_frontmatter_block(nested(64)).ok());
  // Extreme nesting must also come back as an error and not exhaust the stack.
  EXPECT_FALSE(read_frontmatter_block(nested(100000)).ok());

  // An alias counts at the depth where it stands.
  const std::string deep = "a: &d " + std::string(63, '[') + std::string(63, ']') + "\n";
  // Under b the alias adds its 63 levels to the top mapping, which gives 64. The extra brackets in
  // the next line make it 65, although the anchored value itself is unchanged.
  EXPECT_TRUE(read_frontmatter_block(deep + "b: *d\n").ok());
  EXPECT_FALSE(read_frontmatter_block(deep + "b: [*d]\n").ok());
}

// ---------------------------------------------------------------------------
// Writing

TEST(SerializeFrontMatter, WritesTheDocumentedLayout) {
  Frontmatter fm;
  fm.title = "Ideas";
  fm.tags = {"work", "q3"};
  fm.created = "2024-05-01";
  fm.updated = "2024-05-01";
  // The known fields are written in a fixed order, list items are not indented, and a blank line
  // separates the block from the body.
  EXPECT_EQ(serialize_front_matter(fm, "Hello"),
            "---\ntitle: Ideas\ntags:\n- work\n- q3\ncreated: 2024-05-01\nupdated: 2024-05-01\n"
            "---\n\nHello");

  // With nothing to write, the block holds {} so that it still contains a mapping, which reads
  // back as the empty Frontmatter.
  EXPECT_EQ(serialize_front_matter(Frontmatter{}, "B"), "---\n{}\n---\n\nB");

  Frontmatter only_extra;
  // Empty tags produce no line at all, whereas an empty sequence among the extra keys is written
  // as [].
  only_extra.tags = {};
  // b is set before a but written after it: extra keys come out sorted, not in the order they were
  // added.
  only_extra.extra["b"] = YamlValue::sequence({});
  only_extra.extra["a"] = YamlValue::mapping({{YamlValue::string("k"), YamlValue::null()}});
  EXPECT_EQ(serialize_front_matter(only_extra, ""), "---\na:\n  k: null\nb: []\n---\n\n");
}

TEST(SerializeFrontMatter, QuotesWhatWouldReadAsAnotherValue) {
  Frontmatter fm;
  fm.title = "42";
  fm.tags = {"~", "2024-05-01"};
  fm.extra["empty"] = YamlValue::string("");
  fm.extra["flag"] = YamlValue::string("true");
  fm.extra["real"] = YamlValue::float_value(1.0);
  const std::string text = serialize_front_matter(fm, "");
  // Quotes appear where the plain text would read as a number, null or boolean. The date needs
  // none, because the schema reads it as a text. The float keeps its .0, or it would come back as
  // an integer.
  EXPECT_EQ(text,
            "---\ntitle: '42'\ntags:\n- '~'\n- 2024-05-01\nempty: ''\nflag: 'true'\nreal: 1.0\n"
            "---\n\n");
}

TEST(SerializeFrontMatter, KeepsTextUnescapedAndUnfolded) {
  Frontmatter fm;
  fm.title = "Café 日本 ✓";
  fm.extra["long"] = YamlValue::string(repeated("word", 3000, " "));
  const std::string text = serialize_front_matter(fm, "");
  EXPECT_NE(text.find("title: Café 日本 ✓\n"), std::string::npos) << text;
  // The value is 14,999 characters long and must stay on one line; folding would put line breaks
  // between the words.
  EXPECT_NE(text.find("long: " + repeated("word", 3000, " ") + "\n"), std::string::npos);
}

// Characters above U+FFFF stand as they are; the ones a reader would not
// give back stay escaped beside them.
TEST(SerializeFrontMatter, WritesSupplementaryCharactersUnescaped) {
  const struct {
    std::string title;
    std::string line;
  } cases[] = {
      {"Turtle 🐢", "title: Turtle 🐢\n"},
      {"𠀋", "title: 𠀋\n"},
      {"🐢 and 𠀋 and 🐢", "title: 🐢 and 𠀋 and 🐢\n"},
      {"\xEE\x80\x80 🐢", "title: \xEE\x80\x80 🐢\n"},
      {"🐢: x", "title: '🐢: x'\n"},
      {"🐢\x01", "title: \"🐢\\x01\"\n"},
      {"🐢\xC2\x85", "title: \"🐢\\N\"\n"},
      {"🐢\xE2\x80\xA8", "title: \"🐢\\L\"\n"},
      {"🐢\xE2\x80\xA9", "title: \"🐢\\P\"\n"},
      {"\xEF\xBB\xBF🐢", "title: \"\\uFEFF🐢\"\n"},
      {"🐢\xEF\xBF\xBE\xEF\xBF\xBF", "title: \"🐢\\uFFFE\\uFFFF\"\n"},
      {"🐢\xC2\x9F", "title: \"🐢\\x9F\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Frontmatter fm;
    fm.title = c.title;
    // The same text also serves as a key and as a list item, so the search for \U below covers
    // those places as well as the title.
    fm.extra[c.title] = YamlValue::sequence({YamlValue::string(c.title)});
    const std::string text = serialize_front_matter(fm, "");
    // The 4 skips over the opening line and its break.
    EXPECT_EQ(text.substr(0, 4 + c.line.size()), "---\n" + c.line) << text;
    EXPECT_EQ(text.find("\\U"), std::string::npos) << text;
    const FrontmatterSplit split = split_front_matter(text);
    ASSERT_TRUE(split.readable) << text;
    EXPECT_EQ(split.frontmatter, fm) << text;
  }
}

TEST(SerializeFrontMatter, InvalidUtf8IsWrittenReplacedNotDropped) {
  Frontmatter fm;
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape.
  fm.title =
      "a\xff"
      "b";
  fm.tags = {"t"};
  const FrontmatterSplit split = split_front_matter(serialize_front_matter(fm, "B"));
  ASSERT_TRUE(split.readable);
  // The title comes back with the bad byte replaced, so it equals lossy_utf8 of the original and
  // not the original itself. The tags show that the rest of the block survives.
  EXPECT_EQ(split.frontmatter.title, lossy_utf8("a\xff"
                                                "b"));
  EXPECT_EQ(split.frontmatter.tags, std::vector<std::string>{"t"});
}

// The strings that trip writers: each one in every place a text can stand.
const std::vector<std::string>& tricky_strings() {
  // The string with a NUL inside needs its length given, 3 + 1 + 4 = 8, or it would end at the
  // NUL. Don't add the name of a known field such as "title": the round-trip test also uses each
  // string as an extra key, and the writer leaves such keys out.
  static const std::vector<std::string> strings = {
      "",
      "~",
      "null",
      "NULL",
      "True",
      "false",
      "42",
      "-7",
      "+1",
      "0o17",
      "0x1F",
      "-0x1F",
      "1e3",
      "1.",
      ".5",
      ".inf",
      "-.INF",
      ".NaN",
      "2024-05-01",
      "yes",
      "on",
      ": x",
      "- a",
      "-",
      "? q",
      "#c",
      "a #c",
      "a: b",
      "a:b",
      "'q'",
      "\"",
      "\\",
      "[x]",
      "{x}",
      "*ref",
      "&anchor",
      "!tag",
      "%dir",
      "@at",
      "`tick",
      "|",
      ">",
      "---",
      "...",
      "--- x",
      " lead",
      "trail ",
      "  ",
      "\t",
      "a\tb",
      "a\nb",
      "a\n",
      "\n",
      "\n\n",
      "a\n\n",
      " a\n b\n",
      "a\n---\nb",
      "\n---\n",
      "a\r\nb",
      "\r",
      "x\xC2\x85y",
      "x\xE2\x80\xA8y",
      "\xEF\xBB\xBF"
      "bom",
      std::string("nul\0byte", 8),
      "\x01\x7f",
      "Café",
      "日本語",
      "🙂 emoji",
      "Turtle 🐢",
      "𠀋",
      "🐢\x01",
      "🐢\xC2\x85",
      "🐢\xE2\x80\xA9",
      "\xEF\xBB\xBF🐢",
      "🐢\xEF\xBF\xBE\xEF\xBF\xBF",
      "\xEE\x80\x80🐢\xEE\x80\x81",
      "🐢\n𠀋\n",
      "'🐢'",
      std::string(200, 'k'),
      repeated("long line of words", 500, " "),
  };
  return strings;
}

TEST(SerializeFrontMatter, RoundTripsTrickyStrings) {
  for (const std::string& s : tricky_strings()) {
    SCOPED_TRACE(::testing::PrintToString(s));
    Frontmatter fm;
    fm.title = s;
    fm.tags = {s, "x"};
    fm.created = s;
    fm.updated = s;
    fm.extra["value"] = YamlValue::string(s);
    // The prefix tests the string in the middle of a key, and the next line tests it as the whole
    // key.
    fm.extra["z" + s] = YamlValue::string("key");
    fm.extra[s] = YamlValue::string("as key");
    fm.extra["nested"] =
        YamlValue::mapping({{YamlValue::string(s), YamlValue::sequence({YamlValue::string(s)})}});
    fm.extra["tagged"] = YamlValue::tagged("!note", YamlValue::string(s));
    const std::string text = serialize_front_matter(fm, "Body");
    const FrontmatterSplit split = split_front_matter(text);
    ASSERT_TRUE(split.hasFrontmatter) << text;
    ASSERT_TRUE(split.readable) << text << read_frontmatter_block(text.substr(4)).error();
    EXPECT_EQ(split.frontmatter, fm) << text;
    EXPECT_EQ(split.body, "Body");
    // Writing the result again must give the same bytes, so a note that is read and saved
    // repeatedly does not drift.
    EXPECT_EQ(serialize_front_matter(split.frontmatter, split.body), text);
  }
}

TEST(SerializeFrontMatter, RoundTripsValuesOfEveryKind) {
  const double inf = std::numeric_limits<double>::infinity();
  // The list holds the limits of 64-bit integers, the smallest positive double, and keys that are
  // not texts, which YAML can hold although JSON cannot. The long tag names must survive beside
  // the short ones with an exclamation mark.
  const std::vector<YamlValue> values = {
      YamlValue::null(),
      YamlValue::boolean_value(true),
      YamlValue::boolean_value(false),
      YamlValue::int_value(0),
      YamlValue::int_value(std::numeric_limits<std::int64_t>::min()),
      YamlValue::int_value(std::numeric_limits<std::int64_t>::max()),
      YamlValue::float_value(0.1),
      YamlValue::float_value(-0.0),
      YamlValue::float_value(1e300),
      YamlValue::float_value(5e-324),
      YamlValue::float_value(3.0),
      YamlValue::float_value(inf),
      YamlValue::float_value(-inf),
      YamlValue::float_value(std::nan("")),
      YamlValue::sequence({}),
      YamlValue::mapping({}),
      YamlValue::sequence({YamlValue::sequence({YamlValue::int_value(1)}), YamlValue::mapping({})}),
      YamlValue::mapping({{YamlValue::int_value(1), YamlValue::string("one")},
                          {YamlValue::boolean_value(true), YamlValue::null()},
                          {YamlValue::null(), YamlValue::float_value(2.5)},
                          {YamlValue::sequence({YamlValue::string("k")}), YamlValue::string("v")},
                          {YamlValue::mapping({{YamlValue::string("a"), YamlValue::int_value(1)}}),
                           YamlValue::string("w")}}),
      YamlValue::tagged("!color", YamlValue::string("red")),
      YamlValue::tagged("!point",
                        YamlValue::mapping({{YamlValue::string("x"), YamlValue::int_value(1)}})),
      YamlValue::tagged("!list", YamlValue::sequence({YamlValue::float_value(1.5)})),
      YamlValue::tagged("tag:yaml.org,2002:binary", YamlValue::string("aGk=")),
      YamlValue::tagged("tag:example.com,2024:thing", YamlValue::int_value(7)),
  };
  for (const YamlValue& value : values) {
    Frontmatter fm;
    fm.extra["v"] = value;
    const std::string text = serialize_front_matter(fm, "");
    SCOPED_TRACE(text);
    const FrontmatterSplit split = split_front_matter(text);
    ASSERT_TRUE(split.readable);
    // For the NaN entry this passes only if YamlValue treats NaN as equal to NaN, unlike a plain
    // double.
    EXPECT_EQ(split.frontmatter, fm);
  }
}

TEST(SerializeFrontMatter, FieldsStandForTheirKeys) {
  // A known name among the extra keys would repeat the key; it is left out.
  Frontmatter fm;
  fm.title = "Real";
  fm.extra["title"] = YamlValue::string("Shadow");
  // The field tags is empty here, yet the extra key of that name is still dropped: the name alone
  // decides, not whether the field has a value.
  fm.extra["tags"] = YamlValue::string("t");
  const FrontmatterSplit split = split_front_matter(serialize_front_matter(fm, "B"));
  ASSERT_TRUE(split.readable);
  EXPECT_EQ(split.frontmatter.title, "Real");
  EXPECT_TRUE(split.frontmatter.extra.empty());
  // The JSON form leaves the shadowing keys out in the same way.
  EXPECT_EQ(frontmatter_to_json(fm)->dump(), R"({"title":"Real"})");
}

TEST(EnsureFrontMatter, AddsOneOnlyWhenThereIsNone) {
  const std::string today = today_string();
  EXPECT_EQ(ensure_front_matter("Hello", "Ideas"),
            "---\ntitle: Ideas\ncreated: " + today + "\nupdated: " + today + "\n---\n\nHello");
  // A block that is unreadable or empty still counts as one, so the text comes back unchanged and
  // no second block is put in front.
  for (const std::string text : {"---\ntitle: x\n---\nB", "---\ntitle: [x\n---\nB", "---\n---\n"})
    EXPECT_EQ(ensure_front_matter(text, "Ideas"), text);
  // A name that reads as a number stays a text.
  EXPECT_EQ(split_front_matter(ensure_front_matter("B", "2024")).frontmatter.title, "2024");
}

// ---------------------------------------------------------------------------
// JSON forms

TEST(FrontmatterJson, CompactKeepsFieldOrderValueSortsKeys) {
  auto fm = read_frontmatter_block(
      "zeta: 1\nupdated: 2024-05-02\nTitle: other\ntags: [a]\na: {y: 1, x: 2}\n"
      "created: 2024-05-01\ntitle: T\n");
  ASSERT_TRUE(fm.ok()) << fm.error();
  auto compact = frontmatter_to_json(*fm);
  ASSERT_TRUE(compact.ok());
  // The known fields come first in their fixed order, then the extra keys sorted by byte, which
  // puts "Title" before "a". Nested mappings keep their source order, so y stays before x.
  EXPECT_EQ(compact->dump(),
            R"({"title":"T","tags":["a"],"created":"2024-05-01","updated":"2024-05-02",)"
            R"("Title":"other","a":{"y":1,"x":2},"zeta":1})");
  auto value = frontmatter_to_value(*fm);
  ASSERT_TRUE(value.ok());
  // Here the keys are sorted at every level, known fields among the extra ones, and the nested x
  // moves before y.
  EXPECT_EQ(value->dump(),
            R"({"Title":"other","a":{"x":2,"y":1},"created":"2024-05-01","tags":["a"],)"
            R"("title":"T","updated":"2024-05-02","zeta":1})");

  // The entry is added to an existing record and must not move the keys already there.
  Json record = {{"path", "a.md"}};
  ASSERT_TRUE(write_frontmatter_entry(record, *fm).ok());
  EXPECT_EQ(record.begin().key(), "path");
  EXPECT_EQ(record["frontmatter"], *compact);

  EXPECT_EQ(frontmatter_to_json(Frontmatter{})->dump(), "{}");
  EXPECT_EQ(frontmatter_to_value(Frontmatter{})->dump(), "{}");
}

TEST(FrontmatterJson, KeysWithoutJsonFormFail) {
  // All of these are valid YAML, so reading succeeds and only the conversion fails. The keys are a
  // null, a sequence, a mapping, an infinity, a tagged value and a NaN; the last one sits inside a
  // list, so the check has to reach nested mappings.
  for (const std::string yaml : {"x: {~: a}\n", "x: {[a]: b}\n", "x: {{a: 1}: b}\n",
                                 "x: {.inf: a}\n", "x: {!t k: v}\n", "x: [{.nan: 1}]\n"}) {
    SCOPED_TRACE(yaml);
    auto fm = read_frontmatter_block(yaml);
    ASSERT_TRUE(fm.ok()) << fm.error();
    auto compact = frontmatter_to_json(*fm);
    ASSERT_FALSE(compact.ok());
    EXPECT_EQ(compact.error(), "key must be a string");
    Json record = Json::object();
    // All three ways to JSON must report the failure, so a caller has to check the result before
    // using the value.
    EXPECT_FALSE(write_frontmatter_entry(record, *fm).ok());
    EXPECT_FALSE(frontmatter_to_value(*fm).ok());
  }
}

}  // namespace
}  // namespace kestro
