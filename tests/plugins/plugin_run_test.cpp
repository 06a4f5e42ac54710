/*
 * Runs small shell, Python and JavaScript plugins for real and checks exit codes, the lines of
 * each output stream, the log and start errors. The fixture writes an entry into a temporary vault
 * with plugin(), and run() hands its PluginMeta to run_plugin with the sink of the shared
 * Collector. Output and log are read once run() has returned. Both pile up within a test, so they
 * are cleared before a second run's lines are counted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>
#include <thread>

#include "config/logger.hpp"
#include "plugins/plugins.hpp"
#include "vault/backup.hpp"
#include "vault_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::write_text;

// Collects every line with its stream, safe for the two reader threads.
struct Collector {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> lines;
  PluginOutputSink sink() {
    // The sink holds a pointer to this Collector, which must therefore outlive the run. The views
    // are copied into strings here.
    return make_plugin_sink([this](std::string_view stream, std::string_view text) {
      std::lock_guard lock(mutex);
      lines.emplace_back(stream, text);
    });
  }
  // Takes no lock, so it belongs after run() has returned.
  std::vector<std::string> of(const std::string& stream) {
    std::vector<std::string> out;
    for (const auto& [s, t] : lines)
      if (s == stream) out.push_back(t);
    return out;
  }
};

class ShellPluginTest : public test::LogTest {
 protected:
  PluginMeta plugin(const std::string& entry, const std::string& body,
                    std::vector<std::string> args = {}, bool executable = false) {
    const fs::path dir = vault.path() / "_plugins" / "p";
    write_text(dir / entry, body);
    // An entry without an extension is started directly and needs the execute bit; a script handed
    // to sh or python3 does not.
    if (executable) fs::permissions(dir / entry, fs::perms::owner_all);
    return PluginMeta{"P", "", "", entry, std::move(args), dir.string()};
  }
  Result<PluginRunResult> run(const PluginMeta& meta, const std::string& note = "") {
    return run_plugin(meta, vault.path().string(),
                      (vault.path() / "Workspaces" / "Default").string(), note, out.sink());
  }
  std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    for (const auto& e : log_history_snapshot()) lines.push_back(e.level + " " + e.message);
    return lines;
  }
  test::TempDir vault;
  Collector out;
};

TEST(PluginEntry, ExtensionRuleAndCommand) {
  // The extension is what follows the last dot, lower-cased; a name with nothing before or after
  // that dot has none.
  EXPECT_EQ(plugin_entry_extension("main.JS"), "js");
  EXPECT_EQ(plugin_entry_extension("a.b.Py"), "py");
  EXPECT_EQ(plugin_entry_extension(".js"), "");
  EXPECT_EQ(plugin_entry_extension("tool."), "");
  EXPECT_EQ(plugin_entry_extension("main.js.bak"), "bak");
  EXPECT_EQ(plugin_entry_extension("/x/.."), "");
  const auto sh = shell_plugin_command("/p/tool.SH");
  EXPECT_EQ(sh.program, "sh");
  EXPECT_EQ(sh.args, (std::vector<std::string>{"/p/tool.SH"}));
  EXPECT_EQ(shell_plugin_command("/p/x.PY").program, "python3");
  const auto self = shell_plugin_command("/p/tool");
  EXPECT_EQ(self.program, "/p/tool");
  EXPECT_TRUE(self.args.empty());
  // {vault} is filled before {note}: "{vault}/x" becomes "/v{note}/x" and then "/v/n.md/x". On the
  // next line a {vault} brought in by the note stays as text.
  EXPECT_EQ(substitute_plugin_placeholders("{vault}/x", "/v{note}", "/w", "/n.md"), "/v/n.md/x");
  EXPECT_EQ(substitute_plugin_placeholders("{note}{vault}", "V", "W", "{vault}"), "{vault}V");
}

TEST_F(ShellPluginTest, StreamsBothOutputsLineByLine) {
  // The carriage return goes with its newline and blank lines are kept. 'last' has no newline, so
  // the next echo continues the same line: "lastenv=1 ...".
  const auto meta = plugin("run.sh",
                           "printf 'a\\r\\nb\\n\\n\\n'; echo err1 >&2; printf 'last'\n"
                           "echo \"env=$KESTRO_SKIP_BACKUP cwd=$(pwd)\"\nexit 3\n");
  // The parent's value is 0 and the plugin must still see 1, so the run has to set the variable
  // itself and not pass on what it inherits.
  setenv("KESTRO_SKIP_BACKUP", "0", 1);
  auto result = run(meta);
  unsetenv("KESTRO_SKIP_BACKUP");
  ASSERT_TRUE(result) << result.error();
  // A non-zero exit is a finished run, so it arrives as a code and not as an error.
  EXPECT_EQ(result->code, 3);
  EXPECT_EQ(out.of("stdout"),
            (std::vector<std::string>{"a", "b", "", "", "lastenv=1 cwd=" + meta.dir}));
  EXPECT_EQ(out.of("stderr"), (std::vector<std::string>{"err1"}));
  const auto log = log_lines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "info running P " + meta.dir + "/run.sh ");
  EXPECT_EQ(log[1].rfind("error P finished with code 3 in ", 0), 0u) << log[1];
}

TEST_F(ShellPluginTest, PythonExecutableAndPlaceholders) {
  // With no note, {note} turns into an empty argument that is still passed, hence the '' in the
  // printed list.
  const auto py = plugin("x.PY", "import sys\nprint(sys.argv[1:])\n", {"{vault}/x", "{note}"});
  auto result = run(py);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->code, 0);
  EXPECT_EQ(out.of("stdout"),
            (std::vector<std::string>{"['" + vault.path().string() + "/x', '']"}));
  EXPECT_EQ(log_lines().back().rfind("info P finished with code 0 in ", 0), 0u);

  out.lines.clear();
  const auto tool = plugin("tool", "#!/bin/sh\necho \"$1|$2\"\n", {"{workspace}", "{note}"}, true);
  auto second = run(tool, "/n.md");
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(
      out.of("stdout"),
      (std::vector<std::string>{(vault.path() / "Workspaces" / "Default").string() + "|/n.md"}));
}

TEST_F(ShellPluginTest, SignalGivesMinusOneAndMissingEntryCannotStart) {
  // $$ is the shell's own process id. A process ended by a signal has no exit code, hence -1; what
  // it wrote before is still delivered.
  auto killed = run(plugin("k.sh", "echo before\nkill -9 $$\n"));
  ASSERT_TRUE(killed);
  EXPECT_EQ(killed->code, -1);
  EXPECT_EQ(out.of("stdout"), (std::vector<std::string>{"before"}));
  EXPECT_EQ(log_lines().back().rfind("error P finished with code -1 in ", 0), 0u);

  reset_logger_for_tests();
  auto meta = plugin("gone", "", {}, true);
  fs::remove(fs::path(meta.dir) / "gone");
  auto missing = run(meta);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "cannot start P: No such file or directory (os error 2)");
  EXPECT_EQ(log_lines().size(), 1u);  // only the running line

  auto not_exec = run(plugin("plain", "echo hi\n"));
  ASSERT_FALSE(not_exec);
  EXPECT_EQ(not_exec.error(), "cannot start P: Permission denied (os error 13)");
}

TEST_F(ShellPluginTest, InvalidUtf8LineIsDeliveredWithReplacement) {
  // \377 is the byte 0xFF, which UTF-8 never uses; it becomes U+FFFD (EF BF BD) and the lines
  // after it still arrive.
  auto result = run(
      plugin("u.sh", "echo ok >&2; printf 'bad \\377 line\\n' >&2; echo after >&2; echo out\n"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->code, 0);
  EXPECT_EQ(out.of("stderr"), (std::vector<std::string>{"ok", "bad \xEF\xBF\xBD line", "after"}));
  EXPECT_EQ(out.of("stdout"), (std::vector<std::string>{"out"}));
}

TEST_F(ShellPluginTest, JavaScriptEntrySetsThePluginFlagOnlyDuringTheRun) {
  // The uncaught throw gives code 1, and the line logged before it still reaches stdout.
  const auto meta = plugin("main.JS", "kestro.log('js ' + kestro.os); throw new Error('x');");
  auto result = run(meta);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->code, 1);
  EXPECT_EQ(out.of("stdout"), (std::vector<std::string>{"js linux"}));
  EXPECT_FALSE(plugin_running());
  EXPECT_EQ(log_lines().front(), "info running P (embedded js)");
  EXPECT_EQ(json_compact(plugin_run_result_to_value({-1, 5})), R"({"code":-1,"durationMs":5})");
  EXPECT_EQ(json_compact(plugin_output_payload("P", "stdout", "l")),
            R"({"line":"l","plugin":"P","stream":"stdout"})");
}

}  // namespace
}  // namespace kestro
