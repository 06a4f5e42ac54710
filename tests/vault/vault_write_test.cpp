/*
 * Checks the functions that change notes: saving, creating, resolving, duplicating, restoring and
 * trashing. The test groups share one base fixture; a test lays down note files, makes a call and
 * then looks at the result, the files, the backups and the log. Saving is the centre of it: the
 * old text is kept as a backup, the new text goes in by way of a ".tmp" name, and a changed title
 * can rename the note, its backups and the links to it. Restoring runs through the same path, so
 * it too keeps the current text and can rename.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/text.hpp"
#include "vault/vault.hpp"
#include "vault_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

class Save : public test::VaultTest {};

TEST_F(Save, KeepsTheOldTextAndLeavesNoTemporaryFile) {
  note("Plan.md", "old text");
  auto result = save_note(vault, "Plan.md", "new text");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->note.meta.path, "Plan.md");
  // Searches instead of comparing the whole text, because saving puts a front matter before the
  // given content.
  EXPECT_NE(text_of("Plan.md").find("new text"), std::string::npos);
  // The one copy holds the text from before the save. The new text gets a copy only when something
  // replaces it.
  const auto copies = files_in(backups("Plan.md"));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(test::read_text(copies[0]), "old text");
  EXPECT_FALSE(fs::exists(ws() / "Plan.md.tmp"));
  EXPECT_EQ(logged("vault"), std::vector<std::string>{"saved Plan.md"});
  EXPECT_EQ(logged("history"), std::vector<std::string>{"update note: Plan.md"});
}

TEST_F(Save, MissingNoteWritesNothing) {
  auto result = save_note(vault, "Ghost.md", "x");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "note not found: Ghost.md");
  // The missing note is noticed before anything is written, so not even the backup folder appears.
  EXPECT_FALSE(fs::exists(ws() / "Ghost.md"));
  EXPECT_FALSE(fs::exists(ws() / ".kestro-backups"));
  // A path that leaves the workspace gets its own message instead of "note not found".
  EXPECT_EQ(save_note(vault, "../x.md", "x").error(), "invalid note path: ../x.md");
}

TEST_F(Save, FailedWriteLeavesTheNoteByteIdentical) {
  const std::string old = "---\ntitle: Plan\n---\n\nold \xff bytes";
  note("Projects/Plan.md", old);
  // A folder in the place of the temporary file makes the write fail with Linux error 21. The note
  // itself must not have been touched by then. Its 0xff byte is not valid UTF-8, so the comparison
  // also covers text that cannot be decoded.
  fs::create_directories(ws() / "Projects/Plan.md.tmp");
  auto result = save_note(vault, "Projects/Plan.md", "new");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Is a directory (os error 21)");
  EXPECT_EQ(text_of("Projects/Plan.md"), old);
  EXPECT_TRUE(logged("vault").empty());
}

TEST_F(Save, FailedRenameLeavesNoTemporaryFile) {
  note("Box.md/inside.md", "x");  // a folder where the note should be
  // A file cannot be renamed onto a folder, so this save has to fail. It must leave no temporary
  // file next to the folder and the folder's content as it was.
  auto result = save_note(vault, "Box.md", "new");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Is a directory (os error 21)");
  EXPECT_FALSE(fs::exists(ws() / "Box.md.tmp"));
  EXPECT_EQ(text_of("Box.md/inside.md"), "x");
}

TEST_F(Save, NeverWritesThroughALinkAtTheTemporaryName) {
  const fs::path outside = dir.path() / "outside.txt";
  test::write_text(outside, "keep me");
  note("Plan.md", "old");
  // Opening this name for plain writing would follow the link and overwrite outside.txt. The save
  // still succeeds, so a leftover link is no error.
  fs::create_symlink(outside, ws() / "Plan.md.tmp");
  auto result = save_note(vault, "Plan.md", "new");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(test::read_text(outside), "keep me");
  // Moving the link itself into place would pass the check on outside.txt but turn the note into a
  // link.
  EXPECT_FALSE(fs::is_symlink(ws() / "Plan.md"));
  EXPECT_NE(text_of("Plan.md").find("new"), std::string::npos);
}

TEST_F(Save, AddsAFrontMatterAndSetsUpdated) {
  note("Ideas.md", "x");
  // Content without a front matter gets one: the title comes from the file name, and both dates
  // are today.
  ASSERT_TRUE(save_note(vault, "Ideas.md", "Hello").ok());
  const auto split = split_front_matter(text_of("Ideas.md"));
  EXPECT_EQ(split.frontmatter.title, "Ideas");
  EXPECT_EQ(split.frontmatter.created, today_string());
  EXPECT_EQ(split.frontmatter.updated, today_string());
  EXPECT_EQ(split.body, "Hello");
  note("Old.md", "x");
  // With a front matter given, the old "updated" date gives way to today, while the unknown key
  // "k" has to survive in the extra fields.
  ASSERT_TRUE(
      save_note(vault, "Old.md", "---\ntitle: Old\nupdated: 2001-01-01\nk: v\n---\n\nb").ok());
  const auto old = split_front_matter(text_of("Old.md"));
  EXPECT_EQ(old.frontmatter.updated, today_string());
  EXPECT_EQ(old.frontmatter.extra.count("k"), 1u);
}

TEST_F(Save, UnreadableFrontMatterIsKeptByteForByte) {
  note("Plan.md", "x");
  const std::string content = "---\ntitle: [broken\n: :\n---\n\nbody";
  // Guards the premise: if the parser came to accept this text, the test would no longer cover the
  // unreadable case.
  ASSERT_FALSE(split_front_matter(content).readable);
  auto result = save_note(vault, "Plan.md", content);
  ASSERT_TRUE(result.ok()) << result.error();
  // Not even the "updated" date is set, since that would mean rewriting a block that could not be
  // parsed.
  EXPECT_EQ(text_of("Plan.md"), content);
}

TEST_F(Save, RenamesAfterTheTitleAndCarriesLinks) {
  note("Projects/Plan.md", "---\ntitle: Plan\n---\n\nx");
  note("A.md", "[[plan]] [[Other]]");
  // The slash cannot be part of a file name, so the file becomes Road-map.md while the links carry
  // the title unchanged as [[Road/map]]. The link [[plan]] is found although its case differs, and
  // [[Other]] stays as it is.
  auto result = save_note(vault, "Projects/Plan.md", "---\ntitle: Road/map\n---\n\ny");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->note.meta.path, "Projects/Road-map.md");
  EXPECT_FALSE(fs::exists(ws() / "Projects/Plan.md"));
  EXPECT_EQ(result->relinked, std::vector<std::string>{"A.md"});
  EXPECT_EQ(text_of("A.md"), "[[Road/map]] [[Other]]");
  EXPECT_TRUE(was_logged("vault", "renamed on save Projects/Plan.md -> Projects/Road-map.md"));
  EXPECT_TRUE(was_logged("history", "rename note: Projects/Plan.md -> Projects/Road-map.md"));
}

// A rename on save takes the versions along, the copy of this save too.
TEST_F(Save, RenameOnSaveTakesTheVersionsAlong) {
  note("Plan.md", "---\ntitle: Plan\n---\n\none");
  // Keeps "one" as the first copy. The next save keeps "two" and then renames, so two versions
  // arrive under Roadmap.md.
  ASSERT_TRUE(save_note(vault, "Plan.md", "---\ntitle: Plan\n---\n\ntwo").ok());
  auto renamed = save_note(vault, "Plan.md", "---\ntitle: Roadmap\n---\n\nthree");
  ASSERT_TRUE(renamed.ok()) << renamed.error();
  EXPECT_EQ(renamed->note.meta.path, "Roadmap.md");
  EXPECT_TRUE(list_note_backups(vault, "Plan.md").empty());
  // The newest version comes first: index 0 is "two" and index 1 is "one".
  const std::vector<BackupEntry> versions = list_note_backups(vault, "Roadmap.md");
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(split_front_matter(test::read_text(backups("Roadmap.md") / versions[0].fileName)).body,
            "two");
  // The oldest copy bears the old title: restoring it renames the note
  // back, and the versions come along again.
  auto restored = restore_note_backup(vault, "Roadmap.md", versions[1].fileName);
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored->note.meta.path, "Plan.md");
  EXPECT_EQ(restored->note.body, "one");
  // The restore was itself a save and first kept "three", so the copies are now "one", "two" and
  // "three".
  EXPECT_EQ(list_note_backups(vault, "Plan.md").size(), 3u);
  EXPECT_TRUE(list_note_backups(vault, "Roadmap.md").empty());
}

TEST_F(Save, UnchangedTitleRewritesNothing) {
  note("Plan.md", "---\ntitle: Plan\n---\n\nx");
  note("A.md", "[[plan]]");
  // Both links would match the title if a rename took place. A.md must keep its lower-case
  // [[plan]], which shows that links are not rewritten when the title stays the same.
  auto result = save_note(vault, "Plan.md", "---\ntitle: Plan\n---\n\ny [[Plan]]");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(result->relinked.empty());
  EXPECT_EQ(result->note.body, "y [[Plan]]");
  EXPECT_EQ(text_of("A.md"), "[[plan]]");
  EXPECT_EQ(logged("history"), std::vector<std::string>{"update note: Plan.md"});
}

TEST_F(Save, TakenTitleNameKeepsTheFile) {
  note("Plan.md", "---\ntitle: Plan\n---\n\nx");
  note("Roadmap.md", "theirs");
  // The title asks for a name that another note holds. The save still succeeds and stores the
  // text, but the file keeps its name and the other note is not overwritten.
  auto result = save_note(vault, "Plan.md", "---\ntitle: Roadmap\n---\n\nmine");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->note.meta.path, "Plan.md");
  EXPECT_EQ(result->note.body, "mine");
  EXPECT_EQ(text_of("Roadmap.md"), "theirs");
}

TEST_F(Save, TitleWithANulKeepsTheFile) {
  note("Plan.md", "---\ntitle: Plan\n---\n\nx");
  // The doubled backslash puts the two characters \0 into the YAML text, and inside double quotes
  // YAML reads them as a NUL byte. Such a title cannot become a file name.
  auto result = save_note(vault, "Plan.md", "---\ntitle: \"Road\\0map\"\n---\n\nmine");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result->note.meta.path, "Plan.md");
  EXPECT_EQ(result->note.body, "mine");
  // System calls end a path at the NUL, so a careless rename would give "Road" without the .md
  // ending.
  EXPECT_FALSE(fs::exists(ws() / "Road"));
}

class Create : public test::VaultTest {};

TEST_F(Create, NamesCategoriesAndErrors) {
  auto made = create_note(vault, "  Meeting.md  ", "");
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(made->meta.path, "Meeting.md");
  EXPECT_EQ(made->meta.title, "Meeting");
  // Only the end is compared, since the front matter comes before the heading.
  EXPECT_TRUE(ends_with(text_of("Meeting.md"), "# Meeting\n\n"));
  EXPECT_EQ(logged("vault"), std::vector<std::string>{"created Meeting.md"});
  EXPECT_EQ(logged("history"), std::vector<std::string>{"create note: Meeting.md"});

  // Blanks and slashes around the category are dropped, so this means "Projects". The same note
  // name is free there although Meeting.md exists at the top.
  auto nested = create_note(vault, "Meeting", " /Projects/ ");
  ASSERT_TRUE(nested.ok()) << nested.error();
  EXPECT_EQ(nested->meta.path, "Projects/Meeting.md");
  EXPECT_EQ(nested->meta.category, "Projects");

  const std::string before = text_of("Meeting.md");
  // "Uncategorized" stands for the top of the workspace and not for a folder of that name, hence
  // the clash with Meeting.md.
  EXPECT_EQ(create_note(vault, "Meeting", "Uncategorized").error(),
            "note already exists: Meeting.md");
  EXPECT_EQ(text_of("Meeting.md"), before);
  EXPECT_EQ(create_note(vault, " .md", "").error(), "note name is empty");
  EXPECT_EQ(create_note(vault, "x", "_x").error(), "invalid category: _x");
  // Backslashes become slashes before the check, as the message shows, so ".." is recognised
  // behind either separator.
  EXPECT_EQ(create_note(vault, "x", "a\\..\\..").error(), "invalid category: a/../..");
  EXPECT_FALSE(fs::exists(dir.path() / "vault" / "x.md"));
}

// A folder name longer than the system allows is an error answer; it used
// to escape as an exception and end the process.
TEST_F(Create, OverlongCategoryIsAnError) {
  // Common Linux file systems allow 255 bytes for one name, so 300 bytes bring error 36.
  const auto made = create_note(vault, "x", std::string(300, 'c'));
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), "File name too long (os error 36)");
}

TEST_F(Create, ResolveOrCreate) {
  note("Projects/PLAN.md", "named");
  // The trimmed text matches a note in a subfolder regardless of case, so no second "plan" is
  // created at the top.
  auto found = resolve_or_create_note(vault, "  plan ");
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found->meta.path, "Projects/PLAN.md");
  EXPECT_TRUE(logged("vault").empty());  // finding logs nothing

  // Nothing matches, so a note is created at the top with the trimmed text as its name.
  auto made = resolve_or_create_note(vault, " idea ");
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(made->meta.path, "idea.md");
  EXPECT_EQ(resolve_or_create_note(vault, " \t").error(), "wikilink target is empty");
}

TEST_F(Create, ResolveFindsTitleBeforeName) {
  // Listed first (category "Projects"), but titled otherwise.
  note("Projects/plan.md", "---\ntitle: Something\n---\n\nby name");
  note("Zeta/Other.md", "---\ntitle: PLAN\n---\n\nby title");
  // Taking the first note that matches by either title or name would return Projects/plan.md. A
  // title match anywhere has to win over a match by file name.
  auto found = resolve_or_create_note(vault, "plan");
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found->meta.path, "Zeta/Other.md");
}

TEST_F(Create, DuplicateCountsUp) {
  const std::string text = "---\ntitle: Plan\n---\n\nbody";
  note("Projects/Plan.md", text);
  // The first free name is "Plan copy", after that the number starts at 2. The text is copied byte
  // for byte, so the duplicates still bear the title "Plan".
  auto first = duplicate_note(vault, "Projects/Plan.md");
  auto second = duplicate_note(vault, "Projects/Plan.md");
  ASSERT_TRUE(first.ok()) << first.error();
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(first->meta.path, "Projects/Plan copy.md");
  EXPECT_EQ(second->meta.path, "Projects/Plan copy 2.md");
  EXPECT_EQ(text_of("Projects/Plan copy 2.md"), text);
  EXPECT_TRUE(was_logged("vault", "duplicated Projects/Plan.md -> Projects/Plan copy 2.md"));
  EXPECT_TRUE(was_logged("history", "create note: Projects/Plan copy.md"));
  EXPECT_EQ(duplicate_note(vault, "Nope.md").error(), "No such file or directory (os error 2)");
}

class Restore : public test::VaultTest {};

TEST_F(Restore, SavesTheCopyAsTheNote) {
  note("Plan.md", "first");
  // Leaves "first" as the only backup and "second" as the current text, the state the restore
  // starts from.
  ASSERT_TRUE(save_note(vault, "Plan.md", "second").ok());
  const auto copies = files_in(backups("Plan.md"));
  ASSERT_EQ(copies.size(), 1u);
  auto result = restore_note_backup(vault, "Plan.md", copies[0].filename().string());
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_NE(text_of("Plan.md").find("first"), std::string::npos);
  EXPECT_EQ(files_in(backups("Plan.md")).size(), 2u);  // the current text was kept first
  EXPECT_EQ(logged("history").back(), "update note: Plan.md");
}

TEST_F(Restore, Errors) {
  note("Plan.md", "x");
  // Separators and ".." are refused anywhere in the name, even in "x..md", where the dots lead
  // nowhere.
  for (const char* name : {"../x.md", "a/b.md", "a\\b.md", "x..md"})
    EXPECT_EQ(restore_note_backup(vault, "Plan.md", name).error(), "invalid backup file name");
  // No backup "1.md" exists here either, yet the answer is about the note path, so the path is
  // checked before the copy is read.
  EXPECT_EQ(restore_note_backup(vault, "/Plan.md", "1.md").error(), "invalid note path: /Plan.md");
  EXPECT_EQ(restore_note_backup(vault, "Plan.md", "1.md").error(),
            "No such file or directory (os error 2)");
  EXPECT_EQ(text_of("Plan.md"), "x");
}

// The trash folder comes from the environment and not from the temporary vault, so these tests
// share it within a run. Each one trashes a different file name, because the expected paths leave
// no room for a second file of the same name.
class Trash : public test::VaultTest {
 protected:
  // GTEST_SKIP returns from this function at once and GoogleTest then leaves out the test body, so
  // nothing reaches the trash without the variable.
  void SetUp() override {
    // The trash is the user's: only under the private home of tests/isolated.sh.
    if (std::getenv("KESTRO_TEST_ROOT") == nullptr) GTEST_SKIP() << "not isolated";
    VaultTest::SetUp();
  }
  // XDG_DATA_HOME must be set, as a null result from getenv cannot be turned into a path.
  fs::path trash() const { return fs::path(std::getenv("XDG_DATA_HOME")) / "Trash"; }
};

TEST_F(Trash, MovesTheNoteAfterACopy) {
  note("Projects/Gone.md", "bye");
  ASSERT_TRUE(trash_note(vault, "Projects/Gone.md").ok());
  EXPECT_FALSE(fs::exists(ws() / "Projects/Gone.md"));
  // The trash keeps the bare file name without "Projects", and a record beside it under "info"
  // belongs to the entry, as the freedesktop trash layout has it. The backup in the workspace is
  // made in addition.
  EXPECT_EQ(test::read_text(trash() / "files/Gone.md"), "bye");
  EXPECT_TRUE(fs::exists(trash() / "info/Gone.md.trashinfo"));
  EXPECT_EQ(files_in(backups("Projects/Gone.md")).size(), 1u);
  EXPECT_EQ(logged("vault"), std::vector<std::string>{"moved to trash: Projects/Gone.md"});
  EXPECT_EQ(logged("history"), std::vector<std::string>{"delete note: Projects/Gone.md"});
}

TEST_F(Trash, LinkGoesAsTheLink) {
  note("Real.md", "real");
  fs::create_symlink(ws() / "Real.md", ws() / "Link.md");
  ASSERT_TRUE(trash_note(vault, "Link.md").ok());
  // Asks about the link itself. A plain exists would follow it to Real.md and say nothing about
  // whether the link is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(ws() / "Link.md")));
  EXPECT_EQ(text_of("Real.md"), "real");
  EXPECT_TRUE(fs::is_symlink(trash() / "files/Link.md"));
}

TEST_F(Trash, RefusesFoldersAndReportsFailures) {
  note("Projects/Keep.md", "k");
  // The link's name ends in .md but it leads to a folder, so the ending alone does not make
  // something a note file.
  fs::create_directory_symlink(ws() / "Projects", ws() / "Alias.md");
  for (const char* path : {"Projects", "Alias.md"})
    EXPECT_EQ(trash_note(vault, path).error(), std::string("not a note file: ") + path);
  EXPECT_TRUE(fs::exists(ws() / "Projects/Keep.md"));
  // The refusal comes before the backup step, so no copy is left behind.
  EXPECT_FALSE(fs::exists(ws() / ".kestro-backups"));

  auto missing = trash_note(vault, "Missing.md");
  ASSERT_FALSE(missing.ok());
  // A match at position 0 means the message starts with this text. The reason after it is not
  // pinned, only that there is one.
  EXPECT_EQ(missing.error().rfind("Error during a `trash` operation: ", 0), 0u);
  EXPECT_GT(missing.error().size(), std::string("Error during a `trash` operation: ").size());
  EXPECT_TRUE(logged("vault").empty());
}

}  // namespace
}  // namespace kestro
