// Process entry: chooses between the command line and the desktop
// application from the first argument alone.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "desktop/desktop.hpp"

namespace {

// A standard stream closed by the parent would otherwise be taken by the
// first file the program opens.
void reopen_closed_std_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null_fd = ::open("/dev/null", O_RDWR);
    if (null_fd < 0) std::abort();
    if (null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define KESTRO_FULL_TEARDOWN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRO_FULL_TEARDOWN 1
#endif
#endif
#ifdef KESTRO_FULL_TEARDOWN
constexpr bool kFullTeardown = true;
#else
constexpr bool kFullTeardown = false;
#endif

// A command line ends here (the command line has checked its own output),
// without freeing what the system frees anyway; the log wrote each line at
// once. Sanitizer builds tear down as usual, so leak checking still sees
// everything.
[[noreturn]] void exit_after_flush(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  if (kFullTeardown) std::exit(status);
  std::_Exit(status);
}

void app_main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && kestro::is_command_word(args.front())) {
    exit_after_flush(kestro::cli_run(args));
  }
  // The one argument the desktop reads: a WebDriver session may drive the
  // window, and only when the environment allows it too (tests).
  const char* allow = std::getenv("KESTRO_ALLOW_AUTOMATION");
  const bool automation =
      args.size() >= 1 && args.front() == "--automation" && allow && std::string(allow) == "1";
  kestro::run_desktop(automation);
}

}  // namespace

int main(int argc, char** argv) {
  reopen_closed_std_streams();
  std::signal(SIGPIPE, SIG_IGN);
  app_main(argc, argv);
  return 0;
}
