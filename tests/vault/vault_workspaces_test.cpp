/*
 * Exercises the workspace functions on real folders in a temporary directory: listing, creating,
 * renaming, describing, trashing, loading notes across workspaces and measuring size. A test
 * builds a tree below "Workspaces", calls a function with the root, and then compares the returned
 * value or error text with what is on disk. Many also check the "vault" and "history" messages.
 * Those are compared as whole lists, so an extra or missing log entry fails the test as surely as
 * a wrong text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "config/logger.hpp"
#include "vault/vault.hpp"
#include "vault_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;
using test::write_text;
using ::testing::ElementsAre;

// GoogleTest builds a new fixture object for each test, so each one gets its own root. The fixture
// creates no workspace itself; a test that needs "Default" has to make it.
class WorkspacesTest : public test::LogTest {
 protected:
  // Only joins the path and creates nothing, so it can also name a folder that is expected not to
  // exist.
  fs::path ws(const std::string& name) const { return root() / "Workspaces" / name; }
  const fs::path& root() const { return dir_.path(); }
  void workspace(const std::string& name) { fs::create_directories(ws(name)); }

  // Keeps the order of list_workspaces and does not sort, because the order is part of what is
  // tested.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const WorkspaceInfo& info : list_workspaces(root())) out.push_back(info.name);
    return out;
  }

  TempDir dir_;
};

TEST_F(WorkspacesTest, ListsFoldersDefaultFirstThenByBytes) {
  // "Default" leads although "A" has the smaller first byte. The rest follow byte values: '.'
  // (0x2E), 'A' (0x41), '_' (0x5F), then lower case. "default" gets no special place. Having both
  // "A" and "a" needs a file system that tells case apart.
  for (const char* name : {"b", "Default", "A", "a", ".hidden", "_under", "default"})
    workspace(name);
  write_text(root() / "Workspaces" / "file.md", "not a workspace");
  // A link to a folder counts as a workspace under the link's own name, while the plain file above
  // is left out.
  fs::create_directory_symlink(ws("b"), ws("linked"));
  EXPECT_THAT(names(),
              ElementsAre("Default", ".hidden", "A", "_under", "a", "b", "default", "linked"));
  EXPECT_TRUE(list_workspaces(root() / "missing").empty());
}

TEST_F(WorkspacesTest, CountsNotesAsTheListingFindsThem) {
  workspace("Default");
  // Plan.md and Projects/Road.md make the expected count of 2. The other three files fall out
  // through the leading underscore, the leading dot and the .txt ending.
  write_text(ws("Work") / "Plan.md", "plan\n");
  write_text(ws("Work") / "Projects" / "Road.md", "road\n");
  write_text(ws("Work") / "_attachements" / "x.md", "not counted\n");
  write_text(ws("Work") / ".kestro-backups" / "Plan.md" / "1.md", "not counted\n");
  write_text(ws("Work") / "notes.txt", "not counted\n");
  const auto list = list_workspaces(root());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (WorkspaceInfo{"Default", 0, ""}));
  EXPECT_EQ(list[1], (WorkspaceInfo{"Work", 2, ""}));
}

TEST_F(WorkspacesTest, ReadsDescriptionOnlyFromAStringValue) {
  // Whatever is not an object with a string under "description" gives an empty description. The
  // workspace still has to appear in the list, so a damaged file must not hide it.
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"({"description": "Work notes", "other": 1})", "Work notes"},
      {"[\"description\"]", ""},
      {"{}", ""},
      {R"({"description": 5})", ""},
      {R"({"description": "x"} trailing)", ""},
      {"{broken", ""},
  };
  // The names w0 to w5 sort in the order of the table, which is what lets list[i] be compared with
  // cases[i] below. With more than ten cases this breaks, since "w10" sorts before "w2".
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string name = "w" + std::to_string(i);
    write_text(ws(name) / ".workspace.json", cases[i].first);
  }
  const auto list = list_workspaces(root());
  ASSERT_EQ(list.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(list[i].description, cases[i].second) << cases[i].first;
}

TEST_F(WorkspacesTest, CreatesASanitizedWorkspaceWithAttachments) {
  // The outer blanks and the ".md" ending go and the slash becomes a dash, which leaves
  // "Work-Notes" as one folder name.
  auto created = create_workspace(root(), "  Work/Notes.md  ");
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_EQ(*created, (WorkspaceInfo{"Work-Notes", 0, ""}));
  EXPECT_TRUE(fs::is_directory(ws("Work-Notes") / "_attachements"));
  EXPECT_THAT(logged("vault"), ElementsAre("created workspace Work-Notes"));
  EXPECT_THAT(logged("history"), ElementsAre("create workspace: Work-Notes"));
}

TEST_F(WorkspacesTest, CreateRefusals) {
  workspace("Work");
  // The name is cleaned before it is checked, so " Work.md " collides with "Work" and ".md" counts
  // as empty. "." and ".." survive the cleaning and are reported as existing. The name with a NUL
  // needs its explicit length of 3, or the string would end after "a".
  const std::vector<std::pair<std::string, std::string>> cases{
      {"   ", "workspace name is empty"},
      {".md", "workspace name is empty"},
      {"Work", "workspace already exists: Work"},
      {" Work.md ", "workspace already exists: Work"},
      {"..", "workspace already exists: .."},
      {".", "workspace already exists: ."},
      {std::string("a\0b", 3), "invalid workspace name: " + std::string("a\0b", 3)},
  };
  for (const auto& [name, message] : cases) {
    auto created = create_workspace(root(), name);
    ASSERT_FALSE(created.ok()) << name;
    EXPECT_EQ(created.error(), message);
  }
  // A name cut at its NUL byte would have left a folder "a" behind.
  EXPECT_FALSE(fs::exists(ws("a")));
  EXPECT_TRUE(logged("history").empty());
}

TEST_F(WorkspacesTest, RenameMovesTheFolderWithItsContent) {
  write_text(ws("Old") / "Plan.md", "plan\n");
  // The new name is cleaned as on creation: blanks trimmed, colon turned into a dash.
  ASSERT_TRUE(rename_workspace(root(), "Old", " New:Name ").ok());
  EXPECT_FALSE(fs::exists(ws("Old")));
  EXPECT_EQ(read_text(ws("New-Name") / "Plan.md"), "plan\n");
  EXPECT_THAT(logged("vault"), ElementsAre("renamed workspace Old -> New-Name"));
  EXPECT_THAT(logged("history"), ElementsAre("rename workspace: Old -> New-Name"));
}

TEST_F(WorkspacesTest, RenameToTheSameNameSucceedsAndLogs) {
  write_text(ws("Work") / "Plan.md", "plan\n");
  // "Work.md" cleans to "Work", the source itself. The test for a taken name must let this case
  // pass, and the rename is still logged.
  ASSERT_TRUE(rename_workspace(root(), "Work", "Work.md").ok());
  EXPECT_EQ(read_text(ws("Work") / "Plan.md"), "plan\n");
  EXPECT_THAT(logged("history"), ElementsAre("rename workspace: Work -> Work"));
}

TEST_F(WorkspacesTest, RenameRefusalsTouchNothing) {
  write_text(ws("Work") / "Plan.md", "plan\n");
  workspace("Empty");
  // Each row holds the source, the new name and the error. Unlike the new name, the source is not
  // cleaned: "../Workspaces/Work" leads to a real folder and is still refused, with the text
  // echoed as given.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases{
      {"Work", "  ", "new workspace name is empty"},
      {"Work", "Empty", "workspace already exists: Empty"},
      {"Missing", "Other", "workspace not found: Missing"},
      {"", "Other", "workspace not found: "},
      {".", "Other", "workspace not found: ."},
      {"..", "Other", "workspace not found: .."},
      {"../Workspaces/Work", "Other", "workspace not found: ../Workspaces/Work"},
      {"Work", "..", "workspace already exists: .."},
  };
  for (const auto& [from, to, message] : cases) {
    auto renamed = rename_workspace(root(), from, to);
    ASSERT_FALSE(renamed.ok()) << from << " -> " << to;
    EXPECT_EQ(renamed.error(), message);
  }
  EXPECT_EQ(read_text(ws("Work") / "Plan.md"), "plan\n");
  EXPECT_TRUE(fs::is_empty(ws("Empty")));
  EXPECT_FALSE(fs::exists(ws("Other")));
  EXPECT_TRUE(logged("history").empty());
}

TEST_F(WorkspacesTest, TrashRefusals) {
  workspace("Default");
  // "Default" is both active and the only workspace, and the answer names the active one, so that
  // check comes first. "Other" does not exist, yet the answer is about the last workspace, so the
  // count is checked before existence.
  const Vault only{root(), "Default"};
  EXPECT_EQ(trash_workspace(only, "Default").error(),
            "cannot delete the active workspace; switch away first");
  EXPECT_EQ(trash_workspace(only, "Other").error(), "cannot delete the only remaining workspace");

  // This write also creates a second workspace, without which the "only remaining" answer would
  // hide the errors tested next.
  write_text(ws("Full") / "Sub" / "Plan.md", "plan\n");
  for (const char* name : {"Missing", "", ".", "..", "../Workspaces/Full"})
    EXPECT_EQ(trash_workspace(only, name).error(), std::string("workspace not found: ") + name);
  const std::string full = trash_workspace(only, "Full").error();
  EXPECT_EQ(
      full,
      "Cannot delete a workspace that contains notes. Please delete or move all notes first.");
  EXPECT_EQ(full.size(), 85u);
  EXPECT_TRUE(fs::exists(ws("Full") / "Sub" / "Plan.md"));
  EXPECT_TRUE(logged("history").empty());
}

TEST_F(WorkspacesTest, TrashesAnInactiveWorkspaceWithoutNotes) {
  workspace("Default");
  // Attachments and backups do not count as notes, even though the backup ends in .md, so this
  // folder may go although it holds files.
  write_text(ws("Old") / "_attachements" / "pic.png", "png");
  write_text(ws("Old") / ".kestro-backups" / "Plan.md" / "20250101-000000000.md", "old\n");
  ASSERT_TRUE(trash_workspace(Vault{root(), "Default"}, "Old").ok());
  EXPECT_FALSE(fs::exists(ws("Old")));
  EXPECT_THAT(logged("vault"), ElementsAre("moved workspace to trash: Old"));
  EXPECT_THAT(logged("history"), ElementsAre("delete workspace: Old"));
}

TEST_F(WorkspacesTest, DescriptionIsWrittenAsExactlyOneKey) {
  // The "extra" key is gone from the text expected below: the file is written anew, not merged.
  write_text(ws("Work") / ".workspace.json", R"({"description": "old", "extra": true})");
  ASSERT_TRUE(set_workspace_description(root(), "Work", "first").ok());
  ASSERT_TRUE(set_workspace_description(root(), "Work", "Tab\t\"quoted\" \xC3\xA9").ok());
  // The tab and the quotes are escaped, while the two UTF-8 bytes of the accented letter stay raw.
  // The text is indented by two spaces and ends without a newline.
  EXPECT_EQ(read_text(ws("Work") / ".workspace.json"),
            "{\n  \"description\": \"Tab\\t\\\"quoted\\\" \xC3\xA9\"\n}");
  EXPECT_EQ(list_workspaces(root())[0].description, "Tab\t\"quoted\" \xC3\xA9");
  // Clearing the description keeps the key with an empty string instead of removing it.
  ASSERT_TRUE(set_workspace_description(root(), "Work", "").ok());
  EXPECT_EQ(read_text(ws("Work") / ".workspace.json"), "{\n  \"description\": \"\"\n}");
  for (const char* name : {"Missing", "", "..", "../Workspaces/Work"})
    EXPECT_EQ(set_workspace_description(root(), name, "x").error(), "workspace does not exist");
  EXPECT_TRUE(logged("vault").empty());
}

TEST_F(WorkspacesTest, LoadsAllNotesWorkspaceByWorkspace) {
  write_text(ws("Work") / "B.md", "b\n");
  write_text(ws("Work") / "A.md", "a\n");
  write_text(ws("Default") / "Z.md", "z\n");
  write_text(ws("Default") / "Cat" / "Y.md", "y\n");
  std::vector<std::string> seen;
  // The files were written in another order than expected here, so the result shows the sorting:
  // "Default" before "Work", and inside "Default" the note in "Cat" before the one at the top.
  for (const Note& note : load_all_notes(root()))
    seen.push_back(note.meta.workspace + ":" + note.meta.path);
  EXPECT_THAT(seen, ElementsAre("Default:Cat/Y.md", "Default:Z.md", "Work:A.md", "Work:B.md"));
  EXPECT_TRUE(load_all_notes(root() / "missing").empty());
}

TEST_F(WorkspacesTest, DirSizeEndsOnLinkCycles) {
  const fs::path top = root() / "tree";
  write_text(top / "a.txt", "12345");
  write_text(top / "sub" / "b.txt", "123");
  // One link leads back to the top and the other to "sub" a second time. The sum stays 5 + 3 = 8,
  // so neither link adds the files behind it again.
  fs::create_directory_symlink(top, top / "sub" / "loop");
  fs::create_directory_symlink(top / "sub", top / "again");
  EXPECT_EQ(dir_size(top), 8u);
  write_text(root() / "file.txt", "1234567890");
  fs::create_symlink(root() / "file.txt", top / "file-link");
  // A link to a file counts with the length of its target path, not with the 10 bytes of the file
  // it points to.
  EXPECT_EQ(dir_size(top), 8u + (root() / "file.txt").string().size());
  fs::create_directories(root() / "empty");
  EXPECT_EQ(dir_size(root() / "empty"), 0u);
  EXPECT_EQ(dir_size(root() / "missing"), 0u);
}

TEST_F(WorkspacesTest, JsonFormsCarryTheSameKeys) {
  const WorkspaceInfo info{"Work", 3, "notes"};
  // The two forms differ in key order: the direct text puts name first, the value form sorts the
  // keys. Both are compared as text, so a changed order fails here.
  EXPECT_EQ(workspace_info_to_json(info), R"({"name":"Work","noteCount":3,"description":"notes"})");
  EXPECT_EQ(json_compact(workspace_info_to_value(info)),
            R"({"description":"notes","name":"Work","noteCount":3})");
}

TEST(WorkspaceName, AcceptsOnlyOneFolderName) {
  // Three dots are an ordinary folder name; only "." and ".." are special. Names with a leading
  // dot or underscore pass as well.
  for (std::string_view ok : {"Default", "...", ".hidden", "a b", "_x"})
    EXPECT_TRUE(validate_workspace_name(ok).ok()) << ok;
  for (std::string_view bad : {"", ".", "..", "a/b", "/abs", "../x"})
    EXPECT_EQ(validate_workspace_name(bad).error(), "invalid workspace name: " + std::string(bad));
  // Without the explicit length the view would end at the NUL and hold the valid name "a".
  EXPECT_FALSE(validate_workspace_name(std::string_view("a\0b", 3)).ok());
}

}  // namespace
}  // namespace kestro
