// The search command through the real executable: every workspace, the
// first excerpt (coloured only on a terminal), and the JSON form.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "cli/cli_usage.hpp"
#include "cli_vault.hpp"
#include "kestro_process.hpp"

namespace kestro::test {
namespace {

class CliSearch : public CliVault {
 protected:
  void SetUp() override {
    CliVault::SetUp();
    write_note("Work", "Birds/Bird.md", "Bird", "", "2024-05-02",
               "A kestrel <hovers> & &quot;dives&quot;.\n");
    write_note("Default", "K.md", "K", "", "2024-05-03", "kestrel kestrel\n");
  }
};

// Through a pipe, as every test run gives it: the excerpt as plain text.
TEST_F(CliSearch, CoversEveryWorkspace) {
  const std::string listing =
      "[   2] [Default] K.md (K)\n"
      "       kestrel kestrel\n"
      "[   1] [Work] Birds/Bird.md (Bird)\n"
      "       A kestrel <hovers> & &quot;dives&quot;.\n";
  const std::vector<CliCase> cases = {
      {{"search", "kestrel"}, listing, "", 0},
      {{"search", "--workspace", "Work", "kestrel", "ignored"}, listing, "", 0},
      {{"search", "zzzz"}, "no results\n", "", 0},
      {{"search", "zzzz", "--json"}, "[]\n", "", 0},
      {{"search", "--json"}, "", std::string(kUsageText) + "\n", 2},
      {{"search", "kestrel -hovers", "--json"},
       "[\n  {\n    \"note\": {\n      \"path\": \"K.md\",\n      \"name\": \"K\",\n      "
       "\"category\": \"Uncategorized\",\n      \"title\": \"K\",\n      \"tags\": [],\n      "
       "\"created\": \"2024-01-01\",\n      \"updated\": \"2024-05-03\",\n      \"workspace\": "
       "\"Default\"\n    },\n    \"score\": 2,\n    \"snippets\": [\n      \"<mark>kestrel</mark> "
       "<mark>kestrel</mark>\"\n    ]\n  }\n]\n",
       "",
       0},
  };
  for (const auto& c : cases) expect_cli(c);
}

// `kestro search kestrel` with its standard output on a pseudo-terminal
// (raw, so that line ends come through as written); what it printed.
std::string search_on_terminal(const std::vector<std::string>& extra_env) {
  int terminal = -1;
  int child_end = -1;
  if (::openpty(&terminal, &child_end, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty failed";
    return {};
  }
  termios mode{};
  ::tcgetattr(child_end, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(child_end, TCSANOW, &mode);
  KestroProcess child;
  ChildOptions options{
      ChildStream::null(), ChildStream::from_fd(child_end), ChildStream::null(), extra_env, {}};
  const bool started = child.start({"search", "kestrel"}, options);
  ::close(child_end);
  EXPECT_TRUE(started) << child.error();
  std::string out;
  char buffer[4096];
  while (started) {
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EIO once the child's end is closed
  }
  ::close(terminal);
  if (started) {
    EXPECT_EQ(exit_code(child.wait()), 0);
  }
  return out;
}

TEST_F(CliSearch, ColoursOnlyOnATerminalWithoutNoColor) {
  const std::string coloured =
      "[   2] [Default] K.md (K)\n"
      "       \x1b[1;34mkestrel\x1b[0m \x1b[1;34mkestrel\x1b[0m\n"
      "[   1] [Work] Birds/Bird.md (Bird)\n"
      "       A \x1b[1;34mkestrel\x1b[0m <hovers> & &quot;dives&quot;.\n";
  const std::string plain =
      "[   2] [Default] K.md (K)\n"
      "       kestrel kestrel\n"
      "[   1] [Work] Birds/Bird.md (Bird)\n"
      "       A kestrel <hovers> & &quot;dives&quot;.\n";
  struct Case {
    std::vector<std::string> env;
    const std::string& out;
  };
  const std::vector<Case> cases = {
      {{"NO_COLOR"}, coloured},
      {{"NO_COLOR="}, coloured},  // empty counts as unset
      {{"NO_COLOR=1"}, plain},
      {{"NO_COLOR=no"}, plain},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search_on_terminal(c.env), c.out) << c.env.front();
  }
  // A pipe stays plain whatever NO_COLOR says.
  EXPECT_EQ(run_kestro({"search", "kestrel"}, {}, {"NO_COLOR"}).out, plain);
}

}  // namespace
}  // namespace kestro::test
