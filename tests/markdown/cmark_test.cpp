/*
 * Covers which Markdown extensions a CmarkDocument turns on, and the limit on tables whose short
 * rows would be padded with empty cells. The estimate of padded cells is first checked on small
 * tables. Then a crafted text above the limit must render without a table, while a large table of
 * full rows must keep its own.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "markdown/cmark.hpp"
#include "markdown/cmark_table_limit.hpp"

namespace kestro {
namespace {

TEST(Cmark, ExtensionsAttached) {
  CmarkDocument doc(
      "| a |\n|---|\n| b |\n\n~~x~~ www.example.com\n\n- [x] done\n\nA[^1]\n\n[^1]: n\n",
      CMARK_OPT_DEFAULT);
  const std::string html = doc.render_html();
  // One text exercises tables, strikethrough, task items and footnotes together; a missing
  // extension would leave its markup in the HTML as plain text.
  EXPECT_NE(html.find("<table>"), std::string::npos);
  EXPECT_NE(html.find("<del>x</del>"), std::string::npos);
  EXPECT_NE(html.find("checkbox"), std::string::npos);
  EXPECT_NE(html.find("footnote"), std::string::npos);
  EXPECT_EQ(html.find("href=\"http://www.example.com\""), std::string::npos);  // no autolink
}

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(CmarkTableLimit, EstimatesTheEmptyCellsOfShortRows) {
  struct Case {
    std::string text;
    std::size_t padded;
  };
  // In the second case the table has three columns: "x" lacks two cells and "| 1 | 2 |" lacks one,
  // which makes 3. The blank line ends the table, so "after" adds nothing. Quote and list markers
  // are not cells.
  const std::vector<Case> cases = {
      {"| a | b | c |\n|---|:-:|--:|\n| 1 | 2 | 3 |\n", 0},
      {"| a | b | c |\n|---|---|---|\nx\n| 1 | 2 |\n\nafter\n", 3},
      {"a|b\n-|-\nx\n", 1},
      {"> | a | b | c |\n> |---|---|---|\n> x\n", 2},
      {"- | a | b |\n  |---|---|\n  x\n", 1},
      {"no | table\n---\nx\n", 0},  // a heading underline has no bar
      {"| a \\| b |\n|---|---|\n| x \\| y |\n", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(estimate_padded_table_cells(c.text), c.padded) << c.text;
}

// 12 KB that the table extension would turn into four million empty cells
// (40 MB of HTML): read without tables instead.
TEST(CmarkTableLimit, WideDelimiterOverManyShortRowsIsNoTable) {
  // Each of the 2,000 rows fills one of 2,000 columns, so 1,999 are missing per row, 3,998,000 in
  // all.
  const std::string text =
      "|" + repeated("a|", 2000) + "\n|" + repeated("-|", 2000) + "\n" + repeated("x\n", 2000);
  EXPECT_GT(estimate_padded_table_cells(text), kMaxPaddedTableCells);
  const std::string html = CmarkDocument(text, CMARK_OPT_DEFAULT).render_html();
  EXPECT_EQ(html.find("<table>"), std::string::npos);
  EXPECT_LT(html.size(), 2 * text.size());
  // A large table of full rows stays a table.
  const std::string full = "|" + repeated("h|", 20) + "\n|" + repeated("-|", 20) + "\n" +
                           repeated("|" + repeated("v|", 20) + "\n", 5000);
  // These 100,000 cells are all written out, so nothing is padded: the limit concerns padding, not
  // size.
  EXPECT_EQ(estimate_padded_table_cells(full), 0u);
  EXPECT_NE(CmarkDocument(full, CMARK_OPT_DEFAULT).render_html().find("<table>"),
            std::string::npos);
}

}  // namespace
}  // namespace kestro
