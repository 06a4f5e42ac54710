/*
 * Renders one small Markdown document to HTML with the default options and checks that tables,
 * strikethrough, task lists and footnotes take effect, while a bare web address does not become a
 * link.
 */
#include <gtest/gtest.h>

#include "cmark.hpp"

namespace kestro {
namespace {

TEST(Cmark, ExtensionsAttached) {
  CmarkDocument doc("| a |\n|---|\n| b |\n\n~~x~~ www.example.com\n\n- [x] done\n\nA[^1]\n\n[^1]: n\n",
                    CMARK_OPT_DEFAULT);
  const std::string html = doc.render_html();
  EXPECT_NE(html.find("<table>"), std::string::npos);
  EXPECT_NE(html.find("<del>x</del>"), std::string::npos);
  EXPECT_NE(html.find("checkbox"), std::string::npos);
  EXPECT_NE(html.find("footnote"), std::string::npos);
  EXPECT_EQ(html.find("href=\"http://www.example.com\""), std::string::npos);  // no autolink
}

}  // namespace
}  // namespace kestro
