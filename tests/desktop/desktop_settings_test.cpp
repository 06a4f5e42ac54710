// The settings, set-up and workspace commands, and the profile they leave
// on disk, also when profile.json is missing or cannot be read.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "desktop_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::DesktopFixture;
using test::read_text;
using test::test_config_dir;
using test::write_text;

// Sends settings, set-up and workspace commands to a running application and compares three
// things: the answer, the state kept for the session, and `profile.json` on disk. The three can
// differ on purpose, since a session may go on with a vault or workspace that could not be stored.
// Tests bring this about by deleting the profile, filling it with bad JSON or putting a folder in
// its place after `start()`. What the commands do outside the profile is read from the fake host,
// the watcher records and the log.
class DesktopSettings : public DesktopFixture {
 protected:
  fs::path profile_file() const { return test_config_dir() / "profile.json"; }
  // Reads the disk anew on each call, so it shows what was saved and not what the application
  // remembers. There must be a valid profile at that moment.
  Profile stored() { return *parse_profile_text(read_text(profile_file())); }
  // Leaves out `themeMode`, so a test can see the default being filled in.
  std::string profile_args(const fs::path& vault, const std::string& ws = "Default") {
    return Json{{"profile",
                 {{"vaultPath", vault.string()},
                  {"theme", "fluent-blue"},
                  {"editorFontSize", 14},
                  {"logLevel", "info"},
                  {"activeWorkspace", ws}}}}
        .dump();
  }
  // An unreadable profile.json: a folder in its place cannot be read, and a
  // save cannot replace it while it holds a file.
  void make_profile_unreadable() {
    // The file has to go first, as a folder of the same name cannot be made beside it.
    fs::remove(profile_file());
    write_text(profile_file() / "keep", "x");
  }
};

TEST_F(DesktopSettings, FirstLaunchThenSettingsSetOpensTheVault) {
  start(false);
  setup_app(*app_);
  // Without a vault there is nothing to watch and no folder to grant.
  EXPECT_EQ(watchers_alive_, 0);
  EXPECT_TRUE(host_.grants().empty());
  const std::string status = ok("setup_status");
  EXPECT_TRUE(status.starts_with(
      R"({"needsSetup":true,"firstLaunch":true,"vaultError":null,"profileError":null,"vaultPath":)"))
      << status;
  host_.clear_events();
  EXPECT_EQ(ok("settings_set", profile_args(vault_)), "null");
  EXPECT_EQ(stored().vaultPath, vault_.string());
  // Not among the arguments sent; the default was filled in before saving.
  EXPECT_EQ(stored().themeMode, "system");
  EXPECT_EQ(watchers_alive_, 1);
  EXPECT_EQ(host_.grants().back(), vault_);
  EXPECT_EQ(host_.menus().size(), 2u);
  EXPECT_TRUE(logged("info", "settings", "profile saved"));
  const auto events = host_.events();
  ASSERT_FALSE(events.empty());
  // Comes last, so whoever reloads on this event finds the earlier steps done.
  EXPECT_EQ(events.back().name, "vault-changed");
  EXPECT_EQ(events.back().payload, "null");
  // Doubled braces are fmt's escape for single ones. The path goes through `Json` so that it is
  // quoted and escaped as in the answer.
  EXPECT_EQ(ok("setup_status"),
            fmt::format(R"({{"needsSetup":false,"firstLaunch":false,"vaultError":null,)"
                        R"("profileError":null,"vaultPath":{}}})",
                        Json(vault_.string()).dump()));
  // Every call runs every step: a theme-only change restarts the watcher.
  ok("settings_set", profile_args(vault_));
  EXPECT_EQ(watchers_alive_, 1);
  // Two watchers were started in total but one is alive, so the old one was stopped. The second
  // call sends the same arguments as the first, which shows that nothing is skipped for being
  // unchanged.
  EXPECT_EQ(watched_.size(), 2u);
  EXPECT_EQ(host_.events_named("vault-changed").size(), 2u);
  EXPECT_NE(ok("note_list"), "[]");  // the new vault's seeded notes
}

TEST_F(DesktopSettings, SettingsSetRefusesWithoutTouchingAnything) {
  start(false);
  const std::string before = ok("setup_status");
  // Names with a path separator and the empty name are refused before the vault folder is made, as
  // the check on `vault_` below confirms.
  for (const char* ws : {"../evil", "a/b", ""}) {
    EXPECT_EQ(fails("settings_set", profile_args(vault_, ws)),
              fmt::format("invalid workspace name: {}", ws));
  }
  // Gets past the name check and fails in the next step, because a vault folder cannot be created
  // where a file is.
  write_text(tmp_.path() / "file", "x");
  EXPECT_TRUE(fails("settings_set", profile_args(tmp_.path() / "file"))
                  .starts_with("cannot create vault at "));
  EXPECT_FALSE(fs::exists(vault_));
  EXPECT_FALSE(fs::exists(profile_file()));
  EXPECT_EQ(ok("setup_status"), before);
  EXPECT_TRUE(host_.events_named("vault-changed").empty());
}

