// Starting, feeding, reading and ending kestro child processes for the tests.
#include "kestro_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "test_support.hpp"

// Each start builds the argument list, environment and stream actions, hands them to posix_spawn,
// and keeps the pid and the test's pipe ends in KestroProcess. A pid above zero marks a child not
// yet reaped, and -1 marks a closed or absent descriptor, so cleanup can run at any point. Callers
// either drive the child step by step and then wait, or let communicate() feed, drain and reap it
// in one call. The two free functions at the end wrap a whole run.
extern char** environ;

namespace kestro::test {
namespace {

// The test's environment with `extra` applied ("KEY=value" sets, "KEY"
// removes).
std::vector<std::string> child_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const auto& entry : extra) {
    const auto eq = entry.find('=');
    // The "=" belongs to the prefix so that only the exact name matches: "A=1" drops "A=old" but
    // leaves "AB=2". Erasing before adding means the last of several entries for one key wins, and
    // "KEY=" sets an empty value.
    const std::string prefix = (eq == std::string::npos ? entry : entry.substr(0, eq)) + "=";
    std::erase_if(env, [&](const std::string& s) { return s.starts_with(prefix); });
    if (eq != std::string::npos) env.push_back(entry);
  }
  return env;
}

// Builds the null-terminated array exec expects. The pointers lead into `words`, which must
// outlive the result and stay unchanged while it is used.
std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> out;
  out.reserve(words.size() + 1);
  for (auto& w : words) out.push_back(w.data());
  out.push_back(nullptr);
  return out;
}

// Resetting to -1 makes a second call harmless; otherwise it could close a descriptor that has
// since been given the same number.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// The pipes of one start: the child's ends are dup2'd into place and closed
// in the test once the child runs; both ends close on exec.
struct StreamPipes {
  int child[3] = {-1, -1, -1};
  int parent[3] = {-1, -1, -1};
  ~StreamPipes() {
    for (int& fd : child) close_fd(fd);
    for (int& fd : parent) close_fd(fd);
  }
  // Returns false with errno still set by pipe2, which start() turns into its message.
  // Close-on-exec does not carry over to the dup2 copies, so the child keeps only its standard
  // streams; a leftover write end of its own input would keep it from ever seeing end of file.
  bool open(int target) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // Standard input reads from the pipe; the outputs write into it.
    child[target] = target == 0 ? fds[0] : fds[1];
    parent[target] = target == 0 ? fds[1] : fds[0];
    return true;
  }
};

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  // Adds at most one action for `target`; the child performs the actions in the order they were
  // added. For Kind::pipe, pipes.open(target) must have succeeded first.
  void join(int target, const ChildStream& stream, const StreamPipes& pipes) {
    switch (stream.kind) {
      case ChildStream::Kind::inherit:
        break;
      case ChildStream::Kind::pipe:
        posix_spawn_file_actions_adddup2(&actions_, pipes.child[target], target);
        break;
      case ChildStream::Kind::null:
        posix_spawn_file_actions_addopen(&actions_, target, "/dev/null",
                                         target == 0 ? O_RDONLY : O_WRONLY, 0);
        break;
      case ChildStream::Kind::closed:
        posix_spawn_file_actions_addclose(&actions_, target);
        break;
      case ChildStream::Kind::fd:
        posix_spawn_file_actions_adddup2(&actions_, stream.fd, target);
        break;
    }
  }
  void change_directory(const std::filesystem::path& dir) {
    posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str());
  }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

// SIGPIPE back at its default in the child, as a shell would start it.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attr_);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    // Without this flag posix_spawn ignores the signal set given above.
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

}  // namespace

// Turns what wait() returns into one number: a child that exits with 3 gives 3, one ended by
// SIGKILL (9) gives -9. A -1 is no wait status but wait()'s answer for no child or a failed wait,
// so it is caught before the macros.
int exit_code(int wait_status) {
  if (wait_status == -1) return -1;
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return -WTERMSIG(wait_status);
  return -1;
}

KestroProcess::~KestroProcess() {
  close_pipes();
  if (running()) stop(SIGKILL);
}

// The members start at -1, so the assignment finds no earlier child or pipe to clean up.
KestroProcess::KestroProcess(KestroProcess&& other) noexcept {
  *this = std::move(other);
}

