/*
 * Checks the highlighter from two sides, the HTML it writes for fenced code and the style sheets
 * that colour it. The shared samples are rendered, the class lists of their spans are collected,
 * and each list must be met by a selector in the light and in the dark sheet. Other tests pin
 * exact span positions, the lookup of language names, silence on the standard streams and equal
 * results across threads. Whether the syntax definitions are loaded is state of the whole process,
 * so the test of lazy loading does its work in a child process.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/text.hpp"
#include "highlight/highlight.hpp"
#include "highlight/highlight_css.hpp"
#include "markdown/markdown_render.hpp"
#include "pinned_syntax_dirs.hpp"

namespace kestro {
namespace {

// Three tests share these blocks. A language added here brings new class lists, and each of them
// then needs a rule in both sheets.
const char* const kSamples = R"(```rust
/// Docs
#[derive(Debug)]
fn main() { let x: u32 = 0x1f; println!("a\n{}", 'c'); } // TODO
```

```cpp
#include <vector>
int f(double y) { return y > 1.5 ? 1 : 0; /* c */ }
```

```py
import os
def g(a): return r"\d+" if a else None  # FIXME
```

```js
const re = /a+/g; async function h() { return `t${1}`; }
```

```bash
for f in *.md; do echo "$f"; done
```

```json
{"a": [1, true, null]}
```

```html
<a href="x" class='y'>&amp;</a>
```

```sql
SELECT id FROM t WHERE name = 'x';
```

```yaml
key: "value" # note
```
)";

// The class lists of every span in `html`.
std::set<std::string> span_class_lists(const std::string& html) {
  std::set<std::string> out;
  // The pattern needs class to be the only attribute, written with double quotes. A span tag in
  // another form would be passed over without an error.
  const std::regex span(R"re(<span class="([^"]*)">)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), span); it != std::sregex_iterator();
       ++it)
    out.insert((*it)[1]);
  return out;
}

// The selectors of a sheet: every alternative, as the class set of its last
// compound (the one that must match the span itself).
std::vector<std::set<std::string>> selector_class_sets(const std::string& css) {
  std::vector<std::set<std::string>> out;
  for (std::string_view line : split(css, '\n')) {
    // Only lines that open a rule are read, so a selector has to stand on the same line as its
    // brace. The two characters cut off below are the space and the brace.
    if (!ends_with(line, " {")) continue;
    for (std::string_view alternative : split(line.substr(0, line.size() - 2), ',')) {
      alternative = trim_unicode_space(alternative);
      const std::size_t space = alternative.rfind(' ');
      // For ".hl-a .hl-b.hl-c, .hl-d {" the results are {hl-b, hl-c} and {hl-d}. The ancestor part
      // .hl-a is dropped and never checked.
      const std::string_view last =
          space == std::string_view::npos ? alternative : alternative.substr(space + 1);
      std::set<std::string> classes;
      for (std::string_view cls : split(last, '.'))
        if (!cls.empty()) classes.insert(std::string(cls));
      out.push_back(classes);
    }
  }
  return out;
}

// A selector matches when its classes are a subset of the span's. For the span "hl-keyword
// hl-operator", {hl-keyword} matches, but {hl-keyword, hl-storage} does not.
bool has_matching_selector(const std::vector<std::set<std::string>>& selectors,
                           const std::string& class_list) {
  std::set<std::string> classes;
  for (std::string_view cls : split(class_list, ' ')) classes.insert(std::string(cls));
  for (const auto& selector : selectors) {
    // Without this start value a selector with no classes would match every span, and the test for
    // missing rules could not fail.
    bool all = !selector.empty();
    for (const std::string& cls : selector) all = all && classes.count(cls) > 0;
    if (all) return true;
  }
  return false;
}

TEST(HighlightCss, SheetsAreStableAndStructured) {
  // Two separate builds must agree byte for byte, so the output may not depend on anything that
  // varies between calls.
  const HighlightCss first = highlight_css_build();
  const HighlightCss second = highlight_css_build();
  EXPECT_EQ(first.light, second.light);
  EXPECT_EQ(first.dark, second.dark);
  // Comparing rfind from position 0 with 0 is a prefix test: the theme comment and the base rule
  // have to come first in the sheet.
  EXPECT_EQ(first.light.rfind("/*\n * theme \"InspiredGitHub\"\n */\n"
                              ".hl-code {\n color: #323232;\n background-color: #ffffff;\n}\n",
                              0),
            0u)
      << first.light;
  EXPECT_EQ(first.dark.rfind("/*\n * theme \"base16-ocean.dark\"\n */\n"
                             ".hl-code {\n color: #c0c5ce;\n background-color: #2b303b;\n}\n",
                             0),
            0u)
      << first.dark;
  EXPECT_NE(first.light.find(".hl-comment {\n color: #969896;\n font-style: italic;\n}\n"),
            std::string::npos);
  EXPECT_NE(first.light.find(" background-color: #f93232;\n"), std::string::npos);
  EXPECT_NE(first.light.find(" text-decoration: underline;\n"), std::string::npos);
  EXPECT_NE(first.light.find(" font-weight: bold;\n"), std::string::npos);
  EXPECT_NE(first.light.find(".hl-keyword, .hl-storage {"), std::string::npos);

  const std::regex class_name(R"(\.([A-Za-z0-9_-]+))");
  const std::regex declaration(
      R"(^ (color|background-color|text-decoration|font-weight|font-style): (.*);$)");
  const std::regex colour(R"(#[0-9a-f]{6})");
  for (const std::string* sheet : {&first.light, &first.dark}) {
    for (std::string_view line : split(*sheet, '\n')) {
      const std::string text(line);
      // Each line is sorted by its shape. A line ending in " {" holds selectors, and a line
      // starting with one space is a declaration unless it is the " *" line of the comment.
      if (ends_with(text, " {")) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), class_name);
             it != std::sregex_iterator(); ++it)
          EXPECT_TRUE(starts_with((*it)[1].str(), "hl-")) << text;
      } else if (starts_with(text, " ") && !starts_with(text, " *")) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, declaration)) << text;
        // Only the two colour properties have their value checked, as six lowercase hex digits.
        // The other properties may hold any value.
        if (m[1] == "color" || m[1] == "background-color") {
          EXPECT_TRUE(std::regex_match(m[2].str(), colour)) << text;
        }
      }
    }
  }
}

TEST(HighlightCss, EverySpanOfHighlightedCodeHasARule) {
  // The fence without a language is added so that the spans of plain code need a rule as well.
  const std::string html = markdown_to_html(kSamples) + markdown_to_html("```\nplain\n```\n");
  const std::set<std::string> spans = span_class_lists(html);
  // The table maps many styles; the samples must reach a good part of them.
  EXPECT_GE(spans.size(), 15u) << html;
  const HighlightCss css = highlight_css_build();
  const auto light = selector_class_sets(css.light);
  const auto dark = selector_class_sets(css.dark);
  for (const std::string& classes : spans) {
    EXPECT_TRUE(starts_with(classes, "hl-")) << classes;
    EXPECT_TRUE(has_matching_selector(light, classes)) << "light: " << classes;
    EXPECT_TRUE(has_matching_selector(dark, classes)) << "dark: " << classes;
  }
}

TEST(Highlight, SyntaxLookup) {
  struct Lookup {
    const char* language;
    const char* syntax;
  };
  // Names and file extensions both work, in any case shown here. The whole string is looked up, so
  // "rust extra" does not fall back to its first word but to plain text, like an unknown name.
  const Lookup cases[] = {
      {"rs", "Rust"},
      {"RUST", "Rust"},
      {"rust", "Rust"},
      {"py", "Python"},
      {"Python", "Python"},
      {"js", "JavaScript"},
      {"", "Plain Text"},
      {"nosuchlanguage", "Plain Text"},
      {"rust extra", "Plain Text"},
      {"txt", "Plain Text"},
      {"plain text", "Plain Text"},
  };
  for (const Lookup& c : cases)
    EXPECT_EQ(highlight_syntax_name(c.language), c.syntax) << c.language;
}

TEST(Highlight, LinesAndOffsets) {
  // Multi-byte characters before and inside a string: the spans must fall on
  // the right bytes (the library counts UTF-16 units).
  EXPECT_EQ(highlight_code("py", "é = \"😀<é>\"  # ü\nx = 1\n"),
            "<span class=\"hl-source hl-python\">é <span class=\"hl-keyword hl-operator\">=</span> "
            "<span class=\"hl-string hl-quoted\">\"😀&lt;é&gt;\"</span>  "
            "<span class=\"hl-comment\"># ü</span>\n"
            "x <span class=\"hl-keyword hl-operator\">=</span> "
            "<span class=\"hl-constant hl-numeric\">1</span>\n</span>");
  // A last line without a break, and a multi-line comment: each line's spans
  // close before its line break.
  EXPECT_EQ(highlight_code("c", "/* a\nb */"),
            "<span class=\"hl-source hl-c\"><span class=\"hl-comment\">/* a</span>\n"
            "<span class=\"hl-comment\">b */</span></span>");
  EXPECT_EQ(highlight_code("rust", ""), "");
  EXPECT_EQ(highlight_code("", "a<b\n"), "<span class=\"hl-text hl-plain\">a&lt;b\n</span>");
}

// Checked in a fresh process, where nothing has highlighted yet.
TEST(Highlight, LoadsOnlyForBlocksThatNeedIt) {
  // This style runs the test binary again for the child. A plain fork would inherit definitions
  // that earlier tests in the same process had loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code is the only result passed back. It is 0 when the first note left the definitions
  // unloaded and the Rust block then loaded them.
  EXPECT_EXIT(
      {
        markdown_to_html(
            "# Note\n\ntext [[link]] `code`\n\n    indented\n\n```\nx\n```\n\n"
            "```mermaid\ngraph\n```\n\n```chart\n{}\n```\n");
        const bool early = highlight_definitions_loaded();
        markdown_to_html("```rust\nfn x() {}\n```\n");
        std::exit(!early && highlight_definitions_loaded() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Highlight, WritesNothingToStandardStreams) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const std::string html = markdown_to_html(kSamples);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Makes sure highlighting really ran, since silence alone would prove nothing.
  EXPECT_NE(html.find("hl-source"), std::string::npos);
}

TEST(Highlight, ConcurrentFirstUseGivesTheSameResult) {
  // Sized before the threads start, so the references they hold stay valid and each thread writes
  // its own element.
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::string& result : results)
    threads.emplace_back([&result] { result = markdown_to_html(kSamples); });
  // All threads must have finished before their results are read.
  for (std::thread& thread : threads) thread.join();
  const std::string expected = markdown_to_html(kSamples);
  for (const std::string& result : results) EXPECT_EQ(result, expected);
}

}  // namespace
}  // namespace kestro
