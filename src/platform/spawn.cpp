/*
 * Starts child processes with their output on pipes, and collects that output and the way the
 * child ended. spawn_piped makes the pipes and spawn_with builds the arguments, environment and
 * signal state; the caller gets the process id and the two read ends. run_captured then drains
 * both pipes together and calls wait_child, while read_lines splits a single stream into lines. A
 * child from spawn_piped has to be passed to wait_child, since dropping a PipedChild closes its
 * pipes but does not reap the process.
 */
#include "platform/spawn.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "base/text.hpp"

extern char** environ;

namespace kestro {

namespace {

constexpr std::size_t kReadBuffer = 8192;

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

// Both ends close on exec, so a child started concurrently by another thread
// never inherits them; the child's copies are made by dup2, which clears it.
Result<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return make_error(ErrorKind::system, last_os_error());
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Inherited entries whose key is in `command.env` are left out, so PATH=/bin with a given PATH of
// /opt yields just PATH=/opt.
std::vector<std::string> child_environment(const ProcessCommand& command) {
  std::vector<std::string> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view key = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [k, v] : command.env)
      if (k == key) replaced = true;
    if (!replaced) env.emplace_back(text);
  }
  for (const auto& [k, v] : command.env) env.push_back(k + "=" + v);
  return env;
}

// The pointers lead into the strings' own storage, so `texts` must outlive the result and stay
// unchanged. The closing null marks the end for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (auto& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// RAII holders for the spawn attribute objects.
struct SpawnActions {
  posix_spawn_file_actions_t value;
  SpawnActions() { posix_spawn_file_actions_init(&value); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&value); }
  // A copy would make two destructors free the same object.
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};

struct SpawnAttr {
  posix_spawnattr_t value;
  SpawnAttr() { posix_spawnattr_init(&value); }
  ~SpawnAttr() { posix_spawnattr_destroy(&value); }
  SpawnAttr(const SpawnAttr&) = delete;
  SpawnAttr& operator=(const SpawnAttr&) = delete;
};

// The child starts with no blocked signal and every handler back at its
// default: the embedded JavaScript engine installs handlers of its own.
void reset_child_signals(posix_spawnattr_t& attr) {
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  // The handling of SIGKILL and SIGSTOP cannot be changed, so they are kept out of the set.
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  // Without these flags the mask and the default set above would be ignored.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

Result<pid_t> spawn_with(const ProcessCommand& command, SpawnActions& actions) {
  SpawnAttr attr;
  reset_child_signals(attr.value);
  // File actions run in the child before the program is started, so a relative program with a '/'
  // is looked up from `cwd`.
  if (!command.cwd.empty())
    posix_spawn_file_actions_addchdir_np(&actions.value, command.cwd.c_str());
  std::vector<std::string> argv_texts{command.program};
  argv_texts.insert(argv_texts.end(), command.args.begin(), command.args.end());
  std::vector<std::string> env_texts = child_environment(command);
  auto argv = pointers(argv_texts);
  auto envp = pointers(env_texts);
  pid_t pid = -1;
  const bool search = command.program.find('/') == std::string::npos;
  const int rc = search ? ::posix_spawnp(&pid, command.program.c_str(), &actions.value, &attr.value,
                                         argv.data(), envp.data())
                        : ::posix_spawn(&pid, command.program.c_str(), &actions.value, &attr.value,
                                        argv.data(), envp.data());
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) return make_error(ErrorKind::system, os_error_text(rc));
  return pid;
}

}  // namespace

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  // Marks the descriptor as gone, so a second reset or the destructor does not close it again.
  fd_ = -1;
}

Result<PipedChild> spawn_piped(const ProcessCommand& command) {
  auto out = make_pipe();
  if (!out) return out.failure();
  auto err = make_pipe();
  if (!err) return err.failure();
  SpawnActions actions;
  if (command.stdin_null)
    posix_spawn_file_actions_addopen(&actions.value, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions.value, out->write.get(), 1);
  posix_spawn_file_actions_adddup2(&actions.value, err->write.get(), 2);
  auto pid = spawn_with(command, actions);
  if (!pid) return pid.failure();
  PipedChild child;
  child.pid = *pid;
  // Only the read ends leave this function. The parent's write ends close on return; if one stayed
  // open, a reader would never see the end of the stream.
  child.out = std::move(out->read);
  child.err = std::move(err->read);
  return child;
}

Result<ExitStatus> wait_child(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return make_error(ErrorKind::system, last_os_error());
  }
  ExitStatus result;
  if (WIFEXITED(status))
    result.exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.signal = WTERMSIG(status);
  return result;
}

// `line` carries an unfinished line over to the next read: "ab" followed by "c\r\n" is delivered
// as "abc". The view given to `on_line` holds only during the call, as the text is cleared
// afterwards.
void read_lines(int fd, const std::function<void(std::string_view)>& on_line) {
  std::array<char, kReadBuffer> buffer;
  std::string line;
  const auto deliver = [&] {
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    on_line(line);
    line.clear();
  };
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
    while (!chunk.empty()) {
      const auto nl = chunk.find('\n');
      if (nl == std::string_view::npos) {
        line.append(chunk);
        break;
      }
      // The "\n" is kept until delivery, which strips it.
      line.append(chunk.substr(0, nl + 1));
      chunk.remove_prefix(nl + 1);
      deliver();
    }
  }
  if (!line.empty()) deliver();
}

Result<CapturedRun> run_captured(const ProcessCommand& command) {
  auto child = spawn_piped(command);
  if (!child) return child.failure();
  CapturedRun run;
  // Both pipes are polled at once: reading one to its end first could hang once the child fills
  // the other and stops.
  std::array<pollfd, 2> fds{pollfd{child->out.get(), POLLIN, 0},
                            pollfd{child->err.get(), POLLIN, 0}};
  std::array<std::string*, 2> sinks{&run.out, &run.err};
  std::array<char, kReadBuffer> buffer;
  std::string failure;
  int open = 2;
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      failure = last_os_error();
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A hang-up also sets `revents`, so the read below picks up the remaining data and then the
      // end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n < 0 && failure.empty()) failure = last_os_error();
      if (n <= 0) {
        // `poll` skips negative descriptors. The pipe itself still belongs to `child`.
        fds[i].fd = -1;
        --open;
        continue;
      }
      sinks[i]->append(buffer.data(), static_cast<std::size_t>(n));
    }
  }
  // Close our ends before waiting, so a child still writing cannot block us.
  child->out.reset();
  child->err.reset();
  auto status = wait_child(child->pid);
  if (!status) return status.failure();
  // A poll or read failure is reported only after the wait, so the child is not left as a zombie.
  if (!failure.empty()) return make_error(ErrorKind::system, failure);
  run.status = *status;
  return run;
}

}  // namespace kestro
