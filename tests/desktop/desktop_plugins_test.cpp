// The plugin and opening commands with the fake host: runs streamed in
// order and side by side, the refusals of plugin_delete, and what reaches
// the system opener.
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "desktop_fixture.hpp"
#include "platform/opener.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::write_text;

// Drives the plugin and opening commands through the fixture's `call`, `ok` and `fails` helpers
// and checks the answers against what a fake host recorded as events, opens and reveals. Plugins
// are real shell scripts put on disk by `add_plugin` before `start()`, so runs and deletions act
// on real folders under the vault. The host's records pile up during a test, so a test clears the
// events or remembers a count before the step it wants to measure. Commands that answer before
// their work is done, such as `reference_pick`, are followed by a wait on the host.
class DesktopPlugins : public test::DesktopFixture {
 protected:
  // Folder name and manifest name are the same, so a test can reach the plugin again as `plugins()
  // / name`. The name goes into the JSON text unescaped and must not hold quotes or backslashes.
  void add_plugin(const std::string& name, const std::string& script) {
    const fs::path dir = vault_ / "_plugins" / name;
    write_text(dir / "plugin.json", "{\"name\": \"" + name +
                                        "\", \"version\": \"1\", \"description\": \"\", "
                                        "\"entrypoint\": \"run.sh\", \"args\": []}");
    write_text(dir / "run.sh", "#!/bin/sh\n" + script);
    // The manifest names the script itself as the entry point, so it needs the execute bit; `add`
    // keeps the permissions it already has.
    fs::permissions(dir / "run.sh", fs::perms::owner_all, fs::perm_options::add);
  }
  fs::path plugins() const { return vault_ / "_plugins"; }
};

TEST_F(DesktopPlugins, RunStreamsLinesInOrderThenVaultChangedThenAnswers) {
  add_plugin("count", "i=1; while [ $i -le 50 ]; do echo line$i; i=$((i+1)); done; exit 3\n");
  start();
  // Names are matched with their case: "Count" does not find "count".
  EXPECT_EQ(fails("plugin_run", R"({"name":"Count"})"), "plugin not found: Count");
  EXPECT_EQ(fails("plugin_run", R"({"name":"count","note":"../x.md"})"),
            "invalid note path: ../x.md");
  // Drops what start-up and the two refusals may have sent, so the count below is 50 lines plus
  // one `vault-changed`, 51 in all.
  host_.clear_events();
  // A script that exits with 3 still gives a successful answer; the exit status is reported in
  // `code`.
  const std::string answer = ok("plugin_run", R"({"name":"count","note":null})");
  EXPECT_TRUE(answer.starts_with(R"({"code":3,"durationMs":)")) << answer;
  const auto events = host_.events();
  // Has to stop the test on a mismatch, because the loop and the checks after it index up to
  // `events[50]`.
  ASSERT_EQ(events.size(), 51u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(events[i].name, "plugin-output");
    EXPECT_EQ(events[i].payload, R"({"line":"line)" + std::to_string(i + 1) +
                                     R"(","plugin":"count","stream":"stdout"})");
  }
  // Sent before the answer was given, since the answer came after it here.
  EXPECT_EQ(events[50].name, "vault-changed");
  EXPECT_EQ(events[50].payload, "null");
}

TEST_F(DesktopPlugins, TwoLongRunsAtOnceAndAStartFailureSendsNoChange) {
  // Each run waits for the other to have started: run one after the other,
  // neither would ever end.
  const fs::path flags = tmp_.path();
  add_plugin("a", "touch " + (flags / "a").string() + "; while [ ! -e " + (flags / "b").string() +
                      " ]; do sleep 0.01; done; echo a-done\n");
  add_plugin("b", "touch " + (flags / "b").string() + "; while [ ! -e " + (flags / "a").string() +
                      " ]; do sleep 0.01; done; echo b-done\n");
  start();
  // `std::launch::async` gives each call its own thread. A deferred call would not begin until
  // `get()`, and `wait_for` would report it as deferred instead of ready.
  auto first =
      std::async(std::launch::async, [&] { return call("plugin_run", R"({"name":"a"})"); });
  auto second =
      std::async(std::launch::async, [&] { return call("plugin_run", R"({"name":"b"})"); });
  ASSERT_EQ(first.wait_for(20s), std::future_status::ready);
  ASSERT_EQ(second.wait_for(20s), std::future_status::ready);
  EXPECT_TRUE(first.get().ok);
  EXPECT_TRUE(second.get().ok);
  // Runs that overlap are not merged into one notice: two runs, two events.
  EXPECT_EQ(host_.events_named("vault-changed").size(), 2u);

  // Removed behind the application's back. The plugin is still known by name, so the call gets
  // past the lookup and fails at the launch, with "cannot start" and not "plugin not found".
  fs::remove_all(plugins() / "a");
  host_.clear_events();
  const std::string failed = fails("plugin_run", R"({"name":"a"})");
  EXPECT_TRUE(failed.starts_with("cannot start ")) << failed;
  EXPECT_TRUE(host_.events_named("vault-changed").empty());
}

