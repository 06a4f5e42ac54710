// Crash safety of the writers: the real executable saves a note, sets a
// setting or renames a linked note in a loop and is killed with SIGKILL at
// random moments. After every kill the files hold either their old content
// or exactly what an uninterrupted run writes, never a part of either.
// KESTRO_CRASH_ROUNDS sets the kills per test (default 60, the short form
// of every test run; `make crash` runs the long form), KESTRO_CRASH_SEED the
// random seed.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.hpp"
#include "cli_vault.hpp"
#include "config/profile.hpp"
#include "markdown/frontmatter.hpp"
#include "serve_fixture.hpp"
#include "test_support.hpp"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int crash_rounds() {
  return env_number("KESTRO_CRASH_ROUNDS", 60);
}

// kestro with its standard streams on /dev/null.
ChildOptions quiet() {
  return {ChildStream::null(), ChildStream::null(), ChildStream::null(), {}, {}};
}

// Runs a command to its end; answers its exit status and wall time.
struct Timed {
  int status = -1;
  Clock::duration took{};
};

Timed run_to_end(const std::vector<std::string>& args) {
  const auto start = Clock::now();
  KestroProcess child;
  if (!child.start(args, quiet())) return {};
  const int status = child.wait();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Clock::now() - start};
}

// Kills the command after `delay`; true when the kill ended it (false when
// it had finished on its own first).
bool run_and_kill(const std::vector<std::string>& args, std::chrono::microseconds delay) {
  KestroProcess child;
  if (!child.start(args, quiet())) return false;
  std::this_thread::sleep_for(delay);
  const int status = child.stop(SIGKILL);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Random kill moments spread over the time one uninterrupted run takes
// (and a little beyond, so that some runs also finish).
class KillClock {
 public:
  explicit KillClock(Clock::duration run_time)
      : rng_(static_cast<unsigned>(env_number("KESTRO_CRASH_SEED", 12345))),
        span_(std::chrono::duration_cast<std::chrono::microseconds>(run_time).count() * 6 / 5 + 1) {
  }

  std::chrono::microseconds next() {
    return std::chrono::microseconds(std::uniform_int_distribution<long>(0, span_)(rng_));
  }

 private:
  std::mt19937 rng_;
  long span_;
};

void report(const char* what, int rounds, int killed, Clock::duration run_time) {
  std::printf("%s: %d rounds, %d ended by SIGKILL, %d finished; one run takes %lld us\n", what,
              rounds, killed, rounds - killed,
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::microseconds>(run_time).count()));
}

std::vector<fs::path> files_named(const fs::path& folder, std::string_view suffix) {
  std::vector<fs::path> found;
  std::error_code ec;
  if (!fs::exists(folder, ec)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename().string().ends_with(suffix))
      found.push_back(entry.path());
  return found;
}

// A body large enough that writing it takes several system calls' worth of
// time, so kills land inside writes too.
std::string big_body(char mark) {
  std::string body = "# Crash\n\n";
  for (int i = 0; i < 4000; ++i)
    body += std::string("line ") + mark + " " + std::to_string(i) + "\n";
  return body;
}

class CrashSafety : public CliVault {
 protected:
  fs::path note(const std::string& rel) const { return workspace("Default") / rel; }
};