TEST_F(DesktopSettings, AProfileThatCannotBeSavedWarnsAndOpensForTheSession) {
  start();
  make_profile_unreadable();
  // A failed save is still a successful call: the answer is a JSON string with the warning, where
  // a saved profile answers "null".
  const std::string warning =
      Json::parse(ok("settings_set", profile_args(tmp_.path() / "v2"))).get<std::string>();
  EXPECT_TRUE(warning.starts_with("settings could not be saved (")) << warning;
  EXPECT_TRUE(warning.ends_with("); this vault is used for the current session only"));
  EXPECT_TRUE(logged("error", "settings", warning));
  EXPECT_FALSE(logged("info", "settings", "profile saved"));
  const Json status = Json::parse(ok("setup_status"));
  EXPECT_EQ(status["needsSetup"], false);
  // The same warning stays readable as the profile error, while the set-up counts as finished.
  EXPECT_EQ(status["profileError"], warning);
  EXPECT_TRUE(fs::exists(tmp_.path() / "v2" / "Workspaces" / "Default"));
}

TEST_F(DesktopSettings, McpAllowedWorkspacesNeverOverwriteAnUnreadableProfile) {
  start();
  EXPECT_EQ(ok("mcp_set_allowed_workspaces", R"({"names": ["Zed", " a ", "Zed"]})"), "null");
  // The list is stored as given: not sorted, not trimmed, and with its duplicate.
  EXPECT_EQ(stored().mcpAllowedWorkspaces, (std::vector<std::string>{"Zed", " a ", "Zed"}));
  // Changing the list keeps the other stored fields, such as the vault path.
  EXPECT_EQ(stored().vaultPath, vault_.string());
  ok("mcp_set_allowed_workspaces", R"({"names": []})");
  EXPECT_TRUE(stored().mcpAllowedWorkspaces.empty());
  // Missing: written with the defaults and the list.
  fs::remove(profile_file());
  ok("mcp_set_allowed_workspaces", R"({"names": ["W"]})");
  Profile expected = default_profile();
  expected.mcpAllowedWorkspaces = {"W"};
  EXPECT_EQ(stored(), expected);
  // Present but invalid: the load's error, and the file stays as it was.
  write_text(profile_file(), "{not json");
  EXPECT_TRUE(fails("mcp_set_allowed_workspaces", R"({"names": ["W"]})")
                  .starts_with("profile.json is invalid ("));
  EXPECT_EQ(read_text(profile_file()), "{not json");
}

TEST_F(DesktopSettings, WorkspaceSwitchStoresTheNameUnlessTheProfileIsUnreadable) {
  write_note("Work", "W.md", "W", "", "2024-01-01", "w\n");
  start();
  EXPECT_EQ(fails("workspace_switch", R"({"name": "work"})"), "workspace not found: work");
  // The answer is the note list of the workspace just entered.
  const std::string notes = ok("workspace_switch", R"({"name": "Work"})");
  EXPECT_TRUE(notes.starts_with(R"([{"path":"W.md")")) << notes;
  EXPECT_EQ(stored().activeWorkspace, "Work");
  EXPECT_TRUE(logged("info", "vault", "switched to workspace Work"));
  EXPECT_EQ(ok("workspace_active"), "\"Work\"");
  // Unreadable: switched for the session, the file is left as it was.
  write_text(profile_file(), "{not json");
  ok("workspace_switch", R"({"name": "Default"})");
  EXPECT_EQ(read_text(profile_file()), "{not json");
  EXPECT_EQ(ok("workspace_active"), "\"Default\"");
  // Missing: written with the defaults and the switch.
  fs::remove(profile_file());
  ok("workspace_switch", R"({"name": "Work"})");
  EXPECT_EQ(stored().activeWorkspace, "Work");
  // A profile written from nothing takes its vault path from the defaults.
  EXPECT_EQ(stored().vaultPath, default_profile().vaultPath);
}

