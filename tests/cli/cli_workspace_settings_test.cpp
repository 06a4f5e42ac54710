// The workspace and settings commands, the profile and vault steps of the
// command-line entry, and the option parsing of the two servers.
#include <filesystem>

#include <gtest/gtest.h>

#include "cli/cli_usage.hpp"
#include "cli_vault.hpp"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;

const std::string kUsageErr = std::string(kUsageText) + "\n";

// Reads the file afresh on each call, so a test can compare the profile before and after a
// command.
std::string profile_text() {
  return read_text(test_config_dir() / "profile.json");
}

// font goes in without quotes because the profile stores it as a number. The result has no final
// line end, which matches the stored file; the settings command prints the same text with one
// added.
std::string pretty_profile(const std::string& vault, const std::string& font,
                           const std::string& theme, const std::string& active) {
  return "{\n  \"vaultPath\": \"" + vault + "\",\n  \"theme\": \"" + theme +
         "\",\n  \"editorFontSize\": " + font +
         ",\n  \"logLevel\": \"info\",\n  \"themeMode\": \"system\",\n  \"activeWorkspace\": \"" +
         active + "\",\n  \"mcpAllowedWorkspaces\": []\n}";
}

TEST_F(CliVault, Workspace) {
  ASSERT_EQ(run_kestro({"workspace"}).status, 0);  // opens and seeds the vault
  write_note("Work", "Plan.md", "Plan", "", "2024-05-02", "x\n");
  // The number of seeded notes is counted instead of being fixed here, one "path" key for each
  // listed note. Stepping pos past each hit keeps find from returning the same one again.
  const auto default_count = [] {
    const auto r = run_kestro({"list", "--json"});
    std::size_t count = 0;
    for (std::size_t pos = 0; (pos = r.out.find("\"path\"", pos)) != std::string::npos; ++pos)
      ++count;
    return std::to_string(count);
  }();
  const std::string table = "NAME                     NOTES\nDefault                  " +
                            default_count + "\nWork                     1\n";
  // Taken after the first command has run, so that the profile already exists and later changes to
  // it can be noticed.
  const std::string original_profile = profile_text();
  // The cases share one vault and depend on their order: Side- B must be created before it is
  // deleted, and Work becomes Job before the deletion that its one note blocks. The colon in
  // "Side: B" is stored as a dash, and the later delete uses that stored name.
  const std::vector<CliCase> cases = {
      {{"workspace"}, table, "", 0},
      // --workspace does not apply to this command, nor is it checked.
      {{"workspace", "list", "--workspace", "../x"}, table, "", 0},
      {{"workspace", "list", "--json"},
       "[\n  {\n    \"name\": \"Default\",\n    \"noteCount\": " + default_count +
           ",\n    \"description\": \"\"\n  },\n  {\n    \"name\": \"Work\",\n    \"noteCount\": 1,"
           "\n    \"description\": \"\"\n  }\n]\n",
       "",
       0},
      {{"workspace", "new", "Side: B"}, "created workspace Side- B\n", "", 0},
      {{"workspace", "new"}, "", kUsageErr, 2},
      {{"workspace", "rename", "Work"}, "", kUsageErr, 2},
      {{"workspace", "bogus"}, "", kUsageErr, 2},
      {{"workspace", "rename", "Nope", "X"}, "", "error: workspace not found: Nope\n", 1},
      {{"workspace", "rename", "Work", "Job"}, "renamed workspace Work -> Job\n", "", 0},
      {{"workspace", "delete", "Job"},
       "",
       "error: Cannot delete a workspace that contains notes. Please delete or move all notes "
       "first.\n",
       1},
      {{"workspace", "delete", "Side- B"}, "deleted workspace Side- B\n", "", 0},
  };
  for (const auto& c : cases) expect_cli(c);
  // Renaming another workspace leaves the profile alone.
  EXPECT_EQ(profile_text(), original_profile);

  // Renaming the active one stores the folder's form of the new name.
  expect_cli({{"workspace", "rename", "Default", "Main: 1"},
              "renamed workspace Default -> Main: 1\n",
              "",
              0});
  // The message repeats the name as typed, but the profile and the folder must agree on "Main- 1",
  // or the next run would look for an active workspace that has no folder.
  EXPECT_NE(profile_text().find("\"activeWorkspace\": \"Main- 1\""), std::string::npos);
  EXPECT_TRUE(fs::is_directory(workspace("Main- 1")));
  expect_cli({{"workspace", "delete", "Main- 1"},
              "",
              "error: cannot delete the active workspace; switch away first\n",
              1});
}