TEST_F(CrashSafety, NoteSaveIsOldOrNewNeverPartial) {
  const std::string head = "---\ntitle: Crash\ncreated: 2024-01-01\nupdated: 2024-01-01\n---\n\n";
  const std::string initial = head + "first\n";
  write_text(note("Crash.md"), initial);
  const fs::path content_a = tmp_.path() / "a.md";
  const fs::path content_b = tmp_.path() / "b.md";
  write_text(content_a, head + big_body('a'));
  write_text(content_b, head + big_body('b'));
  auto save = [&](const fs::path& content) {
    return std::vector<std::string>{"edit", "Crash", "--content-file", content.string()};
  };

  // What uninterrupted saves write (the date stamp is today's for all).
  ASSERT_EQ(run_to_end(save(content_a)).status, 0);
  const std::string saved_a = read_text(note("Crash.md"));
  const Timed timed = run_to_end(save(content_b));
  ASSERT_EQ(timed.status, 0);
  const std::string saved_b = read_text(note("Crash.md"));
  ASSERT_NE(saved_a, saved_b);

  KillClock clock(timed.took);
  const int rounds = crash_rounds();
  int killed = 0;
  std::string current = saved_b;
  for (int round = 0; round < rounds; ++round) {
    const bool to_a = current == saved_b;
    const std::string& wanted = to_a ? saved_a : saved_b;
    killed += run_and_kill(save(to_a ? content_a : content_b), clock.next()) ? 1 : 0;
    const std::string now = read_text(note("Crash.md"));
    ASSERT_TRUE(now == current || now == wanted)
        << "round " << round << ": " << now.size() << " bytes, neither old nor new";
    current = now;
  }
  report("note save", rounds, killed, timed.took);

  // Every backup is a whole earlier version.
  const fs::path backups = workspace("Default") / ".kestro-backups";
  int backup_count = 0;
  for (const fs::path& file : files_named(backups, "")) {
    if (file.filename().string().starts_with(".incoming-")) continue;  // not yet a backup
    const std::string copy = read_text(file);
    EXPECT_TRUE(copy == initial || copy == saved_a || copy == saved_b)
        << file << ": " << copy.size() << " bytes";
    ++backup_count;
  }
  EXPECT_GT(backup_count, 0);

  // The next save leaves no temporary file beside the note.
  ASSERT_EQ(run_to_end(save(current == saved_a ? content_b : content_a)).status, 0);
  EXPECT_TRUE(files_named(workspace("Default"), ".md.tmp").empty());
}

// The web mode's note_save: the server is killed while it answers.
TEST_F(CrashSafety, WebNoteSaveIsOldOrNewNeverPartial) {
  const std::string head = "---\ntitle: Crash\ncreated: 2024-01-01\nupdated: 2024-01-01\n---\n\n";
  write_text(note("Crash.md"), head + "first\n");
  const std::string content_a = head + big_body('a');
  const std::string content_b = head + big_body('b');
  const std::string body_a =
      JsonValue{{"cmd", "note_save"}, {"args", {{"path", "Crash.md"}, {"content", content_a}}}}
          .dump();
  const std::string body_b =
      JsonValue{{"cmd", "note_save"}, {"args", {{"path", "Crash.md"}, {"content", content_b}}}}
          .dump();
  // One server run: start, post the save, and either let it answer or kill
  // the server after `delay`. Answers how long the save took when it ran to
  // its end.
  auto save_once = [&](const std::string& body, std::optional<std::chrono::microseconds> delay,
                       bool& killed) {
    const int port = free_loopback_port();
    ServerProcess server;
    if (!server.start({"--port", std::to_string(port)})) return Clock::duration{};
    const auto start = Clock::now();
    bool answered = false;
    std::thread poster([&] {
      httplib::Client http("127.0.0.1", port);
      http.set_connection_timeout(5);
      http.set_read_timeout(30);
      auto res = http.Post("/api/invoke", body, "application/json");
      answered = res && res->status == 200;
    });
    if (delay) {
      std::this_thread::sleep_for(*delay);
      server.kill_now();
    }
    poster.join();
    killed = !answered;
    const auto took = Clock::now() - start;
    server.stop();
    return took;
  };
  bool killed = false;
  save_once(body_a, std::nullopt, killed);
  const std::string saved_a = read_text(note("Crash.md"));
  const Clock::duration took = save_once(body_b, std::nullopt, killed);
  ASSERT_FALSE(killed);
  const std::string saved_b = read_text(note("Crash.md"));
  ASSERT_NE(saved_a, saved_b);

  KillClock clock(took);
  const int rounds = crash_rounds();
  int kills = 0;
  std::string current = saved_b;
  for (int round = 0; round < rounds; ++round) {
    const bool to_a = current == saved_b;
    save_once(to_a ? body_a : body_b, clock.next(), killed);
    kills += killed ? 1 : 0;
    const std::string now = read_text(note("Crash.md"));
    ASSERT_TRUE(now == current || now == (to_a ? saved_a : saved_b))
        << "round " << round << ": " << now.size() << " bytes, neither old nor new";
    current = now;
  }
  report("web note_save", rounds, kills, took);
  save_once(current == saved_a ? body_b : body_a, std::nullopt, killed);
  EXPECT_FALSE(killed);
  EXPECT_TRUE(files_named(workspace("Default"), ".md.tmp").empty());
}

