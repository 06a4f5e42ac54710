/*
 * Exercises renaming and moving notes on real files, together with the rewriting of links that
 * pointed at the old name. A typical test writes notes through the fixture, calls rename_note,
 * then compares the result, the texts on disk, the backup copies and the log. The rename moves the
 * file and its copies, updates a readable title, and then relinks other notes to the new name.
 * Several tests block a temporary file or share a name between notes to show which steps may fail
 * or be skipped without failing the rename.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "vault/vault.hpp"
#include "vault_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

class Relink : public test::VaultTest {};

// Seven bracketed links, of which four must change: the plain one, the labelled one, the padded
// one and the one in the table cell. Planned is a different name, and the links in inline code and
// in the fence are not links at all.
const char* kLinking =
    "[[plan]] and [[PLAN|label]] and [[ Plan ]] and [[Planned]] and `[[plan]]`\n"
    "\n"
    "```\n[[plan]]\n```\n"
    "\n"
    "| a |\n|---|\n| [[plan]] |\n";

// Label and inner padding survive the rewrite; only the name between them is replaced.
const char* kRelinked =
    "[[Roadmap]] and [[Roadmap|label]] and [[ Roadmap ]] and [[Planned]] and `[[plan]]`\n"
    "\n"
    "```\n[[plan]]\n```\n"
    "\n"
    "| a |\n|---|\n| [[Roadmap]] |\n";

TEST_F(Relink, RenameRewritesExactlyTheTargets) {
  note("Plan.md", "plan body");
  note("A.md", kLinking);
  note("B.md", "no links to it [[Other]]");
  auto result = rename_note(vault, "Plan.md", "Roadmap", "");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->note.meta.path, "Roadmap.md");
  EXPECT_EQ(result->note.body, "plan body");
  // B.md is absent because a note without a matching link is not written, so it gets no entry
  // here.
  EXPECT_EQ(result->relinked, std::vector<std::string>{"A.md"});
  EXPECT_EQ(text_of("A.md"), kRelinked);
  EXPECT_EQ(text_of("B.md"), "no links to it [[Other]]");
  EXPECT_FALSE(fs::exists(ws() / "Plan.md"));
  EXPECT_FALSE(fs::exists(ws() / "A.md.tmp"));
  // The rewritten note's old text is kept, and so is the renamed note's,
  // which moved along with it.
  EXPECT_EQ(files_in(backups("A.md")).size(), 1u);
  EXPECT_EQ(files_in(backups("Roadmap.md")).size(), 1u);
  EXPECT_FALSE(fs::exists(backups("Plan.md")));
  EXPECT_TRUE(was_logged("vault", "renamed Plan.md -> Roadmap.md"));
  EXPECT_TRUE(was_logged("history", "rename note: Plan.md -> Roadmap.md"));
  EXPECT_TRUE(was_logged("vault", "updated 4 link(s) in 1 note(s) -> Roadmap"));
  EXPECT_TRUE(was_logged("history", "relink: 4 link(s) -> Roadmap in 1 note(s)"));
}

// The note is relinked at its new path after the move, so the returned body has to be the text
// after relinking, not the one read before it.
TEST_F(Relink, SelfLinkComesBackRewritten) {
  note("Plan.md", "see [[Plan]]");
  auto result = rename_note(vault, "Plan.md", "Roadmap", "");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->relinked, std::vector<std::string>{"Roadmap.md"});
  EXPECT_EQ(result->note.body, "see [[Roadmap]]");
  EXPECT_EQ(text_of("Roadmap.md"), "see [[Roadmap]]");
}

// Names compare without regard to ASCII case, so Projects/plan.md still answers to [[Plan]].
// Rewriting the link would take it away from a note that still bears the name.
TEST_F(Relink, NameStillBorneByAnotherNoteIsLeftAlone) {
  note("Plan.md", "x");
  note("Projects/plan.md", "y");
  note("A.md", "[[Plan]]");
  auto result = rename_note(vault, "Plan.md", "Roadmap", "");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result->relinked.empty());
  EXPECT_EQ(text_of("A.md"), "[[Plan]]");
  EXPECT_EQ(logged("history").size(), 1u);  // the rename only
}

TEST_F(Relink, NoteThatCannotBeWrittenIsSkipped) {
  note("Plan.md", "x");
  note("A.md", "[[Plan]]");
  note("B.md", "[[Plan]] [[plan]]");
  // A directory occupies the temporary path, and its child keeps it from being removed as an empty
  // one. The failure stays local to A.md: B.md is still rewritten, and the logged count of 2
  // covers B's links without A's.
  fs::create_directories(ws() / "A.md.tmp/inside");  // A's temporary file cannot be written
  auto result = rename_note(vault, "Plan.md", "Roadmap", "");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->relinked, std::vector<std::string>{"B.md"});
  EXPECT_EQ(text_of("A.md"), "[[Plan]]");
  EXPECT_EQ(text_of("B.md"), "[[Roadmap]] [[Roadmap]]");
  EXPECT_TRUE(fs::exists(ws() / "A.md.tmp/inside"));
  EXPECT_TRUE(was_logged("vault", "updated 2 link(s) in 1 note(s) -> Roadmap"));
}

TEST_F(Relink, ManyNotesAndNoCopiesWhileAPluginRuns) {
  note("Plan.md", "x");
  std::vector<std::string> linking;
  for (int i = 0; i < 300; ++i) {  // more than one batch of writes
    // Zero padding makes creation order equal sorted order, L000 to L299, so the list can be
    // compared directly with the relinked paths.
    linking.push_back(fmt::format("L{:03}.md", i));
    note(linking.back(), "[[Plan]]");
  }
  {
    // While this scope lives, neither the rename nor the relinking leaves backup copies; the inner
    // block ends it before the flag is checked again.
    PluginRunningScope plugin;
    auto result = rename_note(vault, "Plan.md", "Roadmap", "");
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->relinked, linking);
  }
  EXPECT_FALSE(plugin_running());
  EXPECT_FALSE(fs::exists(ws() / ".kestro-backups"));
  for (const std::string& path : linking) EXPECT_EQ(text_of(path), "[[Roadmap]]");
}

// The scan reads notes on several threads and finds the old name with
// ASCII letters folded only: each body below, in enough notes across
// folders that several threads read them, is rewritten or left exactly as
// the table says; the rewritten come in note order, each with a copy of
// its old text.
TEST_F(Relink, LinkScanFindsEveryLinkAndOnlyThose) {
  note("Plan.md", "x");
  struct Case {
    std::string body;
    std::string expected;  // empty: left alone
  };
  // PPlan and PlaPlan start a match that breaks off midway, so the search must restart correctly
  // and still find the link after them. The front matter case holds the word Plan but no link.
  const std::vector<Case> cases = {
      {"[[Plan]]", "[[Roadmap]]"},
      {"start [[PLAN]] end", "start [[Roadmap]] end"},
      {"[[pLaN|label]]", "[[Roadmap|label]]"},
      {"PPlan PlaPlan [[plan]]", "PPlan PlaPlan [[Roadmap]]"},
      {"no link to it, only the word Plan", ""},
      {"[[Planned]] [[Pla]]", ""},
      {"[[Pl\xc3\xa0n]]", ""},  // a letter outside ASCII is not folded
      {"---\ntags: [Plan]\n---\nabout Plan, no link", ""},
      {"`[[Plan]]`", ""},
      {"tail [[plan]]", "tail [[Roadmap]]"},
  };
  // Holds pointers into cases, which is const and therefore never reallocates under them.
  std::vector<std::pair<std::string, const Case*>> notes;
  for (int i = 0; i < 200; ++i) {
    // With 200 notes and 10 cases, each body is used 20 times. Five cases are rewritten, so 100
    // notes are expected in the result. As 3 and 10 share no factor, each body lands in both
    // folders.
    const Case& c = cases[static_cast<std::size_t>(i) % cases.size()];
    const std::string path = fmt::format("{}/N{:03}.md", i % 3 == 0 ? "B" : "A", i);
    note(path, c.body);
    notes.emplace_back(path, &c);
  }
  // Notes were created alternating between A and B; sorting by path gives the order in which the
  // relinked notes are reported.
  std::sort(notes.begin(), notes.end());
  auto result = rename_note(vault, "Plan.md", "Roadmap", "");
  ASSERT_TRUE(result.ok()) << result.error();
  std::vector<std::string> expected_relinked;
  for (const auto& [path, c] : notes) {
    if (c->expected.empty()) {
      EXPECT_EQ(text_of(path), c->body) << path;
      EXPECT_FALSE(fs::exists(backups(path))) << path;
      continue;
    }
    expected_relinked.push_back(path);
    EXPECT_EQ(text_of(path), c->expected) << path;
    const auto copies = files_in(backups(path));
    ASSERT_EQ(copies.size(), 1u) << path;
    EXPECT_EQ(test::read_text(copies[0]), c->body) << path;
  }
  EXPECT_EQ(result->relinked, expected_relinked);
  // Neither the rewritten notes nor the untouched ones may leave a temporary file behind.
  for (const auto& entry : fs::recursive_directory_iterator(ws()))
    EXPECT_FALSE(entry.path().native().ends_with(".tmp")) << entry.path();
}

TEST_F(Relink, CandidatesRule) {
  std::vector<NoteMeta> notes(1);
  notes[0].title = "Kept";
  notes[0].name = "file";
  // A blank name is dropped, NEW equals the new name, and kept and FILE are still borne by the
  // remaining note as title and as file name. That leaves Old and É.
  EXPECT_EQ(relink_candidates({"Old", " ", "NEW", "kept", "FILE", "É"}, "new", notes),
            (std::vector<std::string>{"Old", "É"}));
  // Non-ASCII letters are compared exactly.
  note("A.md", "[[é]] [[É]]");
  EXPECT_EQ(relink_notes(vault, {"É"}, "New"), std::vector<std::string>{"A.md"});
  EXPECT_EQ(text_of("A.md"), "[[é]] [[New]]");
  EXPECT_TRUE(relink_notes(vault, {""}, "New").empty());
}

TEST_F(Relink, TakenNameIsRefused) {
  note("Plan.md", "x");
  note("Other.md", "y");
  // Uncategorized stands for the workspace root here, which is why the root's Other.md collides.
  // The .md typed in the new name is cut before the comparison.
  auto result = rename_note(vault, "Plan.md", "Other.md", "Uncategorized");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "a note named Other already exists in that category");
  EXPECT_EQ(text_of("Plan.md"), "x");
  EXPECT_EQ(text_of("Other.md"), "y");
}

TEST_F(Relink, SameNameIsNotRefused) {
  note("Projects/Plan.md", "x [[Plan]]");
  // The trimmed name leads back to the note's own path, which must not count as taken. The links
  // stay as they are, yet a copy of the old text is still made.
  auto result = rename_note(vault, "Projects/Plan.md", " Plan ", "Projects");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->note.meta.path, "Projects/Plan.md");
  EXPECT_EQ(text_of("Projects/Plan.md"), "x [[Plan]]");
  EXPECT_EQ(files_in(backups("Projects/Plan.md")).size(), 1u);
}

TEST_F(Relink, EmptiedFolderIsRemovedAndOthersKept) {
  note("Projects/Plan.md", "x");
  note("Areas/Road.md", "y");
  note("Areas/.keep", "");
  // An empty category means the workspace root. Projects held nothing else and goes away, while
  // the .keep file below keeps Areas in place.
  ASSERT_TRUE(rename_note(vault, "Projects/Plan.md", "Plan", "").ok());
  EXPECT_TRUE(fs::exists(ws() / "Plan.md"));
  EXPECT_FALSE(fs::exists(ws() / "Projects"));
  // Outer slashes of the category are dropped and missing folders are created on the way.
  ASSERT_TRUE(rename_note(vault, "Areas/Road.md", "Road", "/Deep/er/").ok());
  EXPECT_TRUE(fs::exists(ws() / "Deep/er/Road.md"));
  EXPECT_TRUE(fs::exists(ws() / "Areas/.keep"));
}

// A rename or move takes the note's versions along, into a folder that a
// note of the new name left copies in before: the copies of both are kept
// and the version history of the moved note lists them all.
TEST_F(Relink, VersionsFollowTheRenamedNote) {
  note("Projects/Plan.md", "---\ntitle: Plan\n---\n\none");
  ASSERT_TRUE(save_note(vault, "Projects/Plan.md", "---\ntitle: Plan\n---\n\ntwo").ok());
  // The early timestamp in the file name makes this the oldest version once the two sets of copies
  // are merged.
  test::write_text(backups("Areas/Road.md") / "20200101-000000000.md", "an earlier Road");
  // The save stored the text it replaced, "one"; the rename will add a copy of "two".
  ASSERT_EQ(list_note_backups(vault, "Projects/Plan.md").size(), 1u);

  auto moved = rename_note(vault, "Projects/Plan.md", "Road", "Areas");
  ASSERT_TRUE(moved.ok()) << moved.error();
  EXPECT_EQ(moved->note.meta.path, "Areas/Road.md");
  EXPECT_TRUE(list_note_backups(vault, "Projects/Plan.md").empty());
  EXPECT_FALSE(fs::exists(backups("Projects/Plan.md")));
  std::vector<std::string> versions;
  // Copies hold whole files, so the front matter is split off before comparing; the earlier note
  // has none and comes back complete.
  for (const BackupEntry& entry : list_note_backups(vault, "Areas/Road.md"))
    versions.push_back(
        split_front_matter(test::read_text(backups("Areas/Road.md") / entry.fileName)).body);
  // Newest first: the copy the rename took, the save's, the earlier note's.
  EXPECT_EQ(versions, (std::vector<std::string>{"two", "one", "an earlier Road"}));
}

TEST_F(Relink, RenameErrors) {
  note("Plan.md", "x");
  struct Case {
    std::string path, name, category, error;
  };
  // The cases share one Plan.md, so a refusal that had already moved or changed it would upset the
  // later ones. The lengths with a NUL are 19 bytes of prefix plus 6 for the name, or plus 8 for
  // the category path.
  const Case cases[] = {
      {"../Plan.md", "A", "", "invalid note path: ../Plan.md"},
      {"Missing.md", "A", "", "cannot read Missing.md: No such file or directory (os error 2)"},
      {"Plan.md", " .md ", "", "new name is empty"},
      {"Plan.md", "A", ".hidden", "invalid category: .hidden"},
      {"Plan.md", "A", "_x", "invalid category: _x"},
      {"Plan.md", "A", " /a/../b/ ", "invalid category: a/../b"},
      // A backslash separates folders here too.
      {"Plan.md", "A", "a\\..\\..", "invalid category: a/../.."},
      // The system would read these names only up to the NUL.
      {"Plan.md", std::string("A\0B", 3), "", std::string("invalid note path: A\0B.md", 25)},
      {"Plan.md", "A", std::string("x\0y", 3), std::string("invalid note path: x\0y/A.md", 27)},
  };
  for (const Case& c : cases) {
    auto result = rename_note(vault, c.path, c.name, c.category);
    ASSERT_FALSE(result.ok()) << c.category;
    EXPECT_EQ(result.error(), c.error);
  }
  EXPECT_EQ(text_of("Plan.md"), "x");
  // A hidden folder deeper down is accepted.
  ASSERT_TRUE(rename_note(vault, "Plan.md", "A", "a/.hidden").ok());
  EXPECT_TRUE(fs::exists(ws() / "a/.hidden/A.md"));
}

// Twin.md carries the same title apart from case, so the link may mean either note and is left
// alone, although the renamed note does get its new title.
TEST_F(Relink, SharedTitleIsNotRewritten) {
  note("Plan.md", "---\ntitle: Old Title\n---\n\nx");
  note("Twin.md", "---\ntitle: old title\n---\n\ny");
  note("A.md", "[[Old Title]]");
  auto result = rename_note(vault, "Plan.md", "Roadmap", "");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->note.meta.title, "Roadmap");
  EXPECT_TRUE(result->relinked.empty());
  EXPECT_EQ(text_of("A.md"), "[[Old Title]]");
}

TEST_F(Relink, RenameRetitlesThroughTheTemporaryFile) {
  note("Plan.md", "---\ntitle: Old Title\n---\n\nbody [[old title]]");
  // The renamed note had two old names, its file name and its title, and links to both must
  // follow. The key zz is unknown to the front matter and has to survive the rewrite.
  note("A.md", "---\ntitle: A\nzz: 1\n---\n\n[[Plan]] [[Old Title|t]]");
  auto result = rename_note(vault, "Plan.md", "Roadmap", "");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->note.meta.title, "Roadmap");
  EXPECT_EQ(result->note.body, "body [[Roadmap]]");
  EXPECT_EQ(result->relinked, (std::vector<std::string>{"A.md", "Roadmap.md"}));
  const auto a = split_front_matter(text_of("A.md"));
  EXPECT_EQ(a.body, "[[Roadmap]] [[Roadmap|t]]");
  EXPECT_EQ(a.frontmatter.title, "A");
  EXPECT_EQ(a.frontmatter.extra.count("zz"), 1u);
  EXPECT_FALSE(fs::exists(ws() / "Roadmap.md.tmp"));
}

// The move comes before the title update, so a failure there is logged and the rename still
// succeeds, with the old title left in the file.
TEST_F(Relink, FailedRetitleKeepsTheMovedNote) {
  const std::string text = "---\ntitle: Old\n---\n\nbody";
  note("Plan.md", text);
  fs::create_directories(ws() / "Roadmap.md.tmp");  // the temporary file cannot be written
  auto result = rename_note(vault, "Plan.md", "Roadmap", "");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(text_of("Roadmap.md"), text);
  // A result of 0 from rfind with start 0 means the entry begins with this text.
  EXPECT_EQ(logged("vault").front().rfind("cannot update the title of ", 0), 0u);
}

TEST_F(Relink, UnreadableFrontMatterIsKeptByteForByte) {
  // The unclosed bracket makes the YAML unparsable, and the mixed line endings would reveal any
  // rewriting of the head.
  const std::string head = "---\ntitle: [unclosed\n  : : bad\n---\r\n\n";
  // Guards the premise: if this head became readable, the checks below would no longer test the
  // fallback.
  ASSERT_FALSE(split_front_matter(head).readable);
  note("Plan.md", head + "x");
  note("A.md", head + "[[Plan]]");
  auto result = rename_note(vault, "Plan.md", "Roadmap", "");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(text_of("Roadmap.md"), head + "x");  // title not forced into it
  // Links in the body are still rewritten, because that needs no parsed front matter.
  EXPECT_EQ(text_of("A.md"), head + "[[Roadmap]]");
}

}  // namespace
}  // namespace kestro