TEST_F(DesktopSettings, RenamingTheActiveWorkspaceUpdatesTheProfile) {
  write_note("Work", "W.md", "W", "", "2024-01-01", "w\n");
  write_profile("Work");
  start();
  // The new name is trimmed and its colon replaced: " Job: A " becomes "Job- A", in the session
  // and in the profile alike.
  ok("workspace_rename", R"({"oldName": "Work", "newName": " Job: A "})");
  EXPECT_EQ(ok("workspace_active"), "\"Job- A\"");
  EXPECT_EQ(stored().activeWorkspace, "Job- A");
  // Another workspace's rename leaves both alone.
  ok("workspace_create", R"({"name": "Side"})");
  ok("workspace_rename", R"({"oldName": "Side", "newName": "Other"})");
  EXPECT_EQ(stored().activeWorkspace, "Job- A");
  EXPECT_EQ(ok("workspace_active"), "\"Job- A\"");
  // A missing profile is not created by a rename.
  fs::remove(profile_file());
  // Differs from `workspace_switch`, which does write a missing profile. The session still follows
  // the new name.
  ok("workspace_rename", R"({"oldName": "Job- A", "newName": "Job"})");
  EXPECT_FALSE(fs::exists(profile_file()));
  EXPECT_EQ(ok("workspace_active"), "\"Job\"");
  EXPECT_EQ(fails("workspace_delete", R"({"name": "Job"})"),
            "cannot delete the active workspace; switch away first");
  EXPECT_EQ(fails("workspace_set_description", R"({"name": "None", "description": ""})"),
            "workspace does not exist");
}

TEST_F(DesktopSettings, VaultRefreshLogsTheActiveWorkspacesCount) {
  write_note("Work", "W.md", "W", "", "2024-01-01", "findme\n");
  start();
  // Empties the active workspace on disk, while "Work" gains a note the application has not been
  // told of.
  fs::remove_all(workspace("Default"));
  fs::create_directories(workspace("Default"));
  write_text(workspace("Work") / "Late.md", "late words\n");
  // Answer and log count cover the active workspace alone, hence an empty list and 0 although
  // "Work" has notes. The search below finds `Late.md`, so the index was refreshed for the other
  // workspace too.
  EXPECT_EQ(ok("vault_refresh"), "[]");
  EXPECT_TRUE(logged("info", "vault", "refreshed: 0 note(s)"));
  EXPECT_NE(ok("search_query", R"({"q": "late"})").find("Late.md"), std::string::npos);
}

TEST_F(DesktopSettings, OpenVaultFolderExpandsHomeAndPassesAUri) {
  start();
  ok("open_vault_folder");
  EXPECT_EQ(host_.opens().back(), "file://" + vault_.string());
  const fs::path home = std::getenv("HOME");
  fs::create_directories(home / "My Vault");
  // Written straight to disk while the application runs: the command goes by the stored profile,
  // not by the vault opened at the start. `~` becomes the home folder and the space `%20`.
  write_text(profile_file(), R"({"vaultPath": "~/My Vault", "theme": "t", "editorFontSize": 1,
      "logLevel": "info"})");
  ok("open_vault_folder");
  EXPECT_EQ(host_.opens().back(), "file://" + home.string() + "/My%20Vault");
  write_text(profile_file(), R"({"vaultPath": "~/none", "theme": "t", "editorFontSize": 1,
      "logLevel": "info"})");
  EXPECT_EQ(fails("open_vault_folder"),
            "Vault directory does not exist or has not been configured yet.");
  // Two successful calls, two opens; the failed one added none.
  EXPECT_EQ(host_.opens().size(), 2u);
}

TEST_F(DesktopSettings, PickVaultDirectoryAnswersTheChoice) {
  start(false);
  host_.script_folder(fs::path("/some/where"));
  EXPECT_EQ(ok("pick_vault_directory"), "\"/some/where\"");
  // The scripted folder was used up by the first pick, so this dialog returns nothing.
  EXPECT_EQ(ok("pick_vault_directory"), "null");  // cancelled
  // Picking a folder stores nothing; that is left to `settings_set`.
  EXPECT_FALSE(fs::exists(profile_file()));
}

TEST_F(DesktopSettings, LogHistoryHoldsEntriesInOrder) {
  start();
  log_info("test", "first");
  log_warn("test", "second");
  const Json history = Json::parse(ok("log_history"));
  // Start-up may log entries of its own, so the two from this test are looked up from the end. The
  // check also keeps `size() - 2` from wrapping around.
  ASSERT_GE(history.size(), 2u);
  EXPECT_EQ(history[history.size() - 2]["message"], "first");
  EXPECT_EQ(history.back().dump().substr(0, 7), R"({"ts":")");
  EXPECT_EQ(history.back()["level"], "warn");
}

}  // namespace
}  // namespace kestro
