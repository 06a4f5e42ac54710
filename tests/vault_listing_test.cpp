/*
 * Checks how notes are found and read: walking a workspace, looking a note up by a typed
 * reference, and reading one by path. Tests write files, links and odd entries into one workspace
 * and compare paths, metadata, error texts and warnings. The two sides treat trouble differently.
 * Listing leaves out what it cannot read and logs a warning, while reading a single note returns
 * an error. Listing also applies name rules that loading by path does not.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "logger.hpp"
#include "vault_fixture.hpp"
#include "vault.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_text;
using ::testing::ElementsAre;

class ListingTest : public test::LogTest {
 protected:

  fs::path ws() const { return workspace_dir(vault_); }
  void note(const std::string& rel, std::string_view text = "body\n") { write_text(ws() / rel, text); }

  // Keeps the order of the listing. Each call walks the workspace anew and logs its warnings
  // again, so a test that counts warnings should call it once.
  std::vector<std::string> listed_paths() const {
    std::vector<std::string> paths;
    for (const NoteMeta& meta : load_workspace_note_metas(vault_)) paths.push_back(meta.path);
    return paths;
  }

  static std::vector<LogEntry> warnings() { return logged_at("warn"); }

  TempDir dir_;
  // Built from dir_, which must stay declared above it, since members are initialised in the order
  // of declaration.
  Vault vault_{dir_.path(), "Default"};
};

TEST_F(ListingTest, ListsOnlyNoteFilesOutsideHiddenAndUnderscoreFolders) {
  // The rule on leading dots and underscores applies to folders only, so .hidden.md and _notes.md
  // are listed. A folder named x.md is walked like others. The ending must be exactly .md with
  // something before it, which rules out Plan.MD and a bare .md.
  for (const char* rel : {"Plan.md", "Projects/Road.md", ".trash/Old.md", "_attachements/x.md",
                          "notes.txt", "x.md/Inner.md", ".hidden.md", "_notes.md", "a.b.md",
                          "Plan.MD", "Plan.md.bak", "Plan.markdown", ".md", "Deep/er/_skip/N.md",
                          "Deep/er/N.md"})
    note(rel);
  // This is not plain path order: the notes at the top stand between "Projects" and "x.md", where
  // the category name "Uncategorized" would sort.
  EXPECT_THAT(listed_paths(),
              ElementsAre("Deep/er/N.md", "Projects/Road.md", ".hidden.md", "Plan.md", "_notes.md",
                          "a.b.md", "x.md/Inner.md"));
  EXPECT_TRUE(warnings().empty());
}

TEST_F(ListingTest, WalkIsDepthFirst) {
  for (const char* rel : {"a.md", "b.md", "Sub/one.md", "Sub/two.md", "Sub/Inner/three.md", "z.md"})
    note(rel);
  std::vector<NoteMeta> metas;
  // The walk itself gives no sorted order, so the checks below only ask that the three notes under
  // "Sub" stand together and that none follows later.
  walk_note_metas(vault_, ws(), metas);
  ASSERT_EQ(metas.size(), 6u);
  // Whatever order the folder listing gives, a folder's notes come as one block.
  const auto in_sub = [](const NoteMeta& m) { return m.path.starts_with("Sub/"); };
  const auto first = std::find_if(metas.begin(), metas.end(), in_sub);
  const auto past = std::find_if_not(first, metas.end(), in_sub);
  EXPECT_EQ(past - first, 3);
  EXPECT_EQ(std::find_if(past, metas.end(), in_sub), metas.end());
}

TEST_F(ListingTest, NotesCarryBodiesAndMetadata) {
  note("Projects/Road.md", "the road\n");
  const std::vector<Note> notes = load_workspace_notes(vault_);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].meta.path, "Projects/Road.md");
  EXPECT_EQ(notes[0].meta.name, "Road");
  EXPECT_EQ(notes[0].meta.category, "Projects");
  EXPECT_EQ(notes[0].meta.workspace, "Default");
  EXPECT_EQ(notes[0].body, "the road\n");
}

TEST_F(ListingTest, MetadataComesFromTheFrontMatter) {
  // The blank line after the closing dashes belongs to neither part: the body starts at "body".
  note("Projects/Road.md", "---\ntitle: The Road\ntags: [a, b]\ncreated: 2024-01-02\nupdated: 2024-03-04\n---\n\nbody\n");
  // The block cannot be parsed but is still cut off, so only "kept body" remains as the body.
  note("Broken.md", "---\ntitle: [unclosed\n---\n\nkept body\n");
  const std::vector<Note> notes = load_workspace_notes(vault_);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].meta.title, "The Road");
  EXPECT_THAT(notes[0].meta.tags, ElementsAre("a", "b"));
  EXPECT_EQ(notes[0].meta.created, "2024-01-02");
  EXPECT_EQ(notes[0].meta.updated, "2024-03-04");
  EXPECT_EQ(notes[0].body, "body\n");
  // An unreadable front matter is no error: the note lists under its name.
  EXPECT_EQ(notes[1].meta.path, "Broken.md");
  EXPECT_EQ(notes[1].meta.title, "Broken");
  EXPECT_EQ(notes[1].body, "kept body\n");
  // The title plays no part in a lookup.
  EXPECT_EQ(find_note(vault_, "The Road").error(), "no note matches 'The Road'");
}

TEST_F(ListingTest, FollowsLinksToFoldersAndNotes) {
  note("Real/N.md");
  write_text(dir_.path() / "outside/Out.md", "x");
  fs::create_directory_symlink(ws() / "Real", ws() / "LinkA");
  // A relative target is resolved from the folder that holds the link. Notes reached through a
  // link are listed under the link's name, not under "Real".
  fs::create_directory_symlink("Real", ws() / "LinkB");
  fs::create_directory_symlink(dir_.path() / "outside", ws() / "Ext");
  fs::create_symlink(ws() / "Real/N.md", ws() / "Alias.md");
  // The underscore rule looks at the name of the link, so this one is skipped although "Real"
  // itself is listed.
  fs::create_directory_symlink(ws() / "Real", ws() / "_hiddenlink");
  // A second link to the same folder is no cycle: its notes are listed again.
  EXPECT_THAT(listed_paths(),
              ElementsAre("Ext/Out.md", "LinkA/N.md", "LinkB/N.md", "Real/N.md", "Alias.md"));
}

TEST_F(ListingTest, LinkCyclesEnd) {
  note("Projects/Road.md");
  note("A/a.md");
  note("B/b.md");
  fs::create_directory_symlink(ws(), ws() / "Projects/loop");
  fs::create_directory_symlink("..", ws() / "Projects/up");
  // From A the walk enters toB and lists b.md, then stops at toA because A is already on the
  // current path. Only folders on that path end the walk; remembering every visited folder would
  // drop either A/toB/b.md or B/b.md.
  fs::create_directory_symlink(ws() / "B", ws() / "A/toB");
  fs::create_directory_symlink(ws() / "A", ws() / "B/toA");
  EXPECT_THAT(listed_paths(),
              ElementsAre("A/a.md", "A/toB/b.md", "B/b.md", "B/toA/a.md", "Projects/Road.md"));
}

TEST_F(ListingTest, UnreadableNotesAreLeftOutWithAWarning) {
  note("Good.md");
  note("Plan.md", "bad \xff\xfe bytes");
  fs::create_symlink(ws() / "gone.md", ws() / "Broken.md");
  // Opening a pipe for reading waits until someone writes to it, so the file type has to be
  // checked before the note is opened.
  ASSERT_EQ(::mkfifo((ws() / "Pipe.md").c_str(), 0644), 0);  // must not stall the walk
  EXPECT_THAT(listed_paths(), ElementsAre("Good.md"));
  std::vector<std::string> messages;
  for (const LogEntry& e : warnings()) {
    EXPECT_EQ(e.source, "vault");
    messages.push_back(e.message);
  }
  // The order of the warnings depends on how the system lists the folder, so they are sorted
  // before comparing.
  std::sort(messages.begin(), messages.end());
  EXPECT_THAT(messages, ElementsAre("unreadable note: " + (ws() / "Broken.md").string(),
                                    "unreadable note: " + (ws() / "Pipe.md").string(),
                                    "unreadable note: " + (ws() / "Plan.md").string()));
  EXPECT_EQ(read_note_text(vault_, "Pipe.md").error(), "cannot read Pipe.md: not a regular file");
}

TEST_F(ListingTest, MissingWorkspaceIsEmptyAndSilent) {
  EXPECT_TRUE(load_workspace_notes(vault_).empty());
  EXPECT_TRUE(load_workspace_note_metas(vault_).empty());
  // A missing folder counts as an empty workspace: no warning, and no other log entry either.
  EXPECT_TRUE(log_history_snapshot().empty());
}

TEST_F(ListingTest, FindNote) {
  note("Projects/Road.md");
  note("Plan.md");
  note("Solo/Unique.md");
  struct Case {
    std::string reference;
    std::string expected;  // the note path, or the error text
  };
  // A reference with a folder must match the path in its exact case, so "Projects/road" fails,
  // while a bare name ignores case. Backslashes count as slashes. The .md ending is dropped even
  // when repeated, as in "unique.md.md", but .MD is taken as part of the name.
  const std::vector<Case> cases = {
      {"Projects/Road", "Projects/Road.md"},
      {"Projects\\Road.md", "Projects/Road.md"},
      {"Projects/Road.md", "Projects/Road.md"},
      {"plan", "Plan.md"},
      {"PLAN.md", "Plan.md"},
      {"unique.md.md", "Solo/Unique.md"},
      {"road.md", "Projects/Road.md"},
      {"road.MD", "no note matches 'road.MD'"},
      {"Projects/road", "no note matches 'Projects/road'"},
      {"", "no note matches ''"},
  };
  for (const Case& c : cases) {
    auto found = find_note(vault_, c.reference);
    EXPECT_EQ(found.ok() ? *found : found.error(), c.expected) << c.reference;
  }
  // A second note of this name makes the bare lower-case "road" ambiguous, and the error names
  // both candidates so the user can pick one.
  note("Road.md");
  auto ambiguous = find_note(vault_, "road");
  ASSERT_FALSE(ambiguous.ok());
  EXPECT_EQ(ambiguous.error(), "'road' is ambiguous: Projects/Road.md, Road.md");
  // An exact path match wins over an ambiguous name.
  EXPECT_EQ(*find_note(vault_, "Road"), "Road.md");
  EXPECT_EQ(*find_note(vault_, "Road.md"), "Road.md");
}

TEST_F(ListingTest, ReadNoteText) {
  note("Plan.md", "---\ntitle: T\n---\n\nbody");
  note("Folder/x.md");
  // Returns the raw text with its front matter, where load_note gives only the body.
  EXPECT_EQ(*read_note_text(vault_, "Plan.md"), "---\ntitle: T\n---\n\nbody");
  EXPECT_EQ(read_note_text(vault_, "../x.md").error(), "invalid note path: ../x.md");
  EXPECT_EQ(read_note_text(vault_, "Missing.md").error(),
            "cannot read Missing.md: No such file or directory (os error 2)");
  EXPECT_EQ(read_note_text(vault_, "Folder").error(),
            "cannot read Folder: Is a directory (os error 21)");
  // The byte 0xC3 opens a two-byte UTF-8 sequence, and "(" cannot continue it.
  note("Bad.md", "\xc3(");
  EXPECT_EQ(read_note_text(vault_, "Bad.md").error(),
            "cannot read Bad.md: stream did not contain valid UTF-8");
}

TEST_F(ListingTest, LoadNoteReadsAnyFileBelowTheWorkspace) {
  note("_archive/Old.md", "old body");
  note(".hidden/Notes.txt", "text");
  // Loading by path ignores the rules of the listing: underscore and hidden folders work, and so
  // does a .txt file. The backslash is turned into a slash in the returned path.
  auto old = load_note(vault_, "_archive\\Old.md");
  ASSERT_TRUE(old.ok()) << old.error();
  EXPECT_EQ(old->meta.path, "_archive/Old.md");
  EXPECT_EQ(old->meta.category, "_archive");
  EXPECT_EQ(old->body, "old body");
  auto txt = load_note(vault_, ".hidden/Notes.txt");
  ASSERT_TRUE(txt.ok()) << txt.error();
  EXPECT_EQ(txt->meta.name, "Notes");
  // An absolute path is refused as a path and gives no read error, so the answer does not tell
  // whether the file exists.
  EXPECT_EQ(load_note(vault_, "/etc/passwd").error(), "invalid note path: /etc/passwd");
  EXPECT_EQ(load_note(vault_, "Nope.md").error(),
            "cannot read Nope.md: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kestro
