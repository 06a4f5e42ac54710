// A real `kestro serve` on a free loopback port for the web-mode tests: the
// executable is started on the test's vault, the test waits for its banner
// and talks HTTP to it; the server is stopped when the fixture goes away.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "cli_vault.hpp"

extern char** environ;

namespace kestro::test {

// A port nobody listens on right now (the kernel's choice for port 0).
inline int free_loopback_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// One running server process and the lines it printed before serving.
class ServerProcess {
 public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { stop(); }

  // Starts `kestro serve <args>` and waits (bounded) until the banner's
  // lines are out: `banner_lines` of them.
  bool start(const std::vector<std::string>& args, int banner_lines = 2) {
    int out_pipe[2];
    if (::pipe(out_pipe) != 0) return false;
    std::vector<std::string> full = {"serve"};
    full.insert(full.end(), args.begin(), args.end());
    full = kestro_command(full);
    std::vector<char*> argv = c_argv(full);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    if (rc != 0) {
      ::close(out_pipe[0]);
      pid_ = -1;
      return false;
    }
    out_fd_ = out_pipe[0];
    std::string text;
    char buf[512];
    while (static_cast<int>(lines_.size()) < banner_lines) {
      const ssize_t n = ::read(out_fd_, buf, sizeof buf);
      if (n <= 0) return false;
      text.append(buf, static_cast<std::size_t>(n));
      std::size_t nl;
      while ((nl = text.find('\n')) != std::string::npos) {
        lines_.push_back(text.substr(0, nl));
        text.erase(0, nl + 1);
      }
    }
    return true;
  }

  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    if (out_fd_ >= 0) {
      ::close(out_fd_);
      out_fd_ = -1;
    }
  }

  // Ends the server at once, as a crash would (SIGKILL).
  void kill_now() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    stop();
  }

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::vector<std::string> lines_;
};

// A vault with a profile, a server on it and an HTTP client for it.
class ServeVault : public CliVault {
 protected:
  void SetUp() override {
    CliVault::SetUp();
    port_ = free_loopback_port();
  }

  void start_server(const std::vector<std::string>& extra = {}, int banner_lines = 2) {
    std::vector<std::string> args = {"--port", std::to_string(port_)};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(server_.start(args, banner_lines)) << "the server did not start";
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5);
    c.set_read_timeout(30);
    c.set_url_encode(false);  // targets are sent exactly as written
    return c;
  }

  // POST /api/invoke with a JSON body; answers the status and the body.
  std::pair<int, std::string> invoke(const std::string& body, const httplib::Headers& headers = {},
                                     const std::string& query = "") {
    auto c = client();
    auto res = c.Post(("/api/invoke" + query).c_str(), headers, body, "application/json");
    if (!res) return {-1, ""};
    return {res->status, res->body};
  }

  int port_ = 0;
  ServerProcess server_;
};

}  // namespace kestro::test
