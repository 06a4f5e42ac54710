// Child processes: posix_spawn with close-on-exec pipes, a clean signal
// state in the child, and the exit status or the ending signal.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"

namespace kestro {

// A program to start. A program without '/' is looked up on the search path;
// one with '/' is started as it is (a relative one from the working folder).
struct ProcessCommand {
  std::string program;
  std::vector<std::string> args;  // after the program name
  std::filesystem::path cwd;      // empty: the caller's working folder
  // Set in the child's environment on top of the program's own.
  std::vector<std::pair<std::string, std::string>> env;
  bool stdin_null = false;  // the null device instead of the caller's stdin
};

// How a child ended: its exit status, or the signal that ended it.
struct ExitStatus {
  std::optional<int> exit_code;
  int signal = 0;
  // The exit status, -1 when a signal ended it.
  int code() const { return exit_code ? *exit_code : -1; }
};

// An owned file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset();

 private:
  int fd_ = -1;
};

// A started child whose standard output and standard error are pipes.
struct PipedChild {
  pid_t pid = -1;
  UniqueFd out;
  UniqueFd err;
};

// Starts the command with both output streams on new pipes; the error is the
// operating system's error text.
Result<PipedChild> spawn_piped(const ProcessCommand& command);

// Waits for the child to end (interrupted waits are repeated).
Result<ExitStatus> wait_child(pid_t pid);

// Reads `fd` to its end, handing every line to `on_line` without its "\n" and
// a "\r" before it; a last line without a line end is handed over too. Reads
// through an 8192-byte buffer and stops at the end or at a read error.
void read_lines(int fd, const std::function<void(std::string_view)>& on_line);

struct CapturedRun {
  ExitStatus status;
  std::string out;
  std::string err;
};

// Starts the command, collects both output streams whole and waits for it.
Result<CapturedRun> run_captured(const ProcessCommand& command);

}  // namespace kestro
