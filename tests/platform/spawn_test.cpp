/*
 * Runs small real commands to check what a child process inherits and what its parent gets back.
 * With spawn_piped the test itself reads the pipes and waits for the child, while run_captured
 * returns output and status together. The children report their own descriptors and signal state
 * from /proc, so these tests need Linux.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/spawn.hpp"
#include "test_support.hpp"

namespace kestro {
namespace {

std::string read_all(int fd) {
  std::string out;
  read_lines(fd, [&](std::string_view line) { out += std::string(line) + "\n"; });
  return out;
}

TEST(Spawn, PipesOfOneChildAreNotInheritedByAnother) {
  // The long sleep keeps this child and its pipes alive while the second one starts.
  auto first = spawn_piped(ProcessCommand{"sleep", {"5"}, {}, {}, true});
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(fcntl(first->out.get(), F_GETFD) & FD_CLOEXEC);
  EXPECT_TRUE(fcntl(first->err.get(), F_GETFD) & FD_CLOEXEC);
  auto lister = spawn_piped(ProcessCommand{"sh", {"-c", "ls /proc/$$/fd"}, {}, {}, true});
  ASSERT_TRUE(lister) << lister.error();
  const std::string fds = read_all(lister->out.get());
  EXPECT_TRUE(wait_child(lister->pid));
  // The newlines on both sides stop descriptor 5 from matching inside 15.
  EXPECT_EQ(fds.find("\n" + std::to_string(first->out.get()) + "\n"), std::string::npos) << fds;
  EXPECT_EQ(fds.find("\n" + std::to_string(first->err.get()) + "\n"), std::string::npos) << fds;
  kill(first->pid, SIGKILL);
  auto status = wait_child(first->pid);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code(), -1);
  EXPECT_EQ(status->signal, SIGKILL);
}

TEST(Spawn, ChildSignalStateIsReset) {
  // Blocked and ignored signals of the parent do not reach the child.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  // A signal mask and ignored signals survive exec, so the spawning code has to reset them for the
  // child.
  pthread_sigmask(SIG_BLOCK, &block, &old);
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTERM, &ignore, &previous);
  auto run = run_captured(
      ProcessCommand{"sh", {"-c", "grep -E '^Sig(Blk|Ign)' /proc/self/status"}, {}, {}, true});
  // Restored before the first ASSERT, so a failure cannot leave the test process with changed
  // signals.
  sigaction(SIGTERM, &previous, nullptr);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ASSERT_TRUE(run) << run.error();
  // The C library keeps its two internal signals (32, 33) to itself; every
  // standard signal must be back at its default.
  unsigned long long blocked = 0, ignored = 0;
  ASSERT_EQ(sscanf(run->out.c_str(), "SigBlk:\t%llx\nSigIgn:\t%llx", &blocked, &ignored), 2)
      << run->out;
  EXPECT_EQ(blocked, 0u);
  // Bit n - 1 stands for signal n, so the mask covers signals 1 to 31; SIGTERM, 15, would show as
  // 0x4000.
  EXPECT_EQ(ignored & 0x7fffffffULL, 0u) << run->out;
}

TEST(Spawn, CapturesOutputEnvironmentAndFolder) {
  test::TempDir dir;
  // cat ends only if the child's input is at its end; an inherited terminal would hang the test.
  auto run = run_captured(ProcessCommand{
      "sh", {"-c", "pwd; echo $K; cat; echo e >&2; exit 7"}, dir.path(), {{"K", "v"}}, true});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->out, dir.path().string() + "\nv\n");
  EXPECT_EQ(run->err, "e\n");
  EXPECT_EQ(run->status.code(), 7);
  // A program that cannot be started is an error of the call, not an exit status.
  auto missing = run_captured(ProcessCommand{"no-such-program-x", {}, {}, {}, true});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kestro
