// The wikilink scanner: targets, spans, and the code it passes over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markdown/markdown_render.hpp"
#include "markdown/wikilinks.hpp"

namespace kestro {
namespace {

using namespace std::string_literals;

// Collects the targets in order and checks every span on the way, so each test using it covers the
// offsets too. A span is counted in bytes from the start of the body, with the end one past the
// last byte.
std::vector<std::string> targets_of(const std::string& body) {
  std::vector<std::string> out;
  for (const WikiLink& link : extract_wikilinks(body)) {
    // The span holds exactly the target.
    EXPECT_EQ(body.substr(link.start, link.end - link.start), link.target) << body;
    out.push_back(link.target);
  }
  return out;
}

// The target starts after the two brackets, at 2, and has 15 bytes, so it ends at 17.
TEST(Wikilinks, SpanOfTheTarget) {
  const auto plain = extract_wikilinks("[[Project Roadmap]]");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0], (WikiLink{"Project Roadmap", 2, 17}));
  // A label changes neither target nor span, so the whole result equals the one without it.
  EXPECT_EQ(extract_wikilinks("[[Project Roadmap|the roadmap]]"), plain);
  // Two brackets and two spaces put Plan at 4 to 8. The first bar ends the target; the second
  // belongs to the label.
  const auto spaced = extract_wikilinks("[[  Plan \t| a | b ]]");
  ASSERT_EQ(spaced.size(), 1u);
  EXPECT_EQ(spaced[0], (WikiLink{"Plan", 4, 8}));
  // Byte offsets, and no-break spaces trimmed.
  const auto wide = extract_wikilinks("é [[\u00a0Plan\u00a0]]");
  ASSERT_EQ(wide.size(), 1u);
  // The é takes two bytes, the space one, the brackets two and the no-break space two, which makes
  // 7.
  EXPECT_EQ(wide[0].start, 7u);
  EXPECT_EQ(wide[0].target, "Plan");
}

// The name becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct Case {
  const char* name;
  std::string body;
  std::vector<std::string> targets;
};

// Found by GoogleTest through the argument's namespace. Without it a failing case would be printed
// as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Holds no state; it exists so that each row runs, and can be filtered, as a test of its own.
class WikilinkCases : public testing::TestWithParam<Case> {};

TEST_P(WikilinkCases, Targets) {
  EXPECT_EQ(targets_of(GetParam().body), GetParam().targets);
}

