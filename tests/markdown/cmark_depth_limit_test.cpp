// The container-depth guard: ordinary notes reach the parser untouched,
// deep containers around long inline runs are capped in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markdown/cmark_depth_limit.hpp"
#include "markdown/markdown_render.hpp"

namespace kestro {
namespace {

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  // The search resumes one character after each hit. The tags counted here cannot overlap
  // themselves, so each is counted once.
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ContainerDepthGuard, OrdinaryNotesAreLeftAlone) {
  std::string nested_list;
  for (int level = 0; level < 10; ++level)
    nested_list += std::string(2 * level, ' ') + "- item [[Note]] *a* `b` <i>c</i> ![x](y)\n";
  // The notes are deep or have long inline runs, but not both: 5,000 brackets stand in a single
  // quote, and 100 quote levels hold only a few words. An empty result means the text can be
  // parsed as it is.
  const std::vector<std::string> notes = {
      "",
      "# Title\n\nSome *text* with [[Links]] and `code`.\n",
      nested_list,
      repeat("> > > > > > > > quoted [[a]] [[b]] **c** _d_ ~e~ \\f &amp;\n", 200),
      repeat("- [ ] task [[x]] [y](z) <https://a.b>\n", 2000),
      "> " + repeat("[", 5000),
      repeat(">", 100) + " deep but short\n",
  };
  for (const std::string& note : notes) {
    SCOPED_TRACE(note.substr(0, 80));
    EXPECT_FALSE(cap_container_depth(note).has_value());
  }
}

TEST(ContainerDepthGuard, DeepContainersAroundLongRunsAreCapped) {
  // The third shape puts its long run on the next line, where it still belongs to the deep quote
  // because a paragraph continues without its markers.
  const std::vector<std::string> shapes = {
      repeat(">", 20000) + repeat("[", 20000),           repeat("> ", 5000) + repeat("<", 20000),
      repeat(">", 20000) + " x\n" + repeat("![a", 7000), repeat("- ", 10000) + repeat("[", 20000),
      repeat("1. ", 3000) + repeat("[", 20000),
  };
  for (const std::string& shape : shapes) {
    SCOPED_TRACE(shape.substr(0, 40));
    const auto capped = cap_container_depth(shape);
    ASSERT_TRUE(capped.has_value());
    // In place: every byte keeps its offset, only markers became spaces.
    ASSERT_EQ(capped->size(), shape.size());
    for (std::size_t i = 0; i < shape.size(); ++i) {
      if ((*capped)[i] != shape[i]) {
        ASSERT_EQ((*capped)[i], ' ') << i;
      }
    }
    // The uncapped text is rendered, so this also proves that the renderer applies the guard
    // itself. Each shape is one chain of containers, so the number of opening tags equals the
    // depth.
    const std::string html = markdown_to_html(shape);
    EXPECT_LE(count(html, "<blockquote>") + count(html, "<li>"), kGuardedContainerDepth);
  }
}

}  // namespace
}  // namespace kestro