TEST_F(CliVault, Settings) {
  const std::string vault = vault_.string();
  // These run in order against one profile. "+16" is echoed as typed but stored as 16, and the
  // rejected values after it must leave that 16 in place for the last get. 4294967296 is 2^32, one
  // more than an unsigned 32-bit number can hold. Setting names are case-sensitive, and
  // activeWorkspace is refused although it is a field of the profile.
  const std::vector<CliCase> cases = {
      {{"settings"}, pretty_profile(vault, "14", "fluent-blue", "Default") + "\n", "", 0},
      {{"settings", "get"}, pretty_profile(vault, "14", "fluent-blue", "Default") + "\n", "", 0},
      {{"settings", "set", "editorFontSize", "+16"}, "editorFontSize = +16\n", "", 0},
      {{"settings", "set", "theme", "dark-blue"}, "theme = dark-blue\n", "", 0},
      {{"settings", "set", "editorFontSize", "16px"},
       "",
       "error: editorFontSize must be a number\n",
       1},
      {{"settings", "set", "editorFontSize", "4294967296"},
       "",
       "error: editorFontSize must be a number\n",
       1},
      {{"settings", "set", "editorFontSize", "-1"},
       "",
       "error: editorFontSize must be a number\n",
       1},
      {{"settings", "set", "EditorFontSize", "16"},
       "",
       "error: unknown setting: EditorFontSize\n",
       1},
      {{"settings", "set", "activeWorkspace", "Work"},
       "",
       "error: unknown setting: activeWorkspace\n",
       1},
      {{"settings", "set", "theme"}, "", kUsageErr, 2},
      {{"settings", "put", "theme", "x"}, "", kUsageErr, 2},
      {{"settings", "get"}, pretty_profile(vault, "16", "dark-blue", "Default") + "\n", "", 0},
  };
  for (const auto& c : cases) expect_cli(c);
  // The file holds what the last get printed, less the final line end.
  EXPECT_EQ(profile_text(), pretty_profile(vault, "16", "dark-blue", "Default"));
  // vaultPath is stored as typed, for the next run.
  expect_cli({{"settings", "set", "vaultPath", "~/elsewhere"}, "vaultPath = ~/elsewhere\n", "", 0});
  EXPECT_NE(profile_text().find("\"vaultPath\": \"~/elsewhere\""), std::string::npos);
}

// A plain TEST, so the CliVault set-up does not run and the settings command alone has to create
// both the profile and the vault.
TEST(CliProfile, FirstRunCreatesTheProfileAndTheDefaultVault) {
  // HOME must be set, since a path cannot be built from the null pointer that getenv would return.
  const fs::path home = std::getenv("HOME");
  const std::string vault = (home / "Documents" / "KestroVault").string();
  expect_cli({{"settings"}, pretty_profile(vault, "14", "fluent-blue", "Default") + "\n", "", 0});
  EXPECT_EQ(profile_text(), pretty_profile(vault, "14", "fluent-blue", "Default"));
  EXPECT_TRUE(fs::is_directory(fs::path(vault) / "Workspaces" / "Default"));
  const std::string log = read_text(test_config_dir() / "kestro.log");
  EXPECT_NE(log.find("created profile at " + (test_config_dir() / "profile.json").string()),
            std::string::npos)
      << log;
}

TEST(CliProfile, AnInvalidProfileStopsEveryCommand) {
  write_text(test_config_dir() / "profile.json", "{ nope");
  // "workspace bogus" would give a usage error with status 2 under a valid profile. Status 1 here
  // shows that the profile is loaded before the arguments are checked.
  for (const auto& args :
       {std::vector<std::string>{"list"}, {"settings"}, {"show"}, {"workspace", "bogus"}}) {
    const auto r = run_kestro(args);
    EXPECT_EQ(r.status, 1) << describe(args);
    EXPECT_EQ(r.out, "");
    // Only the two ends of the message are fixed, which leaves the detail in the brackets free to
    // change.
    EXPECT_TRUE(r.err.starts_with("error: profile.json is invalid (")) << r.err;
    EXPECT_TRUE(
        r.err.ends_with("\nnote: fix or remove profile.json, then run the command again.\n"))
        << r.err;
  }
  // The broken file stays as it was, with a copy beside it, so the user can still mend it by hand.
  EXPECT_EQ(profile_text(), "{ nope");
  EXPECT_EQ(read_text(test_config_dir() / "profile.json.bak"), "{ nope");
}

TEST_F(CliVault, AVaultThatCannotOpenIsAnError) {
  // A regular file takes the vault's path, so no folder can be opened or created there.
  write_text(vault_, "a file where the vault folder should be");
  const auto r = run_kestro({"list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("error: ")) << r.err;
}

TEST_F(CliVault, ServerOptions) {
  // 70000 is above the highest port, 65535; the other two are a negative number and a number with
  // a letter after it. Port 8421 is valid, so that case gets as far as the workspace name. Each
  // bad option must end the command before a server starts to wait for clients.
  const std::vector<CliCase> cases = {
      {{"serve", "--port", "70000"}, "", "error: invalid --port\n", 1},
      {{"serve", "--port", "-1"}, "", "error: invalid --port\n", 1},
      {{"serve", "--port", "80a"}, "", "error: invalid --port\n", 1},
      {{"serve", "--port", "8421", "--workspace", "../x"},
       "",
       "error: invalid workspace name: ../x\n",
       1},
      {{"mcp", "--read-write", "--workspace", "a/b"},
       "",
       "error: invalid workspace name: a/b\n",
       1},
      // The web mode's own tests start real servers.
      // The MCP server ends quietly, with success, when its input ends.
      {{"mcp"}, "", "", 0},
  };
  for (const auto& c : cases) expect_cli(c);
}

}  // namespace
}  // namespace kestro::test