// An opening pairs with the next closing, and a bracket between them rejects the stretch as a
// whole: in [[[x]] [[y]] only y remains. This holds even when the opening lies in code, so there
// the following link is lost with it. In table rows a backtick pairs only within its cell, and an
// escaped bar does not end one. Five spaces after a list or quote marker hide a link, since the
// marker takes one and the other four make indented code. The row with zero bytes needs the s
// suffix, or its body would end at the first of them.
const Case kCases[] = {
    {"empty_forms", "[[]] [[  ]] [[ |x]] [[a]]", {"a"}},
    {"unclosed_stops_the_scan", "[[a]] [[b [c]] [[d]] [[e", {"a", "d"}},
    {"bracket_inside", "[[[x]] [[y]]", {"y"}},
    {"emphasis_and_line_break", "[[*a*\nb]]", {"*a*\nb"}},
    {"backslash_does_not_stop", "\\[[a]]", {"a"}},
    {"inline_code", "[[a]] `[[b]]` [[c]]", {"a", "c"}},
    {"double_backtick_code", "``x ` [[b]]`` [[c]]", {"c"}},
    {"unclosed_backticks_are_text", "`` [[a]] `", {"a"}},
    {"escaped_backtick", "\\`[[a]]` [[b]]", {"a", "b"}},
    {"code_hides_next_link", "`[[x` [[y]]", {}},
    {"link_ending_after_code", "`[[a` b]]", {"a` b"}},
    {"fenced_block", "[[a]]\n\n```\n[[b]]\n```\n[[c]]", {"a", "c"}},
    {"unclosed_fence", "[[a]]\n~~~\n[[b]]\n", {"a"}},
    {"indented_block", "[[a]]\n\n    [[b]]\n\n[[c]]", {"a", "c"}},
    {"list_items", "- [[a]] `[[b]]`\n  - `[[c]]` [[d]]\n\n  ```\n  [[e]]\n  ```\n", {"a", "d"}},
    {"block_quote", "> [[a]] `[[b]]`\n> ```\n> [[c]]\n> ```\n> [[d]]", {"a", "d"}},
    {"multi_line_span_in_quote", "> x `[[a]]\n> [[b]]` [[c]]", {"c"}},
    {"lazy_line", "> x `a\nb [[b]]` [[c]]", {"c"}},
    {"lazy_line_in_list", "- x `a\n[[b]]` [[c]]", {"c"}},
    {"multi_line_span_indented", "x `a\n    [[b]]` [[c]]", {"c"}},
    {"crlf", "x `a\r\n[[b]]` [[c]]\r\n\r\n```\r\n[[d]]\r\n```\r\n[[e]]", {"c", "e"}},
    {"tabs", "x\t`\t[[a]]\t`\t[[b]]\n\n\t[[c]]\n\n[[d]]", {"b", "d"}},
    {"nul_bytes", "a\0b `\0[[a]]` [[b]]\n\n\0 `[[c]]` [[d]]"s, {"b", "d"}},
    {"table_cells",
     "| a | b |\n|---|---|\n| [[x]] | `[[y]]` |\n| `a\\|[[z]]` | [[w]] |",
     {"x", "w"}},
    {"table_header_cells", "| `[[a]]` | [[b]] |\n|---|---|\n| x | y |", {"b"}},
    {"table_without_outer_pipes", "a | b\n--|--\n`[[x]]` | [[y]] `[[z]]`", {"y"}},
    {"paragraph_after_reference", "[r]: /u \"`t`\"\n`[[a]]` [[b]]\n\n[r]", {"b"}},
    {"setext_heading", "`a\n[[b]]` [[c]]\n===", {"c"}},
    {"lazy_line_keeps_its_indent", "> x `a\n   [[b]]` [[c]]", {"c"}},
    {"table_in_quote", "> | `[[a]]` | [[b]] |\n> |---|---|\n> | `[[c]]` | [[d]] |", {"b", "d"}},
    {"table_cut_from_paragraph",
     "p `[[a]]` [[b]]\n| `[[c]]` | [[d]] |\n|---|---|\n| `[[e]]` | [[f]] |",
     {"b", "d", "f"}},
    {"backslashes_before_pipe", "| a |\n|---|\n| `[[x]]\\\\|` [[y]] |", {"y"}},
    {"table_code_does_not_cross_cells", "| a | b |\n|---|---|\n| `x | [[y]]` |", {"y"}},
    {"heading_html_and_link_text",
     "# [[a]]\n\n<div>[[b]]</div>\n\n[[[c]]](u) [t [[d]]](u)",
     {"a", "b", "d"}},
    {"backtick_in_raw_html", "<a title=\"`\">[[a]]</a> `[[b]]` [[c]]", {"a", "c"}},
    {"space_stripped_code", "`` `[[a]]` `` [[b]]", {"b"}},
    {"footnote", "x[^1]\n\n[^1]: `[[a]]` [[b]]", {"b"}},
    // Indentation short of code, and containers and blocks without any.
    {"three_spaces_are_no_code", "   [[a]]\n\n>   [[b]]\n\n- x\n\n   [[c]]", {"a", "b", "c"}},
    {"html_block_is_no_code", "<pre>\n[[a]]\n</pre>\n\n***[[b]]***", {"a", "b"}},
    {"code_after_a_list_marker", "-     [[a]]\n\n1.     [[b]]\n\n>     [[c]]", {}},
};

// Names each test after its row instead of its index, so adding a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Bodies, WikilinkCases, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The targets of the wikilink anchors the renderer wrote, in order.
std::vector<std::string> rendered_targets(const std::string& body) {
  // The values are returned as spelled in the attribute, entities included. They equal the
  // scanner's targets only for names without ampersands, quotes or angle brackets, such as Before,
  // Old, In and End.
  const std::string html = markdown_to_html(body);
  const std::string marker = "class=\"wikilink\" data-target=\"";
  std::vector<std::string> out;
  // Stepping past the marker before the next search is what moves the loop on; the value then runs
  // to the next double quote.
  for (std::size_t at = html.find(marker); at != std::string::npos; at = html.find(marker, at)) {
    at += marker.size();
    out.push_back(html.substr(at, html.find('"', at) - at));
  }
  return out;
}

// A fence left open inside a block quote or a list item ends with its
// container; what follows is read as the renderer reads it.
TEST(Wikilinks, OpenFencesInContainersEndWhereTheRendererEndsThem) {
  // The first string opens the container and the second continues it on later lines, with as much
  // indentation as the list marker takes: two spaces after a dash, three after 1. and a space.
  const struct {
    const char* first;
    const char* more;
  } containers[] = {{"> ", "> "},     {"> > ", "> > "}, {"- ", "  "}, {"1. ", "   "},
                    {"- > ", "  > "}, {"> - ", ">   "}, {"* ", "  "}, {"- - ", "    "}};
  const std::vector<std::string> fences = {"```", "~~~", " ```", "````", "~~~ js"};
  // The empty entry adds no line at all, so the fence is then the container's last line.
  const std::vector<std::string> codes = {"", "code", "code [[In]]"};
  // Some of these continue one of the containers, some start a new block and some stand outside.
  const std::vector<std::string> afters = {
      "after [[Old]]", "> after [[Old]]", "- [[Old]] b",  "  x [[Old]]", "> > [[Old]]",
      "\n[[Old]]",     "1. [[Old]]",      "```\n[[Old]]", "    [[Old]]", "[[Old]] ```",
  };
  for (const auto& container : containers) {
    for (const std::string& fence : fences) {
      for (const std::string& code : codes) {
        for (const std::string& after : afters) {
          // One result is a quote holding a [[Before]] and an open fence, then the unquoted line
          // after [[Old]]. The fence ends with the quote, so Old counts as a link. The End line
          // shows that reading goes on behind it.
          std::string body =
              std::string(container.first) + "a [[Before]]\n" + container.more + fence + "\n";
          if (!code.empty()) body += container.more + code + "\n";
          body += after + "\n\n[[End]]\n";
          SCOPED_TRACE(body);
          // The renderer supplies the expected value for all 1200 bodies, so no list of targets
          // has to be kept by hand.
          EXPECT_EQ(targets_of(body), rendered_targets(body));
        }
      }
    }
  }
}

