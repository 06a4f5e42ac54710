// Output that cannot be written through the real executable: a full device
// turns every one-shot command into an error, a reader that went away ends
// it quietly, and the servers stop or refuse to start.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "cli_vault.hpp"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;

struct Ended {
  int status = -1;
  std::string err;
};

class CliLostOutput : public CliVault {
 protected:
  void SetUp() override {
    CliVault::SetUp();
    write_note("Default", "Plan.md", "Plan", "dev", "2024-05-02", "# Plan\n\nShip it.\n");
  }

  // Runs kestro with `out_fd` as its standard output and standard input
  // from `input`; its status and standard error.
  Ended run_into(const std::vector<std::string>& args, int out_fd, const std::string& input = {}) {
    const fs::path in_file = tmp_.path() / "in.txt";
    const fs::path err_file = tmp_.path() / "err.txt";
    write_text(in_file, input);
    const int in = open(in_file.c_str(), O_RDONLY | O_CLOEXEC);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int raw = spawn_kestro_raw(args, in, out_fd, err);
    close(in);
    close(err);
    Ended ended;
    if (raw != -1 && WIFEXITED(raw)) ended.status = WEXITSTATUS(raw);
    ended.err = read_text(err_file);
    return ended;
  }

  const std::vector<std::vector<std::string>> one_shot_ = {
      {"show", "plan"},
      {"show", "plan", "--html"},
      {"list"},
      {"list", "--json"},
      {"workspace", "list"},
      {"workspace", "list", "--json"},
      {"search", "ship"},
      {"search", "ship", "--json"},
      {"plugins"},
      {"settings", "get"},
      {"help"},
      {"version"},
      {"new", "Fresh"},
  };
};

TEST_F(CliLostOutput, AFullDeviceIsAnError) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  for (const auto& args : one_shot_) {
    const Ended ended = run_into(args, full);
    EXPECT_EQ(ended.status, 1) << describe(args);
    EXPECT_EQ(ended.err, "error: cannot write to file: No space left on device\n")
        << describe(args);
  }
  close(full);
}

TEST_F(CliLostOutput, AClosedPipeEndsQuietly) {
  for (const auto& args : one_shot_) {
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    close(pipe_fds[0]);
    const Ended ended = run_into(args, pipe_fds[1]);
    close(pipe_fds[1]);
    EXPECT_EQ(ended.status, 1) << describe(args);
    EXPECT_EQ(ended.err, "") << describe(args);
  }
}

TEST_F(CliLostOutput, TheServersStop) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  // The MCP loop ends at the first answer it cannot write.
  const Ended mcp = run_into({"mcp"}, full,
                             "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n"
                             "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n");
  EXPECT_EQ(mcp.status, 0);
  EXPECT_EQ(mcp.err, "");
  // A server whose banner cannot be shown does not start listening.
  const Ended serve = run_into({"serve", "--port", "0"}, full);
  EXPECT_EQ(serve.status, 1);
  EXPECT_EQ(serve.err, "error: cannot write to file: No space left on device\n");
  close(full);
}

}  // namespace
}  // namespace kestro::test
