// The plugin commands through the real executable: the plugin table and its
// JSON form, and runs with their exit-code line and errors.
#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "cli/cli_usage.hpp"
#include "cli_vault.hpp"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;

// The command prints the usage text with a line end that kUsageText itself does not have, so it is
// added here.
const std::string kUsageErr = std::string(kUsageText) + "\n";

class CliPlugins : public CliVault {
 protected:
  // The base set-up has to come first, and the workspace command must succeed before plugins are
  // added, because the listing test also expects the seeded WordCount plugin.
  void SetUp() override {
    CliVault::SetUp();
    ASSERT_EQ(run_kestro({"workspace"}).status, 0);  // seeds the vault and its sample plugin
    write_note("Work", "Projects/Plan.md", "Plan", "", "2024-05-02", "x\n");
    // This script reports what it was given: both arguments on standard output, one line on
    // standard error, and a marker file named after the script. Run uses the marker to tell
    // whether the script was started at all.
    add_plugin("Shout", "Shout", "1.0", "Echoes its note", "[\"{note}\", \"{workspace}\"]",
               "echo \"note=$1\"\necho \"ws=$2\"\necho oops >&2\ntouch \"$0.ran\"\n");
    // The name differs from Shout only in letter case, while the folder has a distinct name of its
    // own. Its different output shows which of the two ran.
    add_plugin("shout-lower", "shout", "0.1", "", "[]", "echo lower\n");
    add_plugin("Fail", "Fail", "", "Exits with 3", "[]", "exit 3\n");
  }

  // The values are pasted into the JSON unescaped, so a quote or backslash in them would spoil the
  // manifest. args must already be the text of a JSON array.
  void add_plugin(const std::string& folder, const std::string& name, const std::string& version,
                  const std::string& description, const std::string& args,
                  const std::string& script) {
    const fs::path dir = vault_ / "_plugins" / folder;
    write_text(dir / "plugin.json", "{\"name\": \"" + name + "\", \"version\": \"" + version +
                                        "\", \"description\": \"" + description +
                                        "\", \"entrypoint\": \"run.sh\", \"args\": " + args + "}");
    write_text(dir / "run.sh", "#!/bin/sh\n" + script);
    // The script is started through its #! line, which needs the execute bit; add keeps the
    // permissions the file already has.
    fs::permissions(dir / "run.sh", fs::perms::owner_all, fs::perm_options::add);
  }

  std::string plugin_dir(const std::string& folder) const {
    return (vault_ / "_plugins" / folder).string();
  }
};

TEST_F(CliPlugins, ListsThePluginsByName) {
  // Columns are padded to 20, 10 and 24 characters plus a space. The text stops before WordCount's
  // description, which this test leaves open.
  const std::string table =
      "NAME                 VERSION    ENTRYPOINT               DESCRIPTION\n"
      "Fail                            run.sh                   Exits with 3\n"
      "Shout                1.0        run.sh                   Echoes its note\n"
      "WordCount            2.0.0      main.js                  ";
  const auto r = run_kestro({"plugins"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with(table)) << r.out;
  // Names sort by byte value, so lower-case shout comes after WordCount and falls outside the
  // prefix above.
  EXPECT_NE(r.out.find("\nshout                0.1        run.sh                   \n"),
            std::string::npos)
      << r.out;

  const auto json = run_kestro({"plugins", "--json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_TRUE(
      json.out.starts_with("[\n  {\n    \"name\": \"Fail\",\n    \"description\": \"Exits "
                           "with 3\",\n    \"version\": \"\",\n    \"entrypoint\": "
                           "\"run.sh\",\n    \"args\": [],\n    \"dir\": \"" +
                           plugin_dir("Fail") + "\"\n  },\n  {\n    \"name\": \"Shout\","))
      << json.out;
  EXPECT_NE(json.out.find("\"args\": [\n      \"{note}\",\n      \"{workspace}\"\n    ],"),
            std::string::npos)
      << json.out;
}

TEST_F(CliPlugins, NoPlugins) {
  // The folder is put back holding only a loose file, so this covers a plugin folder that exists
  // but has no plugins in it.
  fs::remove_all(vault_ / "_plugins");
  write_text(vault_ / "_plugins" / "stray.txt", "not a plugin");
  const std::vector<CliCase> cases = {
      {{"plugins"}, "no plugins in " + vault_.string() + "/_plugins\n", "", 0},
      {{"plugins", "--json"}, "[]\n", "", 0},
  };
  for (const auto& c : cases) expect_cli(c);
}

TEST_F(CliPlugins, Run) {
  const std::string note = (workspace("Work") / "Projects/Plan.md").string();
  const std::regex exit0(R"(-- exit code 0 \(\d+ ms\)\n)");

  // Any letter case names the plugin; of two that differ in case the first
  // in name order runs.
  auto r = run_kestro({"run", "SHOUT", "--note", "plan", "--workspace", "Work"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "oops\n");
  ASSERT_TRUE(r.out.starts_with("note=" + note + "\nws=" + workspace("Work").string() + "\n"))
      << r.out;
  EXPECT_TRUE(std::regex_match(r.out.substr(r.out.find("-- ")), exit0)) << r.out;

  // Without --note the placeholder becomes an empty argument and is not dropped; otherwise the
  // workspace path would move up into $1.
  r = run_kestro({"run", "shout"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("note=\nws=" + workspace("Default").string() + "\n")) << r.out;

  // The plugin's own code 3 shows only in the text; kestro itself ends with 1.
  r = run_kestro({"run", "fail"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(std::regex_match(r.out, std::regex(R"(-- exit code 3 \(\d+ ms\)\n)"))) << r.out;
  EXPECT_EQ(r.err, "error: plugin exited with code 3\n");

  // The first run left the marker behind. With it removed, its absence at the end proves that the
  // unmatched note stopped the command before the script started.
  fs::remove(plugin_dir("Shout") + "/run.sh.ran");
  const std::vector<CliCase> errors = {
      {{"run", "nothing"}, "", "error: plugin not found: nothing\n", 1},
      {{"run", "Shout", "--note", "nothing", "--workspace", "Work"},
       "",
       "error: no note matches 'nothing'\n",
       1},
      {{"run", "--note", "plan"}, "", kUsageErr, 2},
  };
  for (const auto& c : errors) expect_cli(c);
  EXPECT_FALSE(fs::exists(plugin_dir("Shout") + "/run.sh.ran"));
}

}  // namespace
}  // namespace kestro::test