// Fences of backticks at the start of a line are read without the markdown
// parse where every other line is plain; whatever else stands around them,
// the links are those the parse gives.
TEST(Wikilinks, FencesReadWithoutTheParseGiveTheParsedLinks) {
  // Every entry is empty or ends in a line break, so the fence that follows always begins a line.
  const std::vector<std::string> befores = {
      "",
      "text [[A]]\n",
      "- item [[A]]\n",
      "> quote [[A]]\n",
      "# Head\n",
      "[^1]: note [[A]]\n",
      "1. one [[A]]\n",
      "Title\n===\n",
      "---\n",
      "a | b\n--|--\n",
      "<div>\n",
      "[r]: /u \"t\n",
      "- a\n\n",
      "    [[A]]\n\n",
      "x `[[A]]\n",
      "~~~\n",
      "\t[[A]]\n",
      "x\r\n",
      "`` [[A]]\n",
  };
  // Not all of these open a block: text after a backtick fence may not hold a backtick, so the
  // fifth is ordinary text.
  const std::vector<std::string> fences = {"```",   "````",  "```js", "``` [[F]]",
                                           "``` `", "```~~", " ```",  "```\t"};
  const std::vector<std::string> codes = {
      "", "[[In]]\n", "    [[In]] <b>\n", "````\n[[In]]\n", "`` [[In]]\n", "\n\n[[In]]\n"};
  // Only some can close a block. Four spaces of indentation, text after the backticks, tildes or
  // too few backticks leave it open, and the empty entry has no closer at all.
  const std::vector<std::string> closers = {"```",   "````",    "``",  "   ```", "    ```",
                                            "``` x", "```  \t", "~~~", ""};
  // The second entry starts a link before a fence line and ends it after, and the fifth never
  // closes its link.
  const std::vector<std::string> afters = {"[[After]]",   "x [[Cross\n```\ny]]",
                                           "- [[After]]", "```\n[[After]]",
                                           "[[Open",      "   [[After]]"};
  for (const std::string& before : befores) {
    for (const std::string& fence : fences) {
      for (const std::string& code : codes) {
        for (const std::string& closer : closers) {
          for (const std::string& after : afters) {
            // Makes 49,248 bodies, every combination of the five lists.
            const std::string body = before + fence + "\n" + code + closer + "\n" + after + "\n";
            SCOPED_TRACE(body);
            // Compares the links themselves and not just their targets, so both readings must
            // agree on the offsets as well. The parsed reading is the reference.
            EXPECT_EQ(extract_wikilinks(body), extract_wikilinks_parsed(body));
          }
        }
      }
    }
  }
}

// The shapes of note that are read without the parse, next to their
// neighbours that are not, each as the parse reads it.
TEST(Wikilinks, PlainNotesWithFences) {
  // Here the plain text, tables, quotes and comments stand next to closed, empty, indented and
  // open fences, in whole notes instead of combinations. The third body never closes its fence,
  // and the seventh starts a link before a fence and closes it inside.
  const std::string bodies[] = {
      "# T\n\nword [[A]] and [[B|b]].\n\n```cpp\nint x = 0; // [[C]]\n```\n\nSee [[D]].\n",
      "- [ ] task [[A]]\n- #tag\n\n```\n[[B]]\n```\n```\n[[C]]\n```\n[[D]]",
      "[[A]]\n```\n[[B]]",
      "```\n[[A]]\n```\n\n| a | b |\n|---|---|\n| [[B]] | c |\n",
      "p\n```\n[[A]]\n```\n> q [[B]]\n```\n[[C]]\n```\n",
      "é [[Ünï]]\n```\n[[Ö]]\n```\n[[ \u00a0Plan ]]\n",
      "[[A\n```\nB]]\n```\n[[C]]\n",
      "```\n```\n[[A]]\n```\n",
      "a\n```\n[[A]]\n   ```\n[[B]]\n",
      "<!-- x -->\n```\n[[A]]\n```\n[[B]]\n",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    EXPECT_EQ(extract_wikilinks(body), extract_wikilinks_parsed(body));
  }
}

}  // namespace
}  // namespace kestro
