/*
 * Checks a shortcut YAML reader against the full libyaml-based one by running both on the same
 * text and comparing the resulting trees node by node. The shortcut answers with an empty optional
 * when it declines a text, so one list of inputs must be taken, while the other may be declined
 * but must never yield a different tree. The last two tests cover node limits and the path through
 * front matter splitting, where fields and duplicate keys are judged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markdown/frontmatter.hpp"
#include "yaml/yaml_read.hpp"
#include "yaml/yaml_simple.hpp"

namespace kestro {
namespace {

// Recurses in step through both trees, adding the child index to `where`, so a failure in the
// second child of the first child reads as the text followed by "/0/1".
void expect_same_tree(const YamlNode& fast, const YamlNode& full, const std::string& where) {
  EXPECT_EQ(fast.kind, full.kind) << where;
  EXPECT_EQ(fast.text, full.text) << where;
  EXPECT_EQ(fast.tag, full.tag) << where;
  EXPECT_EQ(fast.plain, full.plain) << where;
  EXPECT_EQ(fast.node_count, full.node_count) << where;
  EXPECT_EQ(fast.height, full.height) << where;
  EXPECT_EQ(fast.text_bytes, full.text_bytes) << where;
  // The loop below indexes both child lists by the size of `fast`, so unequal counts must end this
  // call; the checks above only record a failure and go on.
  ASSERT_EQ(fast.children.size(), full.children.size()) << where;
  for (std::size_t i = 0; i < fast.children.size(); ++i)
    expect_same_tree(*fast.children[i], *full.children[i], where + "/" + std::to_string(i));
}

// Front matter of the simple form: the shortcut must take it and build
// exactly libyaml's tree.
TEST(YamlSimple, TakesCommonFrontMatterAndAgreesWithLibyaml) {
  // The repeated keys belong here: both readers keep each pair in the tree, and duplicates are
  // refused later, by the front matter step.
  const std::vector<std::string> texts = {
      "title: Note 03849\ntags:\n- deploy\n- library\ncreated: 2024-10-14\nupdated: 2024-10-17\n",
      "title: Road trip (draft)\ntags:\n  - travel\n  - it's fine\n",
      "title:\ntags:\ncreated: 2024-01-02\n",
      "title: null\ntags:\n- 12\n- 1.5e3\n- yes\n",
      "title: a  b\nx-y_z: what? no!\nk2: a/b.c+d\n",
      "title: T\ntitle: U\n",
      "tags:\n- a\n",
      "title: T\ntags: [a, b]\ncreated: 2024-01-02\n",
      "tags: []\n",
      "tags: [ ]\n",
      "tags: [one]\n",
      "tags: [ a ,b,  c d ]\n",
      "tags: [12, 1.5e3, yes, null, it's, what?, a-b, a/b.c+d, a(x)]\n",
      "title: [a]\nx: [b]\nx: [c]\n",
  };
  for (const std::string& text : texts) {
    const auto fast = read_simple_yaml_mapping(text, {});
    ASSERT_TRUE(fast.has_value()) << text;
    const auto full = parse_yaml_document(text);
    ASSERT_TRUE(full.ok() && full->has_value()) << text;
    expect_same_tree(**fast, ***full, text);
  }
}

// Near misses: declined, or, where taken, the same as libyaml.
TEST(YamlSimple, DeclinesWhatItDoesNotKnow) {
  const std::vector<std::string> texts = {
      "",
      "\n",
      "title: \"quoted\"\n",
      "title: 'single'\n",
      "tags: [a, , b]\n",
      "tags: [a, b,]\n",
      "tags: [,]\n",
      "tags: [a, b\n",
      "tags: [a,\n  b]\n",
      "tags: [a, b] # c\n",
      "tags: [a, [b]]\n",
      "tags: [a, {b: c}]\n",
      "tags: [\"a\", 'b']\n",
      "tags: [a: b]\n",
      "tags: [a, -b]\n",
      "tags: [a, ?b]\n",
      "tags: [a, &x b, *x]\n",
      "tags: [a, !!str b]\n",
      "tags: [caf\xC3\xA9]\n",
      "tags: [a\tb]\n",
      "tags:  [a]\n",
      "tags: [a] \n",
      "tags: [a]x\n",
      "tags: [(x)]\n",
      "x:\n  a: b\n",
      "tags: {a: b}\n",
      "tags:\n- a\nx:\n  - b\n  - c: d\n",
      "title: a # comment\n",
      "title: a: b\n",
      "title:a\n",
      "title:  two spaces\n",
      "title: trailing \n",
      "title: tab\there\n",
      "title: crlf\r\n",
      "title: caf\xC3\xA9\n",
      "title: a\n  folded on\n",
      "tags:\n- a\n  more\n",
      "tags:\n  - a\n- b\n",
      "tags:\n- a\n  - b\n",
      "tags:\n-  a\n",
      "tags:\n- - a\n",
      "tags:\n-\n",
      "title: a\n\ncreated: b\n",
      "# only a comment\n",
      "title: &x a\nother: *x\n",
      "? complex\n: key\n",
      "title: -a\n",
      "title: a\n...\n",
      "title: !!str a\n",
      "title: a",
      std::string(200, 'k') + ": long key\n",
      "- a\n- b\n",
      "title: |\n  block\n",
  };
  for (const std::string& text : texts) {
    const auto fast = read_simple_yaml_mapping(text, {});
    // A decline passes silently, so this loop would also succeed if the shortcut took nothing; the
    // two checks after it pin down inputs that must be declined.
    if (!fast) continue;
    const auto full = parse_yaml_document(text);
    // A text the shortcut took must also give a document in the full reader, so accepting invalid
    // YAML fails here.
    ASSERT_TRUE(full.ok() && full->has_value()) << text;
    expect_same_tree(**fast, ***full, text);
  }
  EXPECT_FALSE(read_simple_yaml_mapping("title: \"quoted\"\n", {}).has_value());
  EXPECT_FALSE(read_simple_yaml_mapping("title: a\n  folded on\n", {}).has_value());
}

TEST(YamlSimple, LeavesLimitsToTheFullReader) {
  YamlReadLimits tight;
  // Three keys and three values already make six nodes, over the limit of 4. The shortcut can only
  // decline, so the error has to come from the full reader.
  tight.max_nodes = 4;
  const std::string text = "a: 1\nb: 2\nc: 3\n";
  EXPECT_FALSE(read_simple_yaml_mapping(text, tight).has_value());
  EXPECT_FALSE(read_yaml_document(text, tight).ok());
}

TEST(YamlSimple, FrontMatterReadsTheSameEitherWay) {
  const auto fm = split_front_matter(
      "---\ntitle: Plan\ntags:\n- a\n- b\ncreated: 2024-01-02\nupdated:\n---\n\nbody\n");
  ASSERT_TRUE(fm.readable);
  EXPECT_EQ(fm.frontmatter.title, "Plan");
  EXPECT_EQ(fm.frontmatter.tags, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(fm.frontmatter.created, "2024-01-02");
  // A key with nothing after its colon reads as absent, not as an empty string.
  EXPECT_FALSE(fm.frontmatter.updated.has_value());
  EXPECT_FALSE(split_front_matter("---\ntitle: T\ntitle: U\n---\n").readable);
}

}  // namespace
}  // namespace kestro
