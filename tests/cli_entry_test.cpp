// The process entry and the command-line entry, through the real executable:
// mode selection, help and version, the typographic-dash check and broken
// pipes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include <gtest/gtest.h>

#include "cli_usage.hpp"
#include "test_support.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::run_kestro;

// Help that was asked for goes to standard output with status 0.
const std::string kUsage = std::string(kUsageText) + "\n";
const std::string kDesktopExit = "error while running kestro: desktop support is not built yet\n";
// The note ends with its own line end, so it can be appended straight after the error line.
const std::string kDashNote =
    "note: a typographic dash (\u2013 or \u2014) is not the same as '--'; smart-dash\n"
    "      substitution in the editor that wrote your config is the usual cause.\n";

// The variable must be set: getenv gives null otherwise, and a path cannot be built from that.
fs::path config_dir() {
  return std::getenv("KESTRO_CONFIG_DIR");
}

struct Case {
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

// Each argument is shown in brackets, so failures for similar command lines can be told apart: no
// arguments print nothing, one empty argument prints [] and " list" prints [ list].
void expect_case(const Case& c) {
  const auto r = run_kestro(c.args);
  std::string line;
  for (const auto& a : c.args) line += "[" + a + "]";
  EXPECT_EQ(r.status, c.status) << line;
  EXPECT_EQ(r.out, c.out) << line;
  EXPECT_EQ(r.err, c.err) << line;
}

TEST(CliEntry, HelpAndVersionNeedNoProfile) {
  // An invalid profile must not stop the two words the entry answers itself.
  test::write_text(config_dir() / "profile.json", "{ not json");
  // The fourth case has a typographic dash after help and still succeeds, so the help word is
  // answered before the dash check.
  const std::vector<Case> cases = {
      {{"help"}, kUsage, "", 0},
      {{"-h"}, kUsage, "", 0},
      {{"--help"}, kUsage, "", 0},
      {{"help", "--json", "\u2014x"}, kUsage, "", 0},
      {{"version"}, "kestro 1.4.2\n", "", 0},
      {{"--version"}, "kestro 1.4.2\n", "", 0},
  };
  for (const auto& c : cases) expect_case(c);
}

TEST(CliEntry, TypographicDashIsRejectedBeforeTheProfileLoads) {
  const std::vector<Case> cases = {
      {{"list", "\u2014json"},
       "",
       "error: '\u2014json' is not a flag \u2014 did you mean '--json'?\n" + kDashNote,
       2},
      {{"list", "\u2013workspace", "x"},
       "",
       "error: '\u2013workspace' is not a flag \u2014 did you mean '--workspace'?\n" + kDashNote,
       2},
      // Note names and flag values are checked too; the first hit is named.
      {{"show", "\u2014Plan", "\u2014x"},
       "",
       "error: '\u2014Plan' is not a flag \u2014 did you mean '--Plan'?\n" + kDashNote,
       2},
  };
  for (const auto& c : cases) expect_case(c);
  // With neither the profile nor the vault's parent folder created, the check must have come
  // before both steps. This relies on the test starting with an empty home and configuration
  // folder.
  EXPECT_FALSE(fs::exists(config_dir() / "profile.json"));
  EXPECT_FALSE(fs::exists(fs::path(std::getenv("HOME")) / "Documents"));
}

TEST(CliEntry, OtherFirstWordsStartTheDesktop) {
  // A command word counts only when it comes first and matches exactly: other letter case, a
  // leading space or an unknown word before it all lead to the desktop, as does an empty command
  // line.
  const std::vector<Case> cases = {
      {{}, "", kDesktopExit, 101},
      {{""}, "", kDesktopExit, 101},
      {{"HELP"}, "", kDesktopExit, 101},
      {{"Help"}, "", kDesktopExit, 101},
      {{"--HELP"}, "", kDesktopExit, 101},
      {{"--json"}, "", kDesktopExit, 101},
      {{"-x"}, "", kDesktopExit, 101},
      {{"Plan.md"}, "", kDesktopExit, 101},
      {{"x", "list"}, "", kDesktopExit, 101},
      {{" list"}, "", kDesktopExit, 101},
  };
  for (const auto& c : cases) expect_case(c);
}

// Spawns kestro with SIGPIPE at its default and the given descriptors for
// stdin/stdout/stderr (-1 closes it); answers the raw wait status.
int spawn_raw(const std::vector<std::string>& args, int in_fd, int out_fd, int err_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The index is the descriptor number in the child. The actions run in this order, so a
  // descriptor meant for a later target must not have the number of an earlier one, which is
  // already closed or replaced by then.
  const int fds[3] = {in_fd, out_fd, err_fd};
  for (int target = 0; target < 3; ++target) {
    if (fds[target] < 0) {
      posix_spawn_file_actions_addclose(&actions, target);
    } else {
      posix_spawn_file_actions_adddup2(&actions, fds[target], target);
    }
  }
  posix_spawnattr_t attr;
  // An ignored signal stays ignored across exec, so a test runner that ignores SIGPIPE would hide
  // the case under test. The signal set has no effect without the POSIX_SPAWN_SETSIGDEF flag.
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> argv_s{test::kestro_binary()};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  // The pointers lead into argv_s, which must not change until the spawn is done. The list has to
  // end with a null pointer.
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Closed standard streams are covered by cli_streams.test.sh.
TEST(CliEntry, ABrokenPipeDoesNotKillTheProcess) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  // Closing the reading end before the spawn means there is never a reader, so output to the pipe
  // raises SIGPIPE or fails with EPIPE.
  close(pipe_fds[0]);
  const int status = spawn_raw({"help"}, -1, pipe_fds[1], -1);
  close(pipe_fds[1]);
  EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
}

}  // namespace
}  // namespace kestro
