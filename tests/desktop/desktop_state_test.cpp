// The desktop state's rules: self-write marks on the injected clock and
// index upkeep by workspace and path.
#include <gtest/gtest.h>

#include "desktop_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::DesktopFixture;

// Looks directly into the application's state after commands have run, at the marks for files it
// wrote itself and at the search index. Commands that write notes mark the paths they touch and
// update the index; `recent` and `indexed` read these back. Time comes from an injected clock that
// moves when `advance_ms` is called, so the age of a mark can be tested to the millisecond. The
// index covers several workspaces, which is why entries are told apart by workspace and path
// together.
class DesktopState : public DesktopFixture {
 protected:
  bool recent(const fs::path& file) { return is_recent_self_write(app_->state, file); }
  // Keeps duplicates, so that callers can count entries and catch a note indexed twice.
  std::vector<std::string> indexed(const std::string& ws) {
    std::vector<std::string> out;
    for (const auto& e : *app_->state.search_index.lock()) {
      if (e.note.workspace() == ws) out.emplace_back(e.note.path());
    }
    return out;
  }
};

TEST_F(DesktopState, SelfWriteMarksLastThreeSecondsAndCompareByComponents) {
  start();
  const fs::path file = workspace("Default") / "a.md";
  mark_self_write(app_->state, file);
  // Paths are compared piece by piece without resolving `.` and `..`, so this spelling is a
  // different path. The doubled slash in the next check disappears when the path is split, so that
  // one matches.
  EXPECT_FALSE(recent(workspace("Default") / "." / ".." / "Default" / "a.md"));
  EXPECT_TRUE(recent(vault_ / "Workspaces//Default/a.md"));
  advance_ms(2999);
  EXPECT_TRUE(recent(file));
  mark_self_write(app_->state, file);  // a second mark keeps one entry, later
  // Now 5998 ms after the first mark but 2999 ms after the second, so the file is recent just
  // because marking again restarted its time.
  advance_ms(2999);
  EXPECT_TRUE(recent(file));
  EXPECT_EQ(app_->state.recent_writes.lock()->size(), 1u);
  // Reaches exactly 3000 ms, which already counts as too old.
  advance_ms(1);
  EXPECT_FALSE(recent(file));
  EXPECT_TRUE(app_->state.recent_writes.lock()->empty());  // pruned
}

TEST_F(DesktopState, SaveThatRenamesMarksBothPathsAndKeepsOneEntry) {
  write_note("Default", "Plan.md", "Plan", "", "2024-01-01", "body\n");
  write_note("Default", "Other.md", "Other", "", "2024-01-01", "See [[Plan]].\n");
  // The same relative path in another workspace keeps its own entry.
  write_note("Work", "Plan.md", "Plan", "", "2024-01-01", "work body\n");
  start();
  // The new title no longer fits the file name, so this save also renames `Plan.md` to
  // `Roadmap.md` and rewrites the link in `Other.md`.
  const std::string meta = ok("note_save", R"({"path": "Plan.md",
      "content": "---\ntitle: Roadmap\n---\nbody\n"})");
  EXPECT_TRUE(meta.starts_with(R"({"path":"Roadmap.md","name":"Roadmap")")) << meta;
  EXPECT_TRUE(recent(workspace("Default") / "Plan.md"));
  EXPECT_TRUE(recent(workspace("Default") / "Roadmap.md"));
  EXPECT_TRUE(recent(workspace("Default") / "Other.md"));  // re-linked
  const auto paths = indexed("Default");
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "Roadmap.md"), 1);
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "Plan.md"), 0);
  EXPECT_EQ(indexed("Work"), std::vector<std::string>{"Plan.md"});
  // `Other.md` did not contain this word before the rename, so its new text has been indexed as
  // well.
  EXPECT_NE(ok("search_query", R"({"q": "roadmap"})").find(R"("path":"Other.md")"),
            std::string::npos);
}

TEST_F(DesktopState, NoteWritesKeepTheIndexInStep) {
  write_note("Default", "A.md", "A", "", "2024-01-01", "alpha\n");
  start();
  // "Uncategorized" means the workspace's top folder, not a folder of that name.
  ok("note_create", R"({"name": "Fresh", "category": "Uncategorized"})");
  EXPECT_TRUE(fs::exists(workspace("Default") / "Fresh.md"));
  EXPECT_TRUE(recent(workspace("Default") / "Fresh.md"));
  // Name and category change in one call, so the file moves to `Ideas/B.md`, and both the old and
  // the new path are marked.
  ok("note_rename", R"({"path": "A.md", "newName": "B", "newCategory": "Ideas"})");
  EXPECT_TRUE(recent(workspace("Default") / "A.md"));
  EXPECT_TRUE(recent(workspace("Default") / "Ideas" / "B.md"));
  ok("note_duplicate", R"({"path": "Ideas/B.md"})");
  ok("note_resolve_or_create", R"({"title": "fresh"})");  // exists: nothing written
  auto paths = indexed("Default");
  std::sort(paths.begin(), paths.end());
  for (const char* p : {"Fresh.md", "Ideas/B.md", "Ideas/B copy.md"}) {
    EXPECT_EQ(std::count(paths.begin(), paths.end(), p), 1) << p;
  }
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "A.md"), 0);
  EXPECT_EQ(fails("note_save", R"({"path": "Nope.md", "content": "x"})"),
            "note not found: Nope.md");
  // The mark is set before the save finds that the note is missing, and the failure does not take
  // it back.
  EXPECT_TRUE(recent(workspace("Default") / "Nope.md"));  // lapses by age
  EXPECT_EQ(fails("note_create", R"({"name": "Fresh", "category": ""})"),
            "note already exists: Fresh.md");
}

TEST_F(DesktopState, RestoreLogsOnlyAfterItSucceeded) {
  write_note("Default", "A.md", "A", "", "2024-01-01", "one\n");
  start();
  // Saving over "one" keeps the earlier text as a backup, the single one expected below.
  ok("note_save", R"({"path": "A.md", "content": "---\ntitle: A\n---\ntwo\n"})");
  const Json backups = Json::parse(ok("note_backups", R"({"path": "A.md"})"));
  ASSERT_EQ(backups.size(), 1u);
  const std::string file_name = backups[0]["fileName"];
  // A name that leads out of the backups is refused, and the log must not claim a restore that did
  // not happen.
  EXPECT_FALSE(call("note_restore_backup", R"({"path": "A.md", "fileName": "../x"})").ok);
  EXPECT_FALSE(logged("info", "history", "restore note: A.md <- ../x"));
  ok("note_restore_backup", Json{{"path", "A.md"}, {"fileName", file_name}}.dump());
  EXPECT_TRUE(logged("info", "history", "restore note: A.md <- " + file_name));
  EXPECT_NE(test::read_text(workspace("Default") / "A.md").find("one"), std::string::npos);
}

}  // namespace
}  // namespace kestro
