/*
 * Checks how a JavaScript plugin is run: its exit code, what it prints, the objects it sees and
 * how failures are reported. Most tests hand a short script to the fixture, which stores it as a
 * plugin, runs it and collects each output call as "stream:text". A script that fails still counts
 * as a run and gives code 1, whereas a script file that cannot be read gives an error result
 * without a code. The last test takes the whole path, from finding the sample plugin in the vault
 * to its printed report.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "config/logger.hpp"
#include "plugins/plugins.hpp"
#include "vault/guide_pages.hpp"
#include "vault_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::write_text;

class JsPluginTest : public test::LogTest {
 protected:
  // The base class has its own SetUp, which this override hides, so it has to be called
  // explicitly.
  void SetUp() override {
    LogTest::SetUp();
    workspace = vault.path() / "Workspaces" / "Default";
    fs::create_directories(workspace);
  }

  // Runs `script` as the plugin's main.js and keeps its output.
  PluginRunResult run(const std::string& script, const std::string& note = "") {
    const fs::path path = vault.path() / "_plugins" / "t" / "main.js";
    write_text(path, script);
    // Without this, the lines of an earlier run in the same test would mix with the new ones.
    lines.clear();
    auto result = run_js_plugin(path.string(), vault.path().string(), workspace.string(), note,
                                make_plugin_sink([this](std::string_view s, std::string_view t) {
                                  std::lock_guard lock(mutex);
                                  lines.push_back(std::string(s) + ":" + std::string(t));
                                }));
    EXPECT_TRUE(result) << result.error();
    // The value -99 stands for a run that could not take place. It matches none of the codes the
    // tests expect, so the caller's check fails as well.
    return result ? *result : PluginRunResult{-99, 0};
  }
  // For tests that care about the output alone; the exit code is dropped.
  std::vector<std::string> out(const std::string& script, const std::string& note = "") {
    run(script, note);
    return lines;
  }

  test::TempDir vault;
  fs::path workspace;
  std::mutex mutex;
  std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

TEST_F(JsPluginTest, ExitCodes) {
  struct Case {
    const char* script;
    int code;
  };
  // Exit works by throwing, so a script that catches the exception ends normally with 0, and a
  // script that throws the marker text itself exits with that number. Arguments are converted like
  // 32-bit integers: 2.9 becomes 2, 4294967298 is 2^32 + 2 and becomes 2, and 'x' becomes 0. A
  // number in the marker text that is out of range gives 0 and does not wrap.
  const Case cases[] = {
      {"kestro.exit(3); kestro.log('no');", 3},
      {"kestro.exit();", 0},
      {"kestro.exit('x');", 0},
      {"kestro.exit('7');", 7},
      {"kestro.exit(2.9);", 2},
      {"kestro.exit(4294967298);", 2},
      {"kestro.exit(-1);", -1},
      {"kestro.exit({valueOf() { throw 1; }});", 0},
      {"try { kestro.exit(5); } catch (e) {}", 0},
      {"throw new Error('__KESTRO_EXIT__:12');", 12},
      {"throw new Error('__KESTRO_EXIT__:99999999999');", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.script).code, c.code) << c.script;
    // Shows that exit prints no error, and that the log call after exit(3) is not reached.
    EXPECT_TRUE(lines.empty()) << c.script;
  }
  EXPECT_TRUE(log_history_snapshot().empty());
  // The code is found inside a longer error text: the minus sign counts and what follows the
  // digits is ignored. A marker without digits means 0, while a text without the marker gives no
  // value at all.
  EXPECT_EQ(plugin_exit_code("Error: __KESTRO_EXIT__:-3 at x"), -3);
  EXPECT_EQ(plugin_exit_code("Error: __KESTRO_EXIT__:-"), 0);
  EXPECT_FALSE(plugin_exit_code("Error: other"));
}

TEST_F(JsPluginTest, ErrorsGoToStderrAndTheLog) {
  // These cover a thrown error, a thrown empty string, a syntax error, module syntax in a plain
  // script, a console function that does not exist, and a value that cannot be turned into text.
  const char* scripts[] = {
      "throw new Error('boom');", "throw '';",          "let = ;",
      "import x from 'y';",       "console.warn('x');", "console.log(Symbol('s'));"};
  for (const char* script : scripts) {
    // Each script must leave exactly one log entry, so the history is emptied before every run.
    reset_logger_for_tests();
    EXPECT_EQ(run(script).code, 1) << script;
    ASSERT_EQ(lines.size(), 1u) << script;
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // "begins with" test.
    EXPECT_EQ(lines[0].rfind("stderr:plugin error: ", 0), 0u) << lines[0];
    const auto log = log_history_snapshot();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].level, "warn");
    EXPECT_EQ(log[0].source, "plugins");
    EXPECT_EQ(log[0].message.rfind("js plugin failed: ", 0), 0u);
  }
  run("throw new Error('boom');");
  EXPECT_NE(lines[0].find("boom"), std::string::npos);
  run("console.warn('x');");
  EXPECT_NE(lines[0].find("TypeError"), std::string::npos);
}

TEST_F(JsPluginTest, OutputFunctions) {
  EXPECT_EQ(out("console.log(); console.log(1, 'a', null, {}); console.error('e', 2);"
                "kestro.log(); kestro.log('one', 'two'); kestro.warn('w');"
                "kestro.log('x\\ud800y\\udc00z\\ud83d\\ude00'); kestro.log('two\\nlines');"),
            (Lines{"stdout:", "stdout:1 a null [object Object]", "stderr:e 2", "stdout:undefined",
                   "stdout:one", "stderr:w", "stdout:x\\uD800y\\uDC00z\xF0\x9F\x98\x80",
                   "stdout:two\nlines"}));
  // A plugin that replaces the string methods does not change the conversion.
  EXPECT_EQ(out("String.prototype.isWellFormed = () => true; String.prototype.charCodeAt = () => 0;"
                "kestro.log('\\udfff');"),
            (Lines{"stdout:\\uDFFF"}));
}

TEST_F(JsPluginTest, ObjectsAndProperties) {
  // This note is never created on disk; noteRel is worked out from the path alone.
  const std::string note = (workspace / "Cat" / "n.md").string();
  // Strict mode matters here: without it, the assignment to k.vault would be ignored silently
  // instead of throwing a TypeError. The key count of 0 shows that the properties cannot be
  // enumerated. The last line sets a global that the next run must not see.
  EXPECT_EQ(
      out("'use strict';"
          "const k = kestro;"
          "console.log(k.vault === " +
              json_compact(Json(vault.path().string())) +
              ", k.workspaceName, k.noteRel, k.os);"
              "console.log(Object.keys(k).length, Object.keys(globalThis).includes('kestro'));"
              "try { k.vault = 'x'; } catch (e) { console.log(e.constructor.name); }"
              "console.log(k.log.length, k.notes.length, k.write.length, k.archive.length, "
              "k.log.name, console.error.length);"
              "console.log(typeof setTimeout, typeof console.info, "
              "Object.getOwnPropertyNames(console).sort().join());"
              "console.log(/^\\d{4}-\\d\\d-\\d\\d$/.test(k.today), /^\\d\\d:\\d\\d$/.test(k.time), "
              "k.datetime.startsWith(k.today));"
              "console.log(k.backups, k.pluginDir.endsWith('/_plugins/t'));"
              "const d = Object.getOwnPropertyDescriptor(globalThis, 'console');"
              "console.log(d.writable, d.enumerable, d.configurable);"
              "globalThis.leftover = 1;",
          note),
      (Lines{"stdout:true Default Cat/n.md linux", "stdout:0 false", "stdout:TypeError",
             "stdout:1 0 2 3 log 1", "stdout:undefined undefined error,log",
             "stdout:true true true",
             "stdout:" + (fs::path(getenv("HOME")) / "KestroBackups").string() + " true",
             "stdout:false false false"}));
  // A fresh context per run; a note outside the workspace stays as it is.
  EXPECT_EQ(out("console.log(typeof leftover, kestro.note, kestro.noteRel)", "/elsewhere/x.md"),
            (Lines{"stdout:undefined /elsewhere/x.md /elsewhere/x.md"}));
  // Without a note both values are empty strings, not undefined.
  EXPECT_EQ(out("console.log(kestro.note === '' && kestro.noteRel === '')"),
            (Lines{"stdout:true"}));
}

TEST_F(JsPluginTest, PromiseJobsRunWhenTheEvaluationReturns) {
  // The engine runs pending jobs at the end of the evaluation: code after an
  // await runs, and an exit there only rejects the async function's promise.
  EXPECT_EQ(out("Promise.resolve().then(() => kestro.log('then'));"
                "(async () => { kestro.log('before'); await 0; kestro.log('after'); })();"
                "kestro.log('main');"),
            (Lines{"stdout:before", "stdout:main", "stdout:then", "stdout:after"}));
  // The exit comes after the await, so the evaluation has already succeeded and its code 0 stands.
  EXPECT_EQ(run("(async () => { await 0; kestro.exit(4); })();").code, 0);
  EXPECT_EQ(run("(async () => { await 0; throw new Error('late'); })();").code, 0);
  // Covers the last run only, as run() empties the lines first: the late error is not printed.
  EXPECT_TRUE(lines.empty());
}

TEST_F(JsPluginTest, ReadFailuresAreFailures) {
  auto missing =
      run_js_plugin((vault.path() / "none.js").string(), "", "", "", discard_plugin_output());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "cannot read " + (vault.path() / "none.js").string() +
                                 ": No such file or directory (os error 2)");
  // The byte 0xFF cannot occur in UTF-8, so the file is refused before any script runs.
  write_text(vault.path() / "bad.js", "\xff");
  auto bad = run_js_plugin((vault.path() / "bad.js").string(), "", "", "", discard_plugin_output());
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("valid UTF-8"), std::string::npos);
}

TEST_F(JsPluginTest, RunsOffTheMainThreadAndInParallel) {
  const fs::path path = vault.path() / "p.js";
  // The sum of 0 to 999 is 499500, and 499500 % 256 is 44.
  write_text(path, "let s = 0; for (let i = 0; i < 1000; i++) s += i; kestro.exit(s % 256);");
  std::vector<std::thread> threads;
  // A value of -5 would mean that a thread never stored its code, and -9 that the run failed. The
  // vector has its full size from the start and each thread writes its own element, so no lock is
  // needed.
  std::vector<int> codes(4, -5);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      auto r = run_js_plugin(path.string(), vault.path().string(), workspace.string(), "",
                             discard_plugin_output());
      codes[i] = r ? r->code : -9;
    });
  // The codes may be read only after every thread has finished.
  for (auto& t : threads) t.join();
  EXPECT_EQ(codes, (std::vector<int>(4, 499500 % 256)));
}

TEST_F(JsPluginTest, WordCountSamplePrintsItsReport) {
  const fs::path dir = vault.path() / "_plugins" / "WordCount";
  // The sample every new vault is seeded with.
  write_text(dir / "plugin.json", sample_plugin_manifest());
  write_text(dir / "main.js", sample_plugin_script());
  // The exact sizes pin the seeded files byte for byte, so a change to the sample needs new
  // numbers here.
  EXPECT_EQ(test::read_text(dir / "plugin.json").size(), 150u);
  EXPECT_EQ(test::read_text(dir / "main.js").size(), 439u);
  // Runs of blanks and line ends separate words without adding any: "one two  three\nfour\n"
  // counts as 4.
  write_text(workspace / "Ideas" / "plan.md", "one two  three\nfour\n");
  write_text(workspace / "Welcome.md", "hello world");
  // A folder whose name begins with "_" must not show up in the report.
  write_text(workspace / "_attachements" / "skip.md", "x");
  const auto plugins = discover_plugins(vault.path());
  // Guards the access to plugins[0] below.
  ASSERT_EQ(plugins.size(), 1u);
  Lines got;
  std::mutex m;
  auto result = run_plugin(plugins[0], vault.path().string(), workspace.string(),
                           (workspace / "Welcome.md").string(),
                           make_plugin_sink([&](std::string_view s, std::string_view t) {
                             std::lock_guard lock(m);
                             got.push_back(std::string(s) + ":" + std::string(t));
                           }));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->code, 0);
  // The counts are right-aligned in a column six wide, and the files follow in path order.
  EXPECT_EQ(got, (Lines{"stdout:Word count for workspace: Default", "stdout:     4  Ideas/plan.md",
                        "stdout:     2  Welcome.md", "stdout:Current note: Welcome.md"}));
}

}  // namespace
}  // namespace kestro
