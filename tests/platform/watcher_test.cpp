// The inotify watcher on a real temporary vault: kinds, ignored folders,
// folders that appear and move, start-up failures and being dropped.
#include "platform/watcher.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "test_support.hpp"

namespace kestro::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Seen {
  fs::path path;
  WatchKind kind;
  bool operator==(const Seen&) const = default;
};

// Lets a failed comparison print the kind and path of each event.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << watch_kind_name(seen.kind) << " " << seen.path;
}

// Collects the watcher's events; every check ends with a sentinel write whose
// event proves that everything before it has been delivered.
class Recorder {
 public:
  // Both callbacks capture this recorder and take its lock because they run on the watcher's
  // thread, so the recorder has to outlive the watcher.
  WatchCallbacks callbacks() {
    return {[this](const fs::path& path, WatchKind kind) {
              std::lock_guard lock(mutex_);
              events_.push_back({path, kind});
              changed_.notify_all();
            },
            [this](const std::string& message) {
              std::lock_guard lock(mutex_);
              warnings_.push_back(message);
            }};
  }

  // Writes `sentinel` and answers every event before its creation, leaving
  // out the events of earlier sentinels (their writes and removals).
  std::vector<Seen> until_sentinel(const fs::path& sentinel) {
    test::write_text(sentinel, "x");
    std::unique_lock lock(mutex_);
    const Seen mark{sentinel, WatchKind::create};
    // The predicate is checked before the first wait, so a sentinel event that came in early is
    // not missed. After ten seconds the test is marked as failed, and whatever was collected is
    // still returned.
    const bool arrived = changed_.wait_for(lock, 10s, [&] {
      return std::find(events_.begin(), events_.end(), mark) != events_.end();
    });
    EXPECT_TRUE(arrived) << "no event for " << sentinel;
    std::vector<Seen> before;
    for (const auto& event : events_) {
      if (event == mark) break;
      // The previous sentinel's removal is reported only after its call has returned, so it turns
      // up here and is dropped by file name. Tests must not use that name for their own files.
      if (event.path.filename() != sentinel.filename()) before.push_back(event);
    }
    events_.clear();
    lock.unlock();
    fs::remove(sentinel);
    // Truncating and writing are two writes; the kernel merges them into one
    // event only while the first is still unread.
    before.erase(std::unique(before.begin(), before.end()), before.end());
    return before;
  }

  std::vector<std::string> warnings() {
    std::lock_guard lock(mutex_);
    return warnings_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Seen> events_;
  std::vector<std::string> warnings_;
};

class WatcherTest : public ::testing::Test {
 protected:
  // The whole tree is built before the watcher starts, so none of it shows up as events. It holds
  // ignored folders as well, which the tests write into later.
  void SetUp() override {
    root_ = dir_.path() / "vault";
    fs::create_directories(root_ / "Workspaces/Default/Ideas");
    fs::create_directories(root_ / "Workspaces/Default/_attachements");
    fs::create_directories(root_ / "Workspaces/_Archive");
    fs::create_directories(root_ / ".kestro-backups/Ideas/Plan.md");
    fs::create_directories(root_ / "_plugins/hello");
    test::write_text(note("Ideas/Plan.md"), "# Plan\n");
    auto started = FolderWatcher::start(root_, recorder_.callbacks());
    ASSERT_TRUE(started) << started.error();
    watcher_ = std::move(*started);
  }

