// The small rules of the MCP tools that the executable tests reach only in
// part: where write_note creates a note it cannot find, and the excerpts
// of search_notes.
#include <gtest/gtest.h>

#include "mcp/mcp_tool_ops.hpp"

namespace kestro {
namespace {

TEST(NewNotePlace, StemOfTheLastComponentInItsFolder) {
  const std::vector<std::pair<std::string, NewNotePlace>> cases = {
      {"meeting", {"meeting", ""}},           {"Work/meeting", {"meeting", "Work"}},
      {"meeting.md.md", {"meeting", ""}},     {"Work/Sub/notes.txt", {"notes", "Work/Sub"}},
      {"Work/meeting/", {"meeting", "Work"}}, {"a//./b", {"b", "a"}},
      {".hidden", {".hidden", ""}},           {".md", {"", ""}},
      {"../escape", {"escape", ".."}},        {"..", {"..", ""}},
      {"Work/..", {"Work/..", "Work"}},       {"", {"", ""}},
  };
  for (const auto& [path, place] : cases) EXPECT_EQ(new_note_place(path), place) << path;
}

TEST(SearchText, ExcerptsBecomeMarkdown) {
  EXPECT_EQ(excerpt_to_markdown("a <mark>kiwi</mark> &amp; &lt;b&gt; &amp;lt;"),
            "a **kiwi** & <b> &lt;");
  SearchHit bare{NoteMeta{"x.md", "x", "Uncategorized", "X", {}, "", "", "W"}, 7, {}};
  SearchHit tagged{NoteMeta{"y.md", "y", "C", "Y", {"a", "b"}, "", "", "V"}, 2, {"one", "two"}};
  EXPECT_EQ(search_hits_to_mcp_text({bare, tagged}),
            "[Score: 7] Workspace: W Path: x.md\n  Title: X\n\n"
            "[Score: 2] Workspace: V Path: y.md\n  Title: Y\n  Tags: a, b\n"
            "  Excerpt: one\n  Excerpt: two\n\n");
  EXPECT_EQ(search_hits_to_mcp_text({}), "No results found.");
}

}  // namespace
}  // namespace kestro
