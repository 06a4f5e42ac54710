// What the desktop start prepares before the window: the profile and vault
// outcomes, the plugin list and the search index over every workspace.
#include <filesystem>

#include <gtest/gtest.h>

#include "cli_vault.hpp"
#include "config/logger.hpp"
#include "desktop/desktop_prepare.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::test_config_dir;
using test::write_text;

// Calls `prepare_desktop()` without a window and checks the returned state together with what it
// logged and what it left on disk. The cases go from no profile, through an invalid profile and a
// vault that cannot open, to an open vault whose plugins and notes are loaded. The failing cases
// also check that plugins, index or folders were left empty or unmade. The last test starts the
// real executable as a child process, so it reads the log file instead of this process's log
// history.
fs::path default_vault() {
  return fs::path(std::getenv("HOME")) / "Documents" / "KestroVault";
}

// Level and source must match exactly, the message just by its beginning, so callers can leave out
// the parts that vary. It sees the history of this process alone.
bool logged(std::string_view level, std::string_view source, std::string_view prefix) {
  for (const auto& e : log_history_snapshot()) {
    if (e.level == level && e.source == source && e.message.starts_with(prefix)) return true;
  }
  return false;
}

TEST(DesktopPrepare, FirstStartOpensNoVaultAndWritesNoProfile) {
  const DesktopStartState state = prepare_desktop();
  EXPECT_FALSE(state.active_vault);
  EXPECT_TRUE(state.setup.first_launch);
  EXPECT_FALSE(state.setup.profile_error);
  EXPECT_FALSE(state.setup.vault_error);
  EXPECT_TRUE(state.plugins.empty());
  EXPECT_TRUE(state.search_index.empty());
  EXPECT_FALSE(fs::exists(test_config_dir() / "profile.json"));
  EXPECT_FALSE(fs::exists(default_vault()));
  EXPECT_FALSE(logged("info", "app", "vault: "));
}

TEST(DesktopPrepare, AnInvalidProfileOpensNoVault) {
  // An existing default vault gives a wrong fallback somewhere to go; the missing `Workspaces`
  // folder below then shows that none happened.
  fs::create_directories(default_vault());
  // Well-formed JSON, but an array and not an object: the profile is judged by its shape as well
  // as its syntax.
  write_text(test_config_dir() / "profile.json", "[1]");
  const DesktopStartState state = prepare_desktop();
  EXPECT_FALSE(state.active_vault);
  EXPECT_FALSE(state.setup.first_launch);
  // Stops here if there is no error, since the next line dereferences it.
  ASSERT_TRUE(state.setup.profile_error);
  EXPECT_TRUE(state.setup.profile_error->starts_with("profile.json is invalid ("));
  EXPECT_FALSE(state.setup.vault_error);
  EXPECT_FALSE(fs::exists(default_vault() / "Workspaces"));  // not even attempted
}

class DesktopPrepareVault : public test::CliVault {};

TEST_F(DesktopPrepareVault, AVaultThatCannotOpenIsReported) {
  // A regular file at the vault's path keeps the folder from being created there.
  write_text(vault_, "a file where the vault folder should be");
  const DesktopStartState state = prepare_desktop();
  EXPECT_FALSE(state.active_vault);
  ASSERT_TRUE(state.setup.vault_error);
  EXPECT_FALSE(state.setup.profile_error);
  EXPECT_FALSE(state.setup.first_launch);
  EXPECT_TRUE(state.plugins.empty());
  EXPECT_TRUE(state.search_index.empty());
  // The window's state and the log carry the same text.
  EXPECT_TRUE(logged("error", "vault", *state.setup.vault_error));
}

TEST_F(DesktopPrepareVault, AnOpenVaultIndexesEveryWorkspace) {
  // Placed outside the active workspace, which is "Default", so finding it proves that the index
  // reaches further than the active one.
  write_note("Work", "Plan.md", "Plan", "", "2024-05-02", "x\n");
  const DesktopStartState state = prepare_desktop();
  ASSERT_TRUE(state.active_vault);
  EXPECT_EQ(state.active_vault->root, vault_);
  EXPECT_EQ(state.active_vault->workspace, "Default");
  EXPECT_FALSE(state.setup.vault_error || state.setup.profile_error || state.setup.first_launch);
  ASSERT_FALSE(state.plugins.empty());
  EXPECT_EQ(state.plugins.front().name, "WordCount");
  bool default_seen = false, work_seen = false;
  for (const auto& entry : state.search_index) {
    default_seen |= entry.note.workspace() == "Default";
    work_seen |= entry.note.workspace() == "Work" && entry.note.path() == "Plan.md";
  }
  EXPECT_TRUE(default_seen && work_seen);
  // "vault: {}" comes before what discovery logs.
  const auto history = log_history_snapshot();
  // `history.size()` stands for "not found". If the vault line is missing, the first comparison
  // below fails, and if the discovery line is missing, the second one does.
  std::size_t vault_at = history.size(), discovered_at = history.size();
  for (std::size_t i = 0; i < history.size(); ++i) {
    if (history[i].message == "vault: " + vault_.string() && history[i].source == "app")
      vault_at = i;
    if (history[i].message.starts_with("discovered ")) discovered_at = i;
  }
  EXPECT_LT(vault_at, discovered_at);
  EXPECT_LT(discovered_at, history.size());
}

TEST_F(DesktopPrepareVault, TheExecutablePreparesThenStops) {
  const auto r = test::run_kestro({});
  EXPECT_EQ(r.status, 101);
  EXPECT_EQ(r.out, "");
  // Tests run without a display: the start prepares, then cannot open the window.
  EXPECT_EQ(r.err,
            "error while running kestro: cannot open a display (is DISPLAY or WAYLAND_DISPLAY "
            "set?)\n");
  // The child keeps its own history in memory, so its log file is what shows that the vault was
  // opened before the display failed.
  const std::string log = read_text(test_config_dir() / "kestro.log");
  EXPECT_NE(log.find("\"source\":\"app\",\"message\":\"vault: " + vault_.string() + "\""),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace kestro