  fs::path note(std::string_view rel) const { return root_ / "Workspaces/Default" / rel; }
  // The watch set changes on the watcher's thread, so the count is polled up to 500 times, 5 ms
  // apart, about 2.5 seconds.
  bool folder_count_becomes(std::size_t count) {
    for (int i = 0; i < 500; ++i) {
      if (watcher_->watched_folder_count() == count) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  std::vector<Seen> settle() { return recorder_.until_sentinel(root_ / "sentinel.md"); }

  // Members are destroyed in reverse order: the watcher goes first, while the recorder its
  // callbacks use and the folder it watches still exist.
  test::TempDir dir_;
  fs::path root_;
  Recorder recorder_;
  std::unique_ptr<FolderWatcher> watcher_;
};

TEST_F(WatcherTest, KindsOfFileChanges) {
  const fs::path plan = note("Ideas/Plan.md");
  const fs::path fresh = note("Ideas/Fresh.md");
  const fs::path moved = note("Moved.md");

  // Writing a new file makes two events, its creation and its data.
  test::write_text(fresh, "new");
  EXPECT_EQ(settle(),
            (std::vector<Seen>{{fresh, WatchKind::create}, {fresh, WatchKind::modify_data}}));

  // A rename is told as two events of the same kind, the old path first and then the new one.
  fs::rename(fresh, moved);
  EXPECT_EQ(settle(),
            (std::vector<Seen>{{fresh, WatchKind::modify_name}, {moved, WatchKind::modify_name}}));

  fs::remove(moved);
  EXPECT_EQ(settle(), (std::vector<Seen>{{moved, WatchKind::remove}}));

  // Permissions and times alone are no change of a note.
  ASSERT_EQ(::chmod(plan.c_str(), 0600), 0);
  ASSERT_EQ(::utime(plan.c_str(), nullptr), 0);
  EXPECT_EQ(settle(), std::vector<Seen>{});
}

TEST(VaultWatchIgnore, FoldersThatHoldNoNotes) {
  // Paths are relative to the vault. A folder directly under Workspaces is watched whatever its
  // name, so "Workspaces/_Archive" is kept while "Other/_Archive" is not. Inside a workspace,
  // .git, .cache and _attachements are ignored again.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"Workspaces", false},
      {"Workspaces/Default", false},
      {"Workspaces/Default/Ideas", false},
      {"Workspaces/_Archive", false},  // a workspace may be named so
      {"Workspaces/.hidden", false},
      {"Workspaces/_Archive/Ideas", false},
      {"Workspaces/Default/_attachements", true},
      {"Workspaces/Default/.git", true},
      {"Workspaces/_Archive/_attachements", true},
      {".kestro-backups", true},
      {".kestro-backups/Ideas", true},
      {"_plugins", true},
      {"_plugins/hello", true},
      {"Other/_Archive", true},
      {"Workspaces/Default/Ideas/.cache", true},
  };
  for (const auto& [rel, ignored] : cases) {
    EXPECT_EQ(vault_watch_ignores_folder(rel), ignored) << rel;
  }
}

TEST_F(WatcherTest, IgnoredFoldersAreNotWatched) {
  test::write_text(root_ / ".kestro-backups/Ideas/Plan.md/20240101.md", "old");
  test::write_text(note("_attachements/photo.png"), "png");
  test::write_text(root_ / "_plugins/hello/main.sh", "echo");
  // Folders that appear later below an ignored one must stay unwatched too.
  fs::create_directories(root_ / ".kestro-backups/New/Deep");
  test::write_text(root_ / ".kestro-backups/New/Deep/x.md", "old");
  // The counterpart: a workspace with an underscore name still reports its files, in the same
  // batch in which the ignored writes stay silent.
  const fs::path archived = root_ / "Workspaces/_Archive/Old.md";
  test::write_text(archived, "kept");
  EXPECT_EQ(settle(),
            (std::vector<Seen>{{archived, WatchKind::create}, {archived, WatchKind::modify_data}}));
}

TEST_F(WatcherTest, FolderCreatedWithFilesInsideIsReportedAndWatched) {
  // Made outside the vault, then moved in whole: its files were never seen.
  const fs::path outside = dir_.path() / "Prepared";
  test::write_text(outside / "Deep/Inner.md", "a");
  test::write_text(outside / "Top.md", "b");
  const fs::path inside = note("Prepared");
  // The kernel tells only of the folder's arrival, so the watcher has to search it for files. They
  // are reported as created, with no data event, since no write was seen.
  fs::rename(outside, inside);
  auto seen = settle();
  // The order in which a folder's entries are found is not fixed, so the events are sorted by path
  // before comparing.
  std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.path < b.path; });
  EXPECT_EQ(seen, (std::vector<Seen>{{inside / "Deep/Inner.md", WatchKind::create},
                                     {inside / "Top.md", WatchKind::create}}));

