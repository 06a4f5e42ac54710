// The process entry and the command-line entry, through the real executable:
// mode selection, help and version, the typographic-dash check and broken
// pipes.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "cli/cli_usage.hpp"
#include "cli_vault.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::CliCase;
using test::expect_cli;
using test::run_kestro;
using test::test_config_dir;

const std::string kUsage = std::string(kUsageText) + "\n";
// Tests run without a display (tests/isolated.sh), so the desktop start
// ends where the window would open.
const std::string kDesktopExit =
    "error while running kestro: cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)\n";
const std::string kDashNote =
    "note: a typographic dash (\u2013 or \u2014) is not the same as '--'; smart-dash\n"
    "      substitution in the editor that wrote your config is the usual cause.\n";

TEST(CliEntry, HelpAndVersionNeedNoProfile) {
  // An invalid profile must not stop the two words the entry answers itself.
  test::write_text(test_config_dir() / "profile.json", "{ not json");
  const std::vector<CliCase> cases = {
      {{"help"}, kUsage, "", 0},
      {{"-h"}, kUsage, "", 0},
      {{"--help"}, kUsage, "", 0},
      {{"help", "--json", "\u2014x"}, kUsage, "", 0},
      {{"version"}, "kestro 1.4.2\n", "", 0},
      {{"--version"}, "kestro 1.4.2\n", "", 0},
  };
  for (const auto& c : cases) expect_cli(c);
}

TEST(CliEntry, TypographicDashIsRejectedBeforeTheProfileLoads) {
  const std::vector<CliCase> cases = {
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
  for (const auto& c : cases) expect_cli(c);
  EXPECT_FALSE(fs::exists(test_config_dir() / "profile.json"));
  EXPECT_FALSE(fs::exists(fs::path(std::getenv("HOME")) / "Documents"));
}

TEST(CliEntry, OtherFirstWordsStartTheDesktop) {
  const std::vector<CliCase> cases = {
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
  for (const auto& c : cases) expect_cli(c);
}

// Closed standard streams are covered by cli_streams.test.sh.
TEST(CliEntry, ABrokenPipeDoesNotKillTheProcess) {
  int pipe_fds[2];
  ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
  close(pipe_fds[0]);
  const int status = test::spawn_kestro_raw({"help"}, -1, pipe_fds[1], -1);
  close(pipe_fds[1]);
  EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
}

}  // namespace
}  // namespace kestro
