// A real `kestro serve` on a free loopback port for the web-mode tests: the
// executable is started on the test's vault, the test waits for its banner
// and talks HTTP to it; the server is stopped when the fixture goes away.
#pragma once

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "cli_vault.hpp"
#include "kestro_process.hpp"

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

  // Starts `kestro serve <args>` with its output piped and waits (bounded)
  // until the banner's lines are out: `banner_lines` of them.
  bool start(const std::vector<std::string>& args, int banner_lines = 2) {
    std::vector<std::string> full = {"serve"};
    full.insert(full.end(), args.begin(), args.end());
    ChildOptions options;
    options.out = ChildStream::piped();
    if (!process_.start(full, options)) return false;
    while (static_cast<int>(lines_.size()) < banner_lines) {
      auto line = process_.read_out_line(std::chrono::minutes(2));
      if (!line) return false;
      lines_.push_back(std::move(*line));
    }
    return true;
  }

  void stop() { process_.stop(SIGTERM); }

  // Ends the server at once, as a crash would (SIGKILL).
  void kill_now() { process_.stop(SIGKILL); }

  const std::vector<std::string>& lines() const { return lines_; }
  pid_t pid() const { return process_.pid(); }

 private:
  KestroProcess process_;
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
