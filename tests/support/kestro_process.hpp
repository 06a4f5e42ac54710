// The one way tests start the real kestro executable as a child process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::test {

// What one of the child's standard streams is joined to.
struct ChildStream {
  enum class Kind { inherit, pipe, null, closed, fd };
  Kind kind = Kind::inherit;
  int fd = -1;  // the test's descriptor, for Kind::fd

  static ChildStream inherit() { return {}; }
  // A pipe whose other end the test holds.
  static ChildStream piped() { return {Kind::pipe}; }
  static ChildStream null() { return {Kind::null}; }
  static ChildStream closed() { return {Kind::closed}; }
  // The test's own descriptor; a negative one leaves the stream closed.
  static ChildStream from_fd(int fd) { return fd < 0 ? closed() : ChildStream{Kind::fd, fd}; }
};

struct ChildOptions {
  ChildStream in;
  ChildStream out;
  ChildStream err;
  // "KEY=value" sets KEY, a bare "KEY" removes it; the rest of the test's
  // environment is passed on.
  std::vector<std::string> extra_env;
  std::filesystem::path working_dir;  // empty: the test's own
};

struct RunResult {
  int status = -1;  // the exit status, or minus the signal that ended it
  std::string out;
  std::string err;
};

// The exit status of a raw wait status, or minus the signal that ended it.
int exit_code(int wait_status);

// One kestro child. It always starts with SIGPIPE at its default, as from a
// shell, whatever the test ignores; the test itself ignores SIGPIPE from
// then on, so a child that closed its input early cannot end the test. A
// child still running when the object goes away is killed with SIGKILL and
// reaped.
class KestroProcess {
 public:
  KestroProcess() = default;
  ~KestroProcess();
  KestroProcess(KestroProcess&& other) noexcept;
  KestroProcess& operator=(KestroProcess&& other) noexcept;
  KestroProcess(const KestroProcess&) = delete;
  KestroProcess& operator=(const KestroProcess&) = delete;

  // Starts `kestro <args>`; false (with error()) when it could not.
  bool start(const std::vector<std::string>& args, const ChildOptions& options = {});
  const std::string& error() const { return error_; }

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The test's ends of the piped streams, -1 for the others.
  int in_fd() const { return in_; }
  int out_fd() const { return out_; }
  int err_fd() const { return err_; }

  // Writes all of `text` to the piped input; false when the child stopped
  // reading.
  bool write_in(std::string_view text);
  void close_in();
  // The next line of the piped output without its "\n", waiting at most
  // `timeout` for more; nothing at the end of the output or on time-out.
  std::optional<std::string> read_out_line(std::chrono::milliseconds timeout);

  // Feeds `input` to the piped input (closing it after), gathers the piped
  // output and error output until the child closes them, then waits.
  RunResult communicate(std::string_view input = {});

  void send_signal(int signal) const;
  // Waits for the child; its raw wait status, -1 when there is none.
  int wait();
  // Sends `signal`, then waits; the raw wait status.
  int stop(int signal);

 private:
  void close_pipes();

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string out_buffer_;  // read past the last line handed out
  std::string error_;
};

// Runs `kestro <args>` to its end with all three streams piped, feeding
// `input`; throws when it cannot be started.
RunResult run_kestro(const std::vector<std::string>& args, const std::string& input = {},
                     const std::vector<std::string>& extra_env = {});

// Runs `kestro <args>` to its end on the given descriptors as
// stdin/stdout/stderr (-1 closes it); the raw wait status, or -1 when it
// could not be started.
int spawn_kestro_raw(const std::vector<std::string>& args, int in_fd, int out_fd, int err_fd);

}  // namespace kestro::test