  // An inotify watch does not reach into subfolders, so this event proves that Deep got a watch of
  // its own.
  const fs::path later = inside / "Deep/Later.md";
  test::write_text(later, "c");
  EXPECT_EQ(settle(),
            (std::vector<Seen>{{later, WatchKind::create}, {later, WatchKind::modify_data}}));

  // A whole chain of folders made at once.
  fs::create_directories(note("A/B/C"));
  const fs::path deep = note("A/B/C/D.md");
  test::write_text(deep, "d");
  seen = settle();
  // The file may be written before or after its folder is watched. Its creation comes first either
  // way, but whether a data event follows depends on timing, so only the front is compared.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), (Seen{deep, WatchKind::create}));
}

TEST_F(WatcherTest, MovedFoldersAreFollowed) {
  const std::size_t before = watcher_->watched_folder_count();
  // The kernel sends nothing for the files inside a moved folder. The watcher reports them itself,
  // under their new paths.
  fs::rename(note("Ideas"), note("Thoughts"));
  auto seen = settle();
  EXPECT_EQ(seen, (std::vector<Seen>{{note("Thoughts/Plan.md"), WatchKind::modify_name}}));
  // A watch stays with the folder itself, not its name, so the new path in this event shows that
  // the stored path was updated.
  test::write_text(note("Thoughts/Plan.md"), "edited");
  EXPECT_EQ(settle(), (std::vector<Seen>{{note("Thoughts/Plan.md"), WatchKind::modify_data}}));
  EXPECT_EQ(watcher_->watched_folder_count(), before);

  // Moved out of the vault: no longer watched, once the move has been told
  // from a move inside (a few milliseconds).
  const fs::path gone = dir_.path() / "Gone";
  fs::rename(note("Thoughts"), gone);
  settle();
  // One fewer for Thoughts, which had no subfolders.
  EXPECT_TRUE(folder_count_becomes(before - 1));
  // A watch would follow the folder out of the vault, so a forgotten one would report this write.
  test::write_text(gone / "Plan.md", "outside");
  EXPECT_EQ(settle(), std::vector<Seen>{});

  // Moved into an ignored folder: no longer watched either.
  fs::create_directories(note("Keep"));
  settle();
  // Keep takes the place of the folder that left, which brings the count back to where it began.
  EXPECT_TRUE(folder_count_becomes(before));
  fs::rename(note("Keep"), root_ / ".kestro-backups/Keep");
  settle();
  EXPECT_TRUE(folder_count_becomes(before - 1));
  test::write_text(root_ / ".kestro-backups/Keep/x.md", "hidden");
  EXPECT_EQ(settle(), std::vector<Seen>{});
}

