/*
 * Checks with tables of strings how user text becomes note paths and names, and how workspace
 * paths turn back into relative ones. Accepted paths are appended to the workspace folder of one
 * constant vault, and refused ones come back inside the error text. The expectations compare
 * strings and create no notes on disk.
 */
#include <gtest/gtest.h>

#include "vault/vault.hpp"

namespace kestro {
namespace {

const Vault kVault{"/v", "Default"};

struct ResolveCase {
  std::string input;
  bool ok;
  std::string expected;  // file path, or the error text
};

TEST(ResolveNotePath, Table) {
  // Only a component that is exactly . or .. is refused, with backslashes counted as separators,
  // so ..a.md and .../x.md pass. The NUL case needs explicit lengths: 19 bytes of prefix plus 6 of
  // input make 25.
  const std::vector<ResolveCase> cases = {
      {"Plan.md", true, "/v/Workspaces/Default/Plan.md"},
      {"Projects/Plan.md", true, "/v/Workspaces/Default/Projects/Plan.md"},
      {"Projects\\Plan.md", true, "/v/Workspaces/Default/Projects/Plan.md"},
      {"a//b.md", true, "/v/Workspaces/Default/a//b.md"},
      {"..a.md", true, "/v/Workspaces/Default/..a.md"},
      {".hidden.md", true, "/v/Workspaces/Default/.hidden.md"},
      {".../x.md", true, "/v/Workspaces/Default/.../x.md"},
      {"dir/", true, "/v/Workspaces/Default/dir/"},
      {"", false, "invalid note path: "},
      {"/etc/passwd", false, "invalid note path: /etc/passwd"},
      {"\\x.md", false, "invalid note path: \\x.md"},
      {"../x.md", false, "invalid note path: ../x.md"},
      {"a/../x.md", false, "invalid note path: a/../x.md"},
      {"a\\..\\x.md", false, "invalid note path: a\\..\\x.md"},
      {"a/..", false, "invalid note path: a/.."},
      {"./x.md", false, "invalid note path: ./x.md"},
      {"a/./x.md", false, "invalid note path: a/./x.md"},
      {".", false, "invalid note path: ."},
      {std::string("a.md\0x", 6), false, std::string("invalid note path: a.md\0x", 25)},
  };
  for (const auto& c : cases) {
    auto r = resolve_note_path(kVault, c.input);
    // Stops on a mismatch, because the branches below read either the value or the error.
    ASSERT_EQ(r.ok(), c.ok) << c.input;
    if (c.ok)
      EXPECT_EQ(r->native(), c.expected) << c.input;
    else
      EXPECT_EQ(r.error(), c.expected) << c.input;
  }
}

TEST(WorkspaceRelativePath, InsideAndOutside) {
  EXPECT_EQ(workspace_relative_path(kVault, "/v/Workspaces/Default/a/b/c.md"), "a/b/c.md");
  EXPECT_EQ(workspace_relative_path(kVault, "/v/Workspaces/Default/c.md"), "c.md");
  EXPECT_EQ(workspace_relative_path(kVault, "/v/Workspaces/Other/c.md"),
            "/v/Workspaces/Other/c.md");
  // Default is a string prefix of Defaults, so the match has to end at a folder boundary.
  EXPECT_EQ(workspace_relative_path(kVault, "/v/Workspaces/Defaults/c.md"),
            "/v/Workspaces/Defaults/c.md");
  EXPECT_EQ(workspace_relative_path(kVault, "/v/Workspaces/Default/a\\b.md"), "a/b.md");
  EXPECT_EQ(workspace_relative_path(kVault, "/v/Workspaces/Default/bad\xff.md"),
            "bad\xEF\xBF\xBD.md");
}

TEST(SanitizeNoteName, Table) {
  // Trimming comes before the extension is cut and is not repeated, hence "a .md" keeps its space.
  // The Unicode literal is split so that the hex escape does not swallow the C, a and f of Caf.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  My: Note.md  ", "My- Note"},
      {"a.md.md", "a"},
      {"a.MD", "a.MD"},
      {"a .md", "a "},
      {".md", ""},
      {"   ", ""},
      {"a/b", "a-b"},
      {"a\\b:c*d?e\"f<g>h|i", "a-b-c-d-e-f-g-h-i"},
      {"\xC2\xA0"
       "Caf\xC3\xA9"
       "\xE2\x80\x83",
       "Caf\xC3\xA9"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sanitize_note_name(in), out) << in;
  EXPECT_EQ(strip_md_extension("Plan.md.md"), "Plan");
  EXPECT_EQ(strip_md_extension("Plan.markdown"), "Plan.markdown");
}

}  // namespace
}  // namespace kestro
