// The desktop's vault watcher on real inotify: which outside changes reach
// the page as `file-changed-on-disk`, with which payload, and which do not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "desktop_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::write_text;

// Runs the app with the default watcher starter, so events come from real file changes. A test
// calls start_watching() first, changes the disk, then calls changes() to learn what was reported.
class DesktopWatcher : public test::DesktopFixture {
 protected:
  void start_watching() {
    // The clock reads now_ms_ on each call, so the app's time moves with the fixture and not with
    // the sleeps in these tests.
    app_ = std::make_unique<DesktopApp>(
        host_, prepare_desktop(), default_vault_watcher_starter(),
        [this] { return MonotonicInstant(std::chrono::milliseconds(now_ms_.load())); });
    setup_app(*app_);
    host_.clear_events();
  }

  // Events are compared as whole texts, so the order of the members counts: absPath, relPath,
  // workspace.
  std::string payload(const fs::path& file, const std::string& rel, const std::string& ws) {
    return Json{{"absPath", file.string()}, {"relPath", rel}, {"workspace", ws}}.dump();
  }

  // The payloads sent before a sentinel note's own event (repeats of one
  // change merged, the sentinel's own events left out).
  std::vector<std::string> changes() {
    // A fresh name each time: the events of the one before may still come.
    const std::string name = "zz-sentinel-" + std::to_string(++sentinels_) + ".md";
    const fs::path sentinel = workspace("Default") / name;
    write_text(sentinel, "x");
    // The sentinel is written after the change under test, so its event marks the end: this relies
    // on events reaching the host in the order of the changes.
    const std::string mark = payload(sentinel, name, "Default");
    std::vector<std::string> before;
    // Waits up to 1000 rounds of 5 ms, about five seconds; if the mark does not come, the result
    // is an empty list.
    for (int i = 0; i < 1000; ++i) {
      const auto events = host_.events_named("file-changed-on-disk");
      const auto found = std::find_if(events.begin(), events.end(),
                                      [&](const auto& e) { return e.payload == mark; });
      if (found != events.end()) {
        for (auto it = events.begin(); it != found; ++it) {
          if (it->payload.find("zz-sentinel") != std::string::npos) continue;
          // Only neighbours are merged: A, A, B, A comes back as A, B, A.
          if (before.empty() || before.back() != it->payload) before.push_back(it->payload);
        }
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
    // Cleared before the removal, whose events may therefore turn up in the next call; the name
    // check above skips them there.
    host_.clear_events();
    fs::remove(sentinel);
    return before;
  }

  int sentinels_ = 0;
};

TEST_F(DesktopWatcher, OutsideChangesAndWhatStaysSilent) {
  start_watching();
  const fs::path ws = workspace("Default");
  const fs::path plan = ws / "Ideas/Plan.md";
  write_text(plan, "# Plan\n");
  fs::create_directories(vault_ / "Workspaces/Other");
  // Waits until the events of these preparations have come and throws them away, so the first case
  // starts with none.
  changes();

  // Built outside the workspace, so that the later rename brings in folder and note in one step,
  // with no write to Inner.md taking place there.
  const fs::path prepared = tmp_.path() / "Prepared";
  write_text(prepared / "Inner.md", "in");
  const struct {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> expected;
  } cases[] = {
      {"an outside edit",
       [&] { write_text(plan, "edited"); },
       {payload(plan, "Ideas/Plan.md", "Default")}},
      {"another workspace",
       [&] { write_text(vault_ / "Workspaces/Other/x.md", "x"); },
       {payload(vault_ / "Workspaces/Other/x.md", "", "")}},
      {"a workspace named _Archive",
       [&] { write_text(vault_ / "Workspaces/_Archive/Old.md", "x"); },
       {payload(vault_ / "Workspaces/_Archive/Old.md", "", "")}},
      {"a name that is not UTF-8",
       [&] { write_text(ws / "bad\xff.md", "x"); },
       {Json{{"absPath", ws.string() + "/bad\uFFFD.md"},
             {"relPath", "bad\uFFFD.md"},
             {"workspace", "Default"}}
            .dump()}},
      {"not notes",
       [&] {
         // The ending is matched by case, so Plan.MD is no note, and a folder is none even when
         // its name ends in .md.
         write_text(ws / "Plan.MD", "x");
         write_text(ws / "image.png", "x");
         write_text(ws / ".workspace.json", "{}");
         fs::create_directories(ws / "Folder.md");
       },
       {}},
      {"permissions and times",
       [&] {
         ::chmod(plan.c_str(), 0600);
         ::utime(plan.c_str(), nullptr);
       },
       {}},
      {"a backup", [&] { write_text(vault_ / ".kestro-backups/Ideas/Plan.md/1.md", "old"); }, {}},
      {"a folder arriving with a note inside",
       [&] { fs::rename(prepared, ws / "Prepared"); },
       {payload(ws / "Prepared/Inner.md", "Prepared/Inner.md", "Default")}},
      {"a moved folder, still watched",
       [&] {
         // The inner changes() uses up the events of the rename itself. What remains is the later
         // write, which must carry the new path Moved/Inner.md, so the watch has to follow the
         // folder.
         fs::rename(ws / "Prepared", ws / "Moved");
         changes();
         write_text(ws / "Moved/Inner.md", "again");
       },
       {payload(ws / "Moved/Inner.md", "Moved/Inner.md", "Default")}},
  };
  // The cases share one app and one vault and depend on their order: the last one moves the folder
  // that the case before it brought in.
  for (const auto& c : cases) {
    c.act();
    EXPECT_EQ(changes(), c.expected) << c.what;
  }
}

TEST_F(DesktopWatcher, OwnWritesAreSilentForThreeSeconds) {
  start_watching();
  const fs::path note = workspace("Default") / "Mine.md";
  {
    // As a note command does: the write and its mark under `active_vault`.
    auto vault = app_->state.active_vault.lock();
    write_text(note, "mine");
    mark_self_write(app_->state, note);
  }
  EXPECT_EQ(changes(), std::vector<std::string>{});
  // The three seconds run from the mark: at 2999 ms a write is still silent, at 3000 ms it is
  // reported. The write in between carries no mark and does not start the time anew.
  advance_ms(2999);
  write_text(note, "still mine");
  EXPECT_EQ(changes(), std::vector<std::string>{});
  advance_ms(1);
  write_text(note, "someone else");
  EXPECT_EQ(changes(), std::vector<std::string>{payload(note, "Mine.md", "Default")});
}

// The note list made at set-up, while the page loads, is the page's first
// note_list only while it still lists what is there: after an outside
// change, a note command or a switch of workspace the list is made afresh.
TEST_F(DesktopWatcher, TheFirstNoteListListsWhatIsThereWhateverCameAfterSetUp) {
  write_text(workspace("Default") / "Old.md", "# Old\n");
  write_text(workspace("Work") / "Elsewhere.md", "x");
  const fs::path outside = workspace("Default") / "Outside.md";
  const struct {
    const char* what;
    std::function<void()> act;
    const char* listed;
  } cases[] = {
      {"nothing", [] {}, "Default"},
      {"an outside note",
       [&] {
         write_text(outside, "---\ntitle: From outside\n---\n");
         for (int i = 0; i < 1000 && host_.events_named("file-changed-on-disk").empty(); ++i)
           std::this_thread::sleep_for(5ms);
       },
       "Default"},
      {"a note created", [&] { ok("note_create", R"({"name": "Made", "category": ""})"); },
       "Default"},
      {"another workspace", [&] { ok("workspace_switch", R"({"name": "Work"})"); }, "Work"},
  };
  for (const auto& c : cases) {
    start_watching();
    // Queued after the list made at set-up: that list is there by now.
    ok("settings_get");
    c.act();
    Json listed = Json::array();
    for (const auto& meta : load_workspace_note_metas(Vault{vault_, c.listed}))
      listed.push_back(note_meta_to_record(meta));
    EXPECT_EQ(ok("note_list"), json_compact(listed)) << c.what;
    // The list made at set-up can serve the first call at most, so the second has to come to the
    // same text without it.
    EXPECT_EQ(ok("note_list"), json_compact(listed)) << c.what << ", asked again";
    // The app goes before the files do, so that no running watcher sees the cleaning up. The next
    // case then starts without the notes this one added.
    app_.reset();
    fs::remove(outside);
    fs::remove(workspace("Default") / "Made.md");
    write_profile("Default");
  }
}

TEST_F(DesktopWatcher, MissingRootIsLoggedOnceAndNeverRetried) {
  start_watching();
  const fs::path missing = tmp_.path() / "not-yet";
  EXPECT_EQ(start_vault_watcher(*app_, missing), nullptr);
  std::size_t logged_count = 0;
  for (const auto& e : log_history_snapshot()) {
    if (e.level == "error" && e.source == "watcher" &&
        e.message == "failed to watch path " + missing.string() +
                         ": No such file or directory (os error 2)") {
      ++logged_count;
    }
  }
  EXPECT_EQ(logged_count, 1u);
  fs::create_directories(missing);
  write_text(missing / "a.md", "x");
  // No event is due, so there is none to wait for; a retry gets 100 ms to show itself.
  std::this_thread::sleep_for(100ms);
  for (const auto& e : host_.events_named("file-changed-on-disk")) {
    EXPECT_EQ(e.payload.find("not-yet"), std::string::npos) << e.payload;
  }
}

}  // namespace
}  // namespace kestro