TEST_F(CrashSafety, ProfileIsOldOrNewNeverPartial) {
  ASSERT_EQ(run_to_end({"settings", "set", "theme", "theme-b"}).status, 0);
  const fs::path file = test_config_dir() / "profile.json";
  auto read_profile = [&]() -> Result<Profile> { return parse_profile_text(read_text(file)); };
  const auto profile_b = read_profile();
  ASSERT_TRUE(profile_b);
  const Timed timed = run_to_end({"settings", "set", "theme", "theme-a"});
  ASSERT_EQ(timed.status, 0);
  const auto profile_a = read_profile();
  ASSERT_TRUE(profile_a);
  const std::string text_a = read_text(file);
  ASSERT_EQ(run_to_end({"settings", "set", "theme", "theme-b"}).status, 0);
  const std::string text_b = read_text(file);

  KillClock clock(timed.took);
  const int rounds = crash_rounds();
  int killed = 0;
  std::string current = text_b;
  for (int round = 0; round < rounds; ++round) {
    const bool to_a = current == text_b;
    killed += run_and_kill({"settings", "set", "theme", to_a ? "theme-a" : "theme-b"}, clock.next())
                  ? 1
                  : 0;
    const std::string now = read_text(file);
    ASSERT_TRUE(now == current || now == (to_a ? text_a : text_b))
        << "round " << round << ": " << now;
    current = now;
  }
  report("settings set", rounds, killed, timed.took);
  // A partial file would have been taken for an invalid one and set aside.
  EXPECT_FALSE(fs::exists(test_config_dir() / "profile.json.bak"));
  ASSERT_EQ(run_to_end({"settings", "set", "theme", "theme-a"}).status, 0);
  EXPECT_FALSE(fs::exists(test_config_dir() / "profile.json.tmp"));
  EXPECT_EQ(read_text(file), text_a);
}

