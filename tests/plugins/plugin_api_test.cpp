/*
 * Checks what plugin scripts can do to files, programs and the network. In the fixture tests small
 * scripts run against a temporary vault, and the lines they print are compared in one go with a
 * list of expected lines. The path sandbox and the proxy lookup are called directly from C++,
 * without a script. Files made by one script stay for the next one in the same test, so the order
 * of the runs matters. The archive test also unpacks its results with the system's tar and gzip.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "plugins/js/plugin_fetch.hpp"
#include "plugins/plugins.hpp"
#include "test_support.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::write_text;
using Lines = std::vector<std::string>;

// A temporary vault with a workspace, and a way to run a script in it.
class PluginApiTest : public ::testing::Test {
 protected:
  // The workspace lies two levels below the vault, which is why "../.." in a script's path reaches
  // the vault itself.
  void SetUp() override {
    workspace = vault.path() / "Workspaces" / "Default";
    fs::create_directories(workspace);
  }

  // Overwrites the same main.js on each call, runs it and returns what it printed. Text sent to
  // stderr gets a leading "!", so an unexpected plugin error breaks the comparison with the
  // expected lines. The exit code is not looked at.
  Lines out(const std::string& script) {
    const fs::path path = vault.path() / "_plugins" / "t" / "main.js";
    write_text(path, script);
    Lines lines;
    std::mutex m;
    auto result = run_js_plugin(path.string(), vault.path().string(), workspace.string(), "",
                                make_plugin_sink([&](std::string_view s, std::string_view t) {
                                  // The mutex keeps the vector whole whichever thread calls the
                                  // sink.
                                  std::lock_guard lock(m);
                                  lines.push_back((s == "stderr" ? "!" : "") + std::string(t));
                                }));
    EXPECT_TRUE(result) << result.error();
    return lines;
  }
  // Turns a path into a quoted and escaped JSON string, which can be pasted into a script as a
  // JavaScript string literal.
  std::string js_text(const fs::path& p) { return json_compact(Json(p.string())); }

  test::TempDir vault;
  fs::path workspace;
};

// The files named here are never created: the answers come from the text of the path. HOME must be
// set, because the getenv result goes straight into fs::path.
TEST_F(PluginApiTest, SandboxResolvesLexically) {
  const fs::path backups = fs::path(getenv("HOME")) / "KestroBackups";
  const PluginHostContext host{vault.path().string(), workspace.string(), backups, nullptr};
  // ASSERT_TRUE returns from this lambda, not from the test, so the remaining cases still run
  // after a failure.
  const auto ok = [&](const std::string& arg, const fs::path& want) {
    auto got = resolve_sandboxed_path(host, arg);
    ASSERT_TRUE(got) << arg << ": " << got.error();
    EXPECT_EQ(*got, want) << arg;
  };
  ok("notes/a.md", workspace / "notes" / "a.md");
  ok("./a/./b.md", workspace / "a" / "b.md");
  ok("", workspace);
  // From Workspaces/Default the two ".." steps land on the vault, which is still inside the
  // sandbox.
  ok("../../_plugins/x/plugin.json", vault.path() / "_plugins" / "x" / "plugin.json");
  ok((backups / "x.tgz").string(), backups / "x.tgz");
  // The doubled and the trailing slash must both vanish. A kept trailing slash would add an empty
  // last element and make the fs::path comparison fail.
  ok(vault.path().string() + "//a/", vault.path() / "a");
  const auto refused = [&](const std::string& arg, const std::string& error) {
    auto got = resolve_sandboxed_path(host, arg);
    ASSERT_FALSE(got) << arg;
    EXPECT_EQ(got.error(), error);
  };
  // Three steps up from the workspace give the vault's parent, one level too far.
  refused("../../..", "path outside vault/backups sandbox: ../../..");
  refused("/etc/passwd", "path outside vault/backups sandbox: /etc/passwd");
  // A sibling whose name merely begins with the vault's name is outside, so comparing the paths as
  // plain string prefixes would not be enough.
  refused(vault.path().string() + "x/a",
          "path outside vault/backups sandbox: " + vault.path().string() + "x/a");
  // Climbing above the root has its own message, different from the one for a path that resolves
  // to a folder outside.
  refused("/../x", "path escapes sandbox: /../x");
  // A NUL ends the path for the system: this one names the vault's parent.
  const std::string nul_tail = vault.path().string() + "/.." + std::string(1, '\0');
  // The last component is three bytes long here, so it is not equal to ".." in a plain comparison.
  // The NUL is added through std::string(1, '\0') because a literal "\0" would append nothing.
  refused(nul_tail, "path escapes sandbox: " + nul_tail);
  // The replace swaps all 40 dots for the run of "../" steps. They climb past the root, hence the
  // escape message and not the "outside" one.
  refused(std::string(40, '.').replace(0, 40, "../../../../../../../../../../../../../../"),
          "path escapes sandbox: ../../../../../../../../../../../../../../");
}

TEST_F(PluginApiTest, FileFunctions) {
  write_text(workspace / "b.md", "bee");
  write_text(workspace / "A.md", "a");
  write_text(workspace / "NOTE.MD", "");
  write_text(workspace / "README.txt", "");
  // Hidden files appear in neither listing, while _x/in.md below is missing from notes() but
  // present in files('.').
  write_text(workspace / ".hidden.md", "");
  write_text(workspace / "_x" / "in.md", "");
  write_text(workspace / "x.md" / "deep.md", "");
  write_text(workspace / "Cat" / "a.tar.gz", "12345");
  fs::create_symlink(workspace, workspace / "Cat" / "loop");  // a cycle
  // A link with a missing target is still listed, with size and time 0 and empty date strings.
  fs::create_symlink(workspace / "missing", workspace / "Cat" / "broken.md");
  // In the result for 'Cat', rel is "a.tar.gz" and not "Cat/a.tar.gz": it is relative to the
  // folder that was listed. The name loses its last extension alone, giving "a.tar". Calling
  // files() without an argument lists nothing, unlike files('.').
  EXPECT_EQ(
      out("console.log(kestro.notes().map(n => n.rel).join());"
          "console.log(kestro.files('.').map(n => n.rel).join());"
          "console.log(kestro.files().length);"
          "const f = kestro.files('Cat').find(n => n.file === 'a.tar.gz');"
          "console.log(Object.keys(f).join(), f.name, f.size, f.rel, f.abs === " +
          js_text(workspace / "Cat" / "a.tar.gz") +
          ", /^\\w+day$/.test(f.weekday));"
          "const b = kestro.files('Cat').find(n => n.file === 'broken.md');"
          "console.log(b.size, b.mtimeMs, b.mtimeDate === '', b.weekday === '');"),
      (Lines{"A.md,Cat/broken.md,NOTE.MD,b.md,x.md/deep.md",
             "A.md,Cat/a.tar.gz,Cat/broken.md,NOTE.MD,README.txt,_x/in.md,b.md,x.md/deep.md", "0",
             "abs,file,mtimeDate,mtimeMs,name,rel,size,weekday a.tar 5 a.tar.gz true true",
             "0 0 true true"}));

  // Missing parent folders are created by write, and a missing text is written as "undefined".
  // "héllo" has 5 letters but size 6, as é takes two bytes in UTF-8. Neither a folder that still
  // has content nor a missing path makes remove throw: 'm' simply stays because it holds 'n'. The
  // loop then prints one message for each failing call.
  EXPECT_EQ(
      out("kestro.write('new/deep/n.md', 'héllo');"
          "console.log(kestro.read('new/deep/n.md'), kestro.exists('new'), kestro.exists('nope'));"
          "kestro.write('only');"
          "console.log(kestro.read('only'));"
          "kestro.mkdir('m/n'); kestro.mkdir('m/n');"
          "kestro.remove('m'); kestro.remove('missing'); kestro.remove('only');"
          "console.log(kestro.exists('m/n'), kestro.exists('only'), kestro.stat('nope'));"
          "const s = kestro.stat('new/deep/n.md');"
          "console.log(s.rel, s.size, kestro.stat(kestro.backups) === null);"
          "for (const bad of [() => kestro.read(''), () => kestro.read('/etc/hostname'),"
          "    () => kestro.write('b.md/x', 'y'), () => kestro.mkdir('b.md'), () => "
          "kestro.files('/tmp')]) {"
          "  try { bad(); } catch (e) { console.log(e.message); } }"),
      (Lines{"héllo true false", "undefined", "true false null", "new/deep/n.md 6 true",
             "read " + workspace.string() + ": Is a directory (os error 21)",
             "path outside vault/backups sandbox: /etc/hostname", "Not a directory (os error 20)",
             "Not a directory (os error 20)", "path outside vault/backups sandbox: /tmp"}));
  EXPECT_TRUE(fs::exists(workspace / "m" / "n"));
  // Backups folder: allowed; stat gives the whole path as rel.
  const fs::path backups = fs::path(getenv("HOME")) / "KestroBackups";
  // The target lies below HOME and not in the temporary vault, so b.txt lands in whatever home
  // folder the tests run with.
  EXPECT_EQ(out("kestro.write(kestro.backups + '/b.txt', 'x');"
                "console.log(kestro.stat(kestro.backups + '/b.txt').rel);"),
            (Lines{(backups / "b.txt").string()}));
}

// Each folder holding two links to the next, 20 levels: walked path by
// path the note at the end would be listed 2^20 times. Each folder is
// walked once, so it is listed once, under the first path in name order.
TEST_F(PluginApiTest, FileWalksTakeEachFolderOnce) {
  constexpr int kLevels = 20;
  // The lattice is outside the workspace and is reached through the link "Lattice" made further
  // down.
  const fs::path lattice = vault.path() / "lattice";
  for (int level = 0; level < kLevels; ++level)
    for (const char* link : {"a", "b"}) {
      fs::create_directories(lattice / std::to_string(level));
      // The target of each link does not exist yet when the link is made, which create_symlink
      // accepts. The last level, 20, comes into being when End.md is written.
      fs::create_symlink(lattice / std::to_string(level + 1),
                         lattice / std::to_string(level) / link);
    }
  write_text(lattice / std::to_string(kLevels) / "End.md", "end");
  fs::create_symlink(lattice / "0", workspace / "Lattice");
  write_text(workspace / "Real" / "N.md", "n");
  fs::create_symlink(workspace / "Real", workspace / "LinkA");
  // A relative target is resolved from the folder that holds the link, so this names the same
  // folder as LinkA.
  fs::create_symlink("Real", workspace / "LinkB");
  // Builds the first path in name order: "Lattice", then "/a" 20 times from level 0 to level 20,
  // then the note. For the same reason N.md is expected under LinkA, which sorts before LinkB and
  // Real.
  std::string end = "Lattice";
  for (int level = 0; level < kLevels; ++level) end += "/a";
  end += "/End.md";

  // The steady clock is not moved by changes of the system time, which could otherwise upset the
  // limit below.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(out("console.log(kestro.notes().map(n => n.rel).join());"
                "console.log(kestro.files('.').map(n => n.rel).join());"),
            (Lines{end + ",LinkA/N.md", end + ",LinkA/N.md"}));
  // Generous for a loaded machine and the sanitizer build (the engine's
  // start included); listing 2^20 files takes minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

TEST_F(PluginApiTest, ExecRunsProgramsInTheVault) {
  // Each part of this script shows one rule. The arguments arrive unsplit ("a b" stays one), the
  // working folder is the vault, and KESTRO_SKIP_BACKUP is set to 1. Standard input is at its end,
  // so read fails and "got" is not printed. The byte \377 is not valid UTF-8 and comes back as
  // U+FFFD.
  write_text(vault.path() / "show.sh",
             "printf '%s|' \"$@\"; echo \"$(pwd) $KESTRO_SKIP_BACKUP\"; read x && echo got; "
             "printf 'bad \\377' >&2; exit 4\n");
  // A program that cannot be started gives code -1 and an extra "error" key instead of an
  // exception. One killed by a signal also gives -1. Any object with a length and numbered entries
  // serves as the argument list, and even a length of -1 lets both entries through. An exception
  // from a getter reaches the script.
  EXPECT_EQ(
      out("const r = kestro.exec('sh', ['show.sh', 'a b', 'c']);"
          "console.log(Object.keys(r).join(), r.code, r.stdout, r.stderr);"
          "console.log(kestro.exec('sh', 'show.sh').stdout);"
          "const n = kestro.exec();"
          "console.log(Object.keys(n).join(), n.code, n.error);"
          "console.log(kestro.exec('sh', {length: 3, 0: '-c', 1: 'echo $0', 2: 'zero'}).stdout);"
          "console.log(kestro.exec('sh', {length: -1, 0: '-c', 1: 'echo big'}).stdout);"
          "try { kestro.exec('sh', {get length() { throw new Error('len'); }}); } catch (e) { "
          "console.log(e.message); }"
          "console.log(kestro.exec('sh', ['-c', 'kill -9 $$']).code);"),
      (Lines{"code,stderr,stdout 4 a b|c|" + vault.path().string() + " 1\n bad \xEF\xBF\xBD", "",
             "code,error,stderr,stdout -1 No such file or directory (os error 2)", "zero\n",
             "big\n", "len", "-1"}));
}

// The server runs on its own thread and the script on this one. The port is bound before that
// thread starts, so its number is known when the script text is put together.
TEST_F(PluginApiTest, FetchStatusAgainstALocalServer) {
  httplib::Server server;
  std::string agent;
  std::mutex m;
  server.Get("/ok", [&](const httplib::Request& req, httplib::Response& res) {
    // The handler runs on a server thread, hence the lock around agent.
    std::lock_guard lock(m);
    agent = req.get_header_value("User-Agent");
    res.set_content(std::string(1 << 20, 'x'), "text/plain");
  });
  server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("not here", "text/plain");
  });
  server.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
    // The redirect carries a body of its own, yet the expected status is 200 from /ok: the
    // redirect is followed.
    res.set_content("moved body", "text/plain");
    res.set_redirect("/ok", 301);
  });
  server.Get("/loop", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/loop", 302);
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  // This must stay ahead of the thread: returning from the test with a joinable std::thread would
  // end the program.
  ASSERT_GT(port, 0);
  std::thread listener([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();
  int closed_port;
  {
    // The port is bound but its server is never started, so nothing answers there and the fetch
    // must give 0.
    httplib::Server other;
    closed_port = other.bind_to_any_port("127.0.0.1");
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  // Failures are reported as status 0 and do not throw: the endless redirect, the unanswered port,
  // an address without a scheme and an ftp one. The scheme may be in capitals, and a Symbol as the
  // timeout is tolerated.
  const auto lines =
      out("for (const u of ['/ok', '/missing', '/moved', '/loop'])"
          "  console.log(kestro.fetchStatus('" +
          base +
          "' + u, 5));"
          "console.log(kestro.fetchStatus('HTTP://127.0.0.1:" +
          std::to_string(port) +
          "/ok'));"
          "console.log(kestro.fetchStatus('http://127.0.0.1:" +
          std::to_string(closed_port) +
          "/'));"
          "console.log(kestro.fetchStatus('127.0.0.1:" +
          std::to_string(port) +
          "/ok'), kestro.fetchStatus('ftp://127.0.0.1/'));"
          "console.log(kestro.fetchStatus('" +
          base + "/ok', Symbol()));");
  // The listener thread returns once the server is stopped, so joining it first would wait
  // forever.
  server.stop();
  listener.join();
  EXPECT_EQ(lines, (Lines{"200", "404", "200", "0", "200", "0", "0 0", "200"}));
  // Read without the lock, as the server thread has been joined by now.
  EXPECT_EQ(agent, "Kestro-LinkChecker/2.0");
}

// Each step adds one variable and asks again, so the order of the steps is part of the test. A
// blank value is passed over, ALL_PROXY wins over HTTP_PROXY, and a value with an unknown scheme
// falls back to the next one.
TEST(PluginProxy, ResolvedFromTheEnvironmentInOrder) {
  setenv("HTTP_PROXY", "http://h:1", 1);
  setenv("https_proxy", "  ", 1);
  EXPECT_EQ(plugin_proxy_from_env(), "http://h:1");
  setenv("ALL_PROXY", "socks5://s:2", 1);
  EXPECT_EQ(plugin_proxy_from_env(), "socks5://s:2");
  setenv("ALL_PROXY", "bogus://x", 1);
  EXPECT_EQ(plugin_proxy_from_env(), "http://h:1");
  setenv("no_proxy", "b", 1);
  EXPECT_EQ(plugin_no_proxy_from_env(), "b");
  // With both spellings set, the capital one wins.
  setenv("NO_PROXY", "a,c", 1);
  EXPECT_EQ(plugin_no_proxy_from_env(), "a,c");
  // The variables belong to the whole process and would otherwise leak into later tests. The empty
  // result below also needs an environment with no other proxy setting.
  for (const char* n : {"HTTP_PROXY", "https_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
    unsetenv(n);
  EXPECT_EQ(plugin_proxy_from_env(), "");
}

// The entry names of a .tar.gz, in archive order.
Lines tar_list(const fs::path& archive) {
  // Error text from tar is merged into the output, so a broken archive shows up as odd names in
  // the comparison. The path is put in single quotes and must not contain one itself.
  const std::string cmd = "tar -tzf '" + archive.string() + "' 2>&1";
  Lines names;
  FILE* pipe = popen(cmd.c_str(), "r");
  char buf[4096];
  std::string all;
  while (pipe != nullptr && fgets(buf, sizeof buf, pipe) != nullptr) all += buf;
  if (pipe != nullptr) pclose(pipe);
  std::size_t start = 0;
  // Takes the text up to each newline as a name; a last piece without a newline is dropped.
  for (std::size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
    names.push_back(all.substr(start, nl - start));
  return names;
}

// Returns the unpacked bytes, or an empty string if the pipe cannot be opened. It reads with fread
// and appends by length because a tar stream is full of NUL bytes, which line functions would cut
// at.
std::string gunzip(const fs::path& archive) {
  std::string all;
  FILE* pipe = popen(("gzip -dc '" + archive.string() + "'").c_str(), "r");
  char buf[4096];
  std::size_t n;
  while (pipe != nullptr && (n = fread(buf, 1, sizeof buf, pipe)) > 0) all.append(buf, n);
  if (pipe != nullptr) pclose(pipe);
  return all;
}

TEST_F(PluginApiTest, ArchiveWritesTheTreeDepthFirst) {
  const fs::path notes = workspace / "Notes";
  write_text(notes / "a.md", "alpha");
  write_text(notes / "Sub" / "b.md", "beta");
  write_text(notes / ".git" / "config", "x");
  // Exclusions match the name of an entry at any depth, whether file or folder, so this one is
  // left out too. 'Sub/b.md' in the script's list matches nothing, and b.md stays in the archive.
  write_text(notes / "Sub" / ".git", "file named .git");
  fs::create_directories(notes / "Empty");
  fs::create_symlink(notes / "a.md", notes / "Sub" / "link.md");
  fs::create_symlink(notes, notes / "Sub" / "up");  // a cycle
  // The archive is written into the very folder being packed and must not contain itself. A
  // missing source is no error and still gives a valid, empty archive.
  const auto lines =
      out("const size = kestro.archive('Notes', 'Notes/out.tar.gz', ['.git', 'Sub/b.md']);"
          "console.log(size === kestro.stat('Notes/out.tar.gz').size);"
          "console.log(kestro.archive('Missing', 'out/empty.tgz'));"
          "for (const args of [['Notes', '/tmp/x.tgz'], ['/etc', 'x.tgz']]) {"
          "  try { kestro.archive(...args); } catch (e) { console.log(e.message); } }");
  // The lines are read by index below, so a wrong count has to stop the test here.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "true");
  EXPECT_EQ(lines[2], "path outside vault/backups sandbox: /tmp/x.tgz");
  EXPECT_EQ(lines[3], "path outside vault/backups sandbox: /etc");
  EXPECT_FALSE(fs::exists("/tmp/x.tgz"));
  Lines names = tar_list(notes / "out.tar.gz");
  EXPECT_EQ(names.front(), "Notes/a.md");
  // The first entry is fixed: a.md comes ahead of the contents of Sub, although "Sub" sorts first
  // by byte value. The rest is sorted because its order is not part of the check. The folder Empty
  // has no entry.
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names, (Lines{"Notes/a.md", "Notes/Sub/b.md", "Notes/Sub/link.md"}));
  const std::string tar = gunzip(notes / "out.tar.gz");
  // A tar stream consists of 512-byte blocks and ends with two zero blocks, 1024 bytes. The size
  // check also protects the subtraction below, which would wrap around for a shorter stream.
  ASSERT_GE(tar.size(), 1024u);
  EXPECT_EQ(tar.size() % 512, 0u);
  EXPECT_EQ(tar.substr(tar.size() - 1024), std::string(1024, '\0'));
  EXPECT_NE(tar.find("alpha"), std::string::npos);
  // An empty source: only the end of the tar stream.
  EXPECT_EQ(gunzip(workspace / "out" / "empty.tgz"), std::string(1024, '\0'));
  EXPECT_EQ(lines[1], std::to_string(fs::file_size(workspace / "out" / "empty.tgz")));

  // Added only now, because a broken link makes the whole archive call fail and would have spoiled
  // the run above. Listing functions, in contrast, accept such links.
  fs::create_symlink(notes / "gone", notes / "Sub" / "broken");
  EXPECT_EQ(out("try { kestro.archive('Notes', 'x.tgz'); } catch (e) { console.log(e.message); }"),
            (Lines{"archive error on " + (notes / "Sub" / "broken").string() +
                   ": No such file or directory (os error 2)"}));
}

}  // namespace
}  // namespace kestro