TEST(VaultWatcherOverflow, LostEventsRebuildTheWatchSet) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "Workspaces/Default/Ideas");
  std::ifstream limit_file("/proc/sys/fs/inotify/max_queued_events");
  // The value to go on with when the file cannot be opened, since the failed read then leaves it
  // untouched.
  long limit = 16384;
  limit_file >> limit;
  if (limit > 200000) GTEST_SKIP() << "queue limit too large to overflow: " << limit;

  // The first event blocks the watcher's thread while the queue overflows.
  std::mutex gate;
  // Held by the test until the flood is over, so the watcher's thread stops in its first callback
  // and reads no further events.
  std::unique_lock closed(gate);
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<fs::path> seen;
  auto started = FolderWatcher::start(dir.path(), {[&](const fs::path& path, WatchKind) {
                                                     // The callback takes the gate first and then the
                                                     // mutex. The test opens the gate before it locks the
                                                     // mutex, so the two threads cannot wait for each
                                                     // other.
                                                     std::lock_guard wait(gate);
                                                     std::lock_guard lock(mutex);
                                                     seen.push_back(path);
                                                     changed.notify_all();
                                                   },
                                                   {}});
  ASSERT_TRUE(started);
  // Distinct names: the kernel merges an event equal to the one before it.
  for (long i = 0; i <= limit / 2 + 10; ++i) {
    test::write_text(dir.path() / fmt::format("Workspaces/Default/flood-{}.md", i), "x");
  }
  // A folder made while events are lost is still found by the rebuild.
  fs::create_directories(dir.path() / "Workspaces/Default/Later");
  // Taken while the watcher's thread is still blocked, so Later cannot be in this count yet.
  const auto folders_before = (*started)->watched_folder_count();
  closed.unlock();

  const fs::path later = dir.path() / "Workspaces/Default/Later/Note.md";
  const fs::path after = dir.path() / "Workspaces/Default/Ideas/After.md";
  std::unique_lock lock(mutex);
  bool found = false;
  // A single write could fall before the rebuild has watched Later, so both files are written anew
  // in each of up to 300 rounds. The mutex is released while writing, so the callback can go on
  // working through the backlog.
  for (int round = 0; round < 300 && !found; ++round) {
    lock.unlock();
    test::write_text(later, "x");
    test::write_text(after, "x");
    lock.lock();
    found = changed.wait_for(lock, 100ms, [&] {
      return std::count(seen.begin(), seen.end(), later) > 0 &&
             std::count(seen.begin(), seen.end(), after) > 0;
    });
  }
  EXPECT_TRUE(found);
  // The vault root, Workspaces, Default and Ideas; Later makes it five after the rebuild.
  EXPECT_EQ(folders_before, 4u);
  lock.unlock();
  // On a slow machine the flood can overflow the queue a second time, and a
  // rebuild may still be under way: the count settles once it is done.
  std::size_t folders_after = 0;
  for (int round = 0; round < 100; ++round) {
    folders_after = (*started)->watched_folder_count();
    if (folders_after == 5u) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(folders_after, 5u);
}

// Start must report an unusable root as an error holding the system's message and number, both for
// a missing path and for a plain file.
TEST(VaultWatcherStart, RootThatCannotBeWatched) {
  test::TempDir dir;
  Recorder recorder;
  auto missing = FolderWatcher::start(dir.path() / "missing", recorder.callbacks());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  test::write_text(dir.path() / "file", "x");
  auto file = FolderWatcher::start(dir.path() / "file", recorder.callbacks());
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(), "Not a directory (os error 20)");
}

// The callback runs on the watcher's own thread, and a thread cannot join itself, so dropping the
// watcher there must work without that.
TEST(VaultWatcherStop, DroppedFromItsOwnCallback) {
  test::TempDir dir;
  std::unique_ptr<FolderWatcher> watcher;
  std::mutex mutex;
  std::condition_variable dropped;
  bool done = false;
  auto started = FolderWatcher::start(dir.path(), {[&](const fs::path&, WatchKind) {
                                                     std::lock_guard lock(mutex);
                                                     watcher.reset();
                                                     done = true;
                                                     dropped.notify_all();
                                                   },
                                                   {}});
  ASSERT_TRUE(started);
  {
    // The callback takes the same lock, so it cannot touch the pointer before the watcher has been
    // handed over.
    std::lock_guard lock(mutex);
    watcher = std::move(*started);
  }
  test::write_text(dir.path() / "a.md", "x");
  std::unique_lock lock(mutex);
  // The callback may have finished before this wait begins; the flag, not the notification,
  // decides.
  EXPECT_TRUE(dropped.wait_for(lock, 5s, [&] { return done; }));
  EXPECT_EQ(watcher, nullptr);
}

TEST(VaultWatcherStop, DroppingJoinsPromptly) {
  test::TempDir dir;
  for (int round = 0; round < 20; ++round) {
    // Empty callbacks are enough because nothing changes in the folder. Repeating the start and
    // stop 20 times gives a drop that comes right after the start more chances to hang.
    auto started = FolderWatcher::start(dir.path(), {});
    ASSERT_TRUE(started);
    // Only the drop is timed. Nothing happens in the folder, so the thread has to be woken by the
    // drop itself and not by an event.
    const auto begin = std::chrono::steady_clock::now();
    started->reset();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
  }
}

}  // namespace
}  // namespace kestro::platform