TEST_F(DesktopPlugins, DeleteRemovesOnlyOnePluginFolder) {
  add_plugin("keep", "echo keep\n");
  add_plugin("gone", "echo gone\n");
  start();
  // Shares the leading characters of `_plugins`, so a check that compared paths as plain text
  // prefixes would let it through.
  fs::create_directories(vault_ / "_plugins-old/x");
  fs::create_directories(plugins() / "keep/inner");
  const fs::path outside = tmp_.path() / "outside";
  write_text(outside / "precious.txt", "keep me");
  fs::create_symlink(outside, plugins() / "link");
  const std::string outside_text = "Cannot delete folders outside the plugin directory.";
  // The missing path also lies outside the plugin folder, yet its answer is the one for a missing
  // folder, so existence is tested before location. `_plugins/..` has `_plugins` as its textual
  // parent, and `keep/../keep` leads to a real plugin; both are refused all the same.
  const struct {
    std::string dir;
    std::string answer;
  } refusals[] = {
      {(tmp_.path() / "missing").string(), "Plugin directory does not exist."},
      {plugins().string(), outside_text},
      {(plugins() / "keep/inner").string(), outside_text},
      {(vault_ / "_plugins-old/x").string(), outside_text},
      {(plugins() / "keep/../keep").string(), outside_text},
      {(plugins() / "..").string(), outside_text},
      {outside.string(), outside_text},
  };
  for (const auto& r : refusals)
    EXPECT_EQ(fails("plugin_delete", Json{{"dir", r.dir}}.dump()), r.answer) << r.dir;
  // The refused calls must also have left the disk alone.
  EXPECT_TRUE(fs::exists(plugins() / "keep/run.sh"));
  EXPECT_TRUE(fs::exists(vault_ / "_plugins-old/x"));

  // A link is removed as the link; what it points at stays.
  EXPECT_EQ(ok("plugin_delete", Json{{"dir", (plugins() / "link").string()}}.dump()), "null");
  // `symlink_status` looks at the link itself. A plain `exists(path)` follows it, and would call a
  // dangling link gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(plugins() / "link")));
  EXPECT_EQ(test::read_text(outside / "precious.txt"), "keep me");

  host_.clear_events();
  EXPECT_EQ(ok("plugin_delete", Json{{"dir", (plugins() / "gone").string()}}.dump()), "null");
  EXPECT_FALSE(fs::exists(plugins() / "gone"));
  EXPECT_EQ(host_.events_named("vault-changed").size(), 1u);
  // The deleted plugin has left the list without a refresh being asked for. The quotes in the
  // searches match a whole JSON string, not a path that ends in the name.
  const std::string listed = ok("plugin_list", R"({"refresh":false})");
  EXPECT_NE(listed.find("\"keep\""), std::string::npos);
  EXPECT_EQ(listed.find("\"gone\""), std::string::npos);
}