KestroProcess& KestroProcess::operator=(KestroProcess&& other) noexcept {
  // A child already held is killed and reaped before the other's is taken over. The source is left
  // with -1 everywhere, so its destructor touches neither the child nor the pipes.
  if (this != &other) {
    close_pipes();
    if (running()) stop(SIGKILL);
    pid_ = std::exchange(other.pid_, -1);
    in_ = std::exchange(other.in_, -1);
    out_ = std::exchange(other.out_, -1);
    err_ = std::exchange(other.err_, -1);
    out_buffer_ = std::move(other.out_buffer_);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool KestroProcess::start(const std::vector<std::string>& args, const ChildOptions& options) {
  if (running()) {
    error_ = "already running";
    return false;
  }
  close_pipes();
  error_.clear();
  out_buffer_.clear();
  // This holds for the whole test process, and an ignored signal stays ignored across exec, which
  // is why SpawnAttributes puts it back for the child.
  std::signal(SIGPIPE, SIG_IGN);

  const ChildStream* streams[3] = {&options.in, &options.out, &options.err};
  StreamPipes pipes;
  SpawnActions actions;
  for (int target = 0; target < 3; ++target) {
    if (streams[target]->kind == ChildStream::Kind::pipe && !pipes.open(target)) {
      error_ = std::string("pipe failed: ") + std::strerror(errno);
      return false;
    }
    actions.join(target, *streams[target], pipes);
  }
  if (!options.working_dir.empty()) actions.change_directory(options.working_dir);
  const SpawnAttributes attributes;

  std::vector<std::string> words{kestro_binary()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = pointers(words);
  std::vector<std::string> env_words;
  std::vector<char*> envp;
  if (!options.extra_env.empty()) {
    env_words = child_environment(options.extra_env);
    envp = pointers(env_words);
  }

  pid_t pid = -1;
  // posix_spawn does not search PATH, and a relative program path is resolved after the change of
  // directory. `envp` is empty only when no extra environment was asked for, since pointers()
  // always adds a null. The error comes back as the result, not in errno.
  const int rc = ::posix_spawn(&pid, argv[0], actions.get(), attributes.get(), argv.data(),
                               envp.empty() ? environ : envp.data());
  if (rc != 0) {
    error_ = std::string("spawn failed: ") + std::strerror(rc);
    return false;
  }
  pid_ = pid;
  // Taking the parent ends out leaves only the child's ends for `pipes` to close on return. The
  // test must not keep its copy of an output's write end, or reading would never reach end of
  // file.
  in_ = std::exchange(pipes.parent[0], -1);
  out_ = std::exchange(pipes.parent[1], -1);
  err_ = std::exchange(pipes.parent[2], -1);
  return true;
}

// Loops because a write may take only part of the text. With SIGPIPE ignored, a closed reader
// shows up as a failed write.
bool KestroProcess::write_in(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(in_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void KestroProcess::close_in() {
  close_fd(in_);
}

// Serves buffered lines first, then reads chunks until one holds a newline. The timeout starts
// anew for each chunk, and text without a newline stays in the buffer for the next call.
std::optional<std::string> KestroProcess::read_out_line(std::chrono::milliseconds timeout) {
  for (;;) {
    const auto nl = out_buffer_.find('\n');
    if (nl != std::string::npos) {
      std::string line = out_buffer_.substr(0, nl);
      out_buffer_.erase(0, nl + 1);
      return line;
    }
    if (out_ < 0) return std::nullopt;
    pollfd pfd{out_, POLLIN, 0};
    if (::poll(&pfd, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
    char buf[65536];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    out_buffer_.append(buf, static_cast<std::size_t>(n));
  }
}

RunResult KestroProcess::communicate(std::string_view input) {
  RunResult result;
  if (input.empty()) close_in();
  std::size_t written = 0;
  char buf[65536];
  // Streams that were not piped are already -1, so with none piped the loop is skipped and only
  // the wait remains.
  while (out_ >= 0 || err_ >= 0 || in_ >= 0) {
    pollfd fds[3];
    int n = 0;
    if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
    if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
    if (in_ >= 0) fds[n++] = {in_, POLLOUT, 0};
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // Hang-ups and errors are reported too, though not asked for; the read or write below then
      // meets them and closes the pipe.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_) {
        const ssize_t w = ::write(in_, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A failed write means the child stopped reading: the rest of the input is dropped and its
        // output is still gathered.
        if (w < 0 || written == input.size()) close_in();
        continue;
      }
      int& fd = fds[i].fd == out_ ? out_ : err_;
      const ssize_t r = ::read(fd, buf, sizeof buf);
      if (r <= 0)
        close_fd(fd);
      else
        (&fd == &out_ ? result.out : result.err).append(buf, static_cast<std::size_t>(r));
    }
  }
  close_pipes();
  result.status = exit_code(wait());
  return result;
}

void KestroProcess::send_signal(int signal) const {
  // Once wait() has cleared the pid nothing is sent, so a reused process number is never hit.
  if (running()) ::kill(pid_, signal);
}

int KestroProcess::wait() {
  if (!running()) return -1;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      status = -1;
      break;
    }
  }
  // Cleared even when waitpid failed, so running() turns false. The pipes stay open.
  pid_ = -1;
  return status;
}

// The wait has no time limit, so a child that ignores `signal` blocks the caller until it ends by
// itself.
int KestroProcess::stop(int signal) {
  send_signal(signal);
  return wait();
}

void KestroProcess::close_pipes() {
  close_fd(in_);
  close_fd(out_);
  close_fd(err_);
}

RunResult run_kestro(const std::vector<std::string>& args, const std::string& input,
                     const std::vector<std::string>& extra_env) {
  KestroProcess child;
  ChildOptions options{
      ChildStream::piped(), ChildStream::piped(), ChildStream::piped(), extra_env, {}};
  if (!child.start(args, options)) throw std::runtime_error(child.error());
  return child.communicate(input);
}

int spawn_kestro_raw(const std::vector<std::string>& args, int in_fd, int out_fd, int err_fd) {
  KestroProcess child;
  const ChildOptions options{ChildStream::from_fd(in_fd),
                             ChildStream::from_fd(out_fd),
                             ChildStream::from_fd(err_fd),
                             {},
                             {}};
  // No stream is piped here, so there is nothing to drain before waiting. The status is raw and
  // needs exit_code() to be read as an exit status.
  if (!child.start(args, options)) return -1;
  return child.wait();
}

}  // namespace kestro::test
