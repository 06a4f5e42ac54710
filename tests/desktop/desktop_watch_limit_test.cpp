// The desktop's vault watcher when the system's limit of inotify watches is
// reached: run in a user namespace of its own, whose limit is set low without
// touching the machine's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "desktop_fixture.hpp"
#include "platform/spawn.hpp"
#include "platform/watcher.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::write_text;

constexpr int kLimit = 8;
// Set in the process that runs inside the namespace.
constexpr const char* kInsideVariable = "KESTRO_TEST_INSIDE_WATCH_LIMIT";

// A new user namespace (root in it, mapped to the caller) with the limit set;
// `then` runs in it with its arguments.
ProcessCommand in_limited_namespace(std::vector<std::string> then) {
  ProcessCommand command;
  command.program = "unshare";
  command.args = {
      "--user", "--map-root-user", "sh", "-c",
      fmt::format("echo {} > /proc/sys/user/max_inotify_watches && exec \"$0\" \"$@\"", kLimit)};
  command.args.insert(command.args.end(), then.begin(), then.end());
  command.env = {{kInsideVariable, "1"}};
  command.stdin_null = true;
  return command;
}

class DesktopWatchLimit : public test::DesktopFixture {
 protected:
  // Every folder the watcher may watch, the root first.
  std::vector<fs::path> watchable_folders() const {
    std::vector<fs::path> folders = {vault_};
    for (auto it = fs::recursive_directory_iterator(vault_); it != fs::end(it); ++it) {
      if (!it->is_directory()) continue;
      if (platform::vault_watch_ignores_folder(fs::relative(it->path(), vault_))) {
        it.disable_recursion_pending();
      } else {
        folders.push_back(it->path());
      }
    }
    return folders;
  }

  // The folders of the notes reported until `last` was.
  std::set<fs::path> folders_reported_until(const fs::path& last) {
    EXPECT_TRUE(host_.wait_for_events("file-changed-on-disk", 1));
    std::set<fs::path> folders;
    for (int i = 0; i < 1000; ++i) {
      folders.clear();
      bool last_seen = false;
      for (const auto& e : host_.events_named("file-changed-on-disk")) {
        const fs::path file = Json::parse(e.payload).at("absPath").get<std::string>();
        folders.insert(file.parent_path());
        last_seen = last_seen || file == last;
      }
      if (last_seen) return folders;
      std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "no event for " << last;
    return folders;
  }

  static std::vector<std::string> watcher_warnings() {
    std::vector<std::string> out;
    for (const auto& e : log_history_snapshot()) {
      if (e.level == "warn" && e.source == "watcher") out.push_back(e.message);
    }
    return out;
  }
};

TEST_F(DesktopWatchLimit, OneWarningAndTheWatchedFoldersStillReport) {
  if (std::getenv(kInsideVariable) == nullptr) {
    // Here: check that the namespace can be made, then run this test in one.
    const auto probe = run_captured(in_limited_namespace({"true"}));
    if (!probe || probe->status.code() != 0) {
      GTEST_SKIP() << "no user namespace with an inotify limit of its own here: "
                   << (probe ? probe->err : probe.error());
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const auto run = run_captured(in_limited_namespace(
        {self, "--gtest_filter=DesktopWatchLimit.OneWarningAndTheWatchedFoldersStillReport"}));
    ASSERT_TRUE(run) << run.error();
    const bool passed =
        run->status.code() == 0 && run->out.find("[  PASSED  ] 1 test.") != std::string::npos;
    EXPECT_TRUE(passed) << "in the namespace:\n" << run->out << run->err;
    return;
  }

  // Inside: more folders than the limit allows watches.
  for (int i = 0; i < 2 * kLimit; ++i) {
    write_text(workspace("Default") / fmt::format("F{:02}", i) / "note.md", "x");
  }
  app_ = std::make_unique<DesktopApp>(host_, prepare_desktop());
  setup_app(*app_);
  host_.clear_events();

  // The root is watched first and its events are queued after the others'.
  const std::vector<fs::path> folders = watchable_folders();
  ASSERT_GT(folders.size(), static_cast<std::size_t>(kLimit));
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) write_text(*it / "probe.md", "x");
  const std::set<fs::path> reported = folders_reported_until(vault_ / "probe.md");
  EXPECT_EQ(reported.size(), static_cast<std::size_t>(kLimit));
  for (const auto& folder : reported) {
    EXPECT_NE(std::find(folders.begin(), folders.end(), folder), folders.end()) << folder;
  }

  // A folder made later finds the limit too: still one warning, and the
  // watched folders go on reporting.
  write_text(workspace("Default") / "Later/note.md", "x");
  const fs::path watched =
      *std::find_if(reported.begin(), reported.end(), [&](const auto& f) { return f != vault_; });
  host_.clear_events();
  write_text(watched / "again.md", "x");
  write_text(vault_ / "last.md", "x");
  EXPECT_EQ(folders_reported_until(vault_ / "last.md"), (std::set<fs::path>{watched, vault_}));

  EXPECT_EQ(watcher_warnings(),
            std::vector<std::string>{fmt::format(
                "the system's limit of {} inotify watches (user.max_inotify_watches) is reached: "
                "changes in further folders of {} are not seen",
                kLimit, vault_.string())});
}

}  // namespace
}  // namespace kestro