TEST_F(DesktopPlugins, OpeningReachesTheHostAsUrisOrReveals) {
  add_plugin("tool", "echo\n");
  start();
  write_text(tmp_.path() / "notes.txt", "x");
  const struct {
    std::string path;
    std::string opened;  // empty: nothing opened
    std::string answer;  // empty: null
  } cases[] = {
      {"https://example.com/a b", "https://example.com/a b", ""},
      {"http://", "http://", ""},
      {"HTTPS://example.com", "", "path does not exist"},
      {"-x", "", "path does not exist"},
      {(tmp_.path() / "missing.txt").string(), "", "path does not exist"},
      {(tmp_.path() / "notes.txt").string(), platform::file_uri(tmp_.path() / "notes.txt"), ""},
  };
  for (const auto& c : cases) {
    // Opens add up over the cases, so each one is measured against the count just before it.
    const std::size_t before = host_.opens().size();
    const auto answer = call("open_external_path", Json{{"path", c.path}}.dump());
    EXPECT_EQ(answer.ok, c.answer.empty()) << c.path;
    EXPECT_EQ(answer.body, c.answer.empty() ? "null" : c.answer) << c.path;
    const auto opens = host_.opens();
    if (c.opened.empty()) {
      EXPECT_EQ(opens.size(), before) << c.path;
    } else {
      ASSERT_EQ(opens.size(), before + 1) << c.path;
      EXPECT_EQ(opens.back(), c.opened);
    }
  }
  // A program is shown, never handed to an application.
  const std::size_t opens_before = host_.opens().size();
  EXPECT_EQ(ok("plugin_open_folder", Json{{"dir", (plugins() / "tool/run.sh").string()}}.dump()),
            "null");
  EXPECT_EQ(ok("open_external_path", Json{{"path", (plugins() / "tool/run.sh").string()}}.dump()),
            "null");
  EXPECT_EQ(host_.opens().size(), opens_before);
  // One reveal from each of the two commands, in the order they were called.
  EXPECT_EQ(host_.reveals(),
            (std::vector<fs::path>{plugins() / "tool/run.sh", plugins() / "tool/run.sh"}));

  // A folder, unlike the script inside it, is opened and not revealed.
  EXPECT_EQ(ok("plugin_open_folder", Json{{"dir", (plugins() / "tool").string()}}.dump()), "null");
  EXPECT_EQ(host_.opens().back(), platform::file_uri(plugins() / "tool"));
  EXPECT_EQ(fails("plugin_open_folder", R"({"dir":"/no/such/plugin"})"),
            "Plugin directory does not exist.");

  // With the folder gone, the next command has to create it before opening it.
  fs::remove_all(plugins());
  EXPECT_EQ(ok("open_plugins_folder"), "null");
  EXPECT_TRUE(fs::is_directory(plugins()));
  EXPECT_EQ(host_.opens().back(), platform::file_uri(plugins()));

  // The command takes a path relative to the active workspace, here "Default".
  write_text(workspace("Default") / "Ideas/Plan.md", "# Plan\n");
  EXPECT_EQ(ok("open_note_in_folder", R"({"path":"Ideas/Plan.md"})"), "null");
  EXPECT_EQ(host_.reveals().back(), workspace("Default") / "Ideas/Plan.md");
  EXPECT_EQ(fails("open_note_in_folder", R"({"path":"../x.md"})"), "invalid note path: ../x.md");
  EXPECT_EQ(fails("open_note_in_folder", R"({"path":"Gone.md"})"),
            "note file does not exist on disk");
}

TEST_F(DesktopPlugins, ReferencePickAnswersAtOnceAndSendsTheChoice) {
  start();
  host_.script_folder(tmp_.path() / "Chosen Folder");
  EXPECT_EQ(ok("reference_pick", R"({"kind":"folder"})"), "null");
  // The "null" answer does not carry the choice; that arrives later as an event, so the test waits
  // before scripting the next dialog.
  ASSERT_TRUE(host_.wait_for_events("reference-picked", 1));
  host_.script_file(std::nullopt);  // cancelled
  EXPECT_EQ(ok("reference_pick", R"({"kind":"Folder"})"), "null");
  // A cancelled pick sends no event to wait for, so this polls the number of dialogs instead, for
  // about 5 seconds at most (1000 times 5 ms). Scripting the next file earlier could give it to
  // the dialog meant to be cancelled.
  for (int i = 0; i < 1000 && host_.dialogs_opened() < 2; ++i) std::this_thread::sleep_for(5ms);
  host_.script_file(tmp_.path() / "a.pdf");
  EXPECT_EQ(ok("reference_pick", R"({"kind":"file"})"), "null");
  ASSERT_TRUE(host_.wait_for_events("reference-picked", 2));
  const auto events = host_.events_named("reference-picked");
  // Three picks, two events: the cancelled one adds nothing.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].payload,
            Json({{"kind", "folder"}, {"path", (tmp_.path() / "Chosen Folder").string()}}).dump());
  EXPECT_EQ(events[1].payload,
            Json({{"kind", "file"}, {"path", (tmp_.path() / "a.pdf").string()}}).dump());
}

}  // namespace
}  // namespace kestro