TEST_F(CrashSafety, RenameKeepsEveryNoteAndEachLinkOldOrNew) {
  const std::string target_body = big_body('t');
  write_note("Default", "Target.md", "Target", "", "2024-01-01", target_body);
  constexpr int kLinkers = 12;
  auto linker_body = [](int i, const std::string& name) {
    std::string body = "Links of note " + std::to_string(i) + ":\n";
    for (int k = 0; k < 5; ++k) body += "- [[" + name + "]] and [[" + name + "|label]]\n";
    return body + big_body('l');
  };
  for (int i = 0; i < kLinkers; ++i)
    write_note("Default", "Links/L" + std::to_string(i) + ".md", "L" + std::to_string(i), "",
               "2024-01-01", linker_body(i, "Target"));
  std::vector<FrontmatterSplit> linkers;
  for (int i = 0; i < kLinkers; ++i)
    linkers.push_back(split_front_matter(read_text(note("Links/L" + std::to_string(i) + ".md"))));

  // The renamed note is one file, named Target or Moved, its body whole;
  // each linking note has its own front matter and body, every link to
  // either name.
  auto check_vault = [&](int round) {
    const bool at_target = fs::exists(note("Target.md"));
    const bool at_moved = fs::exists(note("Moved.md"));
    ASSERT_NE(at_target, at_moved) << "round " << round;
    const FrontmatterSplit renamed =
        split_front_matter(read_text(note(at_target ? "Target.md" : "Moved.md")));
    ASSERT_TRUE(renamed.hasFrontmatter && renamed.readable) << "round " << round;
    ASSERT_EQ(renamed.body, target_body) << "round " << round;
    ASSERT_TRUE(renamed.frontmatter.title == "Target" || renamed.frontmatter.title == "Moved");
    for (int i = 0; i < kLinkers; ++i) {
      const FrontmatterSplit now =
          split_front_matter(read_text(note("Links/L" + std::to_string(i) + ".md")));
      ASSERT_EQ(now.frontmatter, linkers[i].frontmatter) << "round " << round << " L" << i;
      std::string body = now.body;
      for (std::size_t at; (at = body.find("[[Moved")) != std::string::npos;)
        body.replace(at, 7, "[[Target");
      ASSERT_EQ(body, linkers[i].body) << "round " << round << " L" << i;
    }
  };
  // The copies of the renamed note, under either name: each a whole
  // version, and never fewer than before a kill (a rename moves them to
  // the new name one by one).
  const fs::path backups = workspace("Default") / ".kestro-backups";
  std::size_t copies_before = 0;
  auto check_copies = [&](int round) {
    std::size_t copies = 0;
    for (const char* name : {"Target.md", "Moved.md"})
      for (const fs::path& file : files_named(backups / name, "")) {
        ASSERT_EQ(split_front_matter(read_text(file)).body, target_body) << file;
        ++copies;
      }
    ASSERT_GE(copies, copies_before) << "round " << round;
    copies_before = copies;
  };
  auto rename_args = [&]() {
    const bool at_target = fs::exists(note("Target.md"));
    return std::vector<std::string>{"rename", at_target ? "Target" : "Moved",
                                    at_target ? "Moved" : "Target"};
  };

  Timed timed = run_to_end(rename_args());
  ASSERT_EQ(timed.status, 0);
  ASSERT_TRUE(fs::exists(note("Moved.md")));
  ASSERT_NE(read_text(note("Links/L0.md")).find("[[Moved]]"), std::string::npos);
  // The first run reads a cold vault; kill moments follow a warm one.
  for (int warm = 0; warm < 2; ++warm) {
    const Timed again = run_to_end(rename_args());
    ASSERT_EQ(again.status, 0);
    timed.took = std::min(timed.took, again.took);
  }

  KillClock clock(timed.took);
  const int rounds = crash_rounds();
  int killed = 0;
  for (int round = 0; round < rounds; ++round) {
    killed += run_and_kill(rename_args(), clock.next()) ? 1 : 0;
    check_vault(round);
    check_copies(round);
    if (HasFatalFailure()) return;
  }
  report("rename with links", rounds, killed, timed.took);
  ASSERT_EQ(run_to_end(rename_args()).status, 0);
  check_vault(rounds);
  check_copies(rounds);
  // A finished rename takes along what a killed one left under the other
  // name: every copy is under the note's name now.
  const char* other = fs::exists(note("Target.md")) ? "Moved.md" : "Target.md";
  EXPECT_TRUE(files_named(backups / other, "").empty());
  EXPECT_GT(copies_before, 0u);
  // Every backup the link rewrites took is a whole version of its note.
  int backup_count = 0;
  for (int i = 0; i < kLinkers; ++i) {
    const fs::path folder =
        workspace("Default") / ".kestro-backups" / "Links" / ("L" + std::to_string(i) + ".md");
    for (const fs::path& file : files_named(folder, "")) {
      const FrontmatterSplit copy = split_front_matter(read_text(file));
      std::string body = copy.body;
      for (std::size_t at; (at = body.find("[[Moved")) != std::string::npos;)
        body.replace(at, 7, "[[Target");
      EXPECT_EQ(copy.frontmatter, linkers[i].frontmatter) << file;
      EXPECT_EQ(body, linkers[i].body) << file;
      ++backup_count;
    }
  }
  EXPECT_GT(backup_count, 0);
  // A kill between writing a rewrite and renaming it over its note leaves
  // its temporary file until that note is rewritten again.
  for (const fs::path& left : files_named(workspace("Default"), ".md.tmp"))
    std::printf("rename with links: left behind: %s\n",
                left.lexically_relative(workspace("Default")).c_str());
}

}  // namespace
}  // namespace kestro::test
