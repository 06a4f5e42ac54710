// The web server under abuse, through the real executable on a loopback
// port: requests refused on their headers never have their bodies read, and
// clients that send slowly hold up nobody else.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "serve/serve.hpp"
#include "serve_fixture.hpp"

namespace kestro::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kToken = "s3cret";
constexpr std::size_t kBig = std::size_t{250} << 20;

// A raw loopback connection, for requests no well-behaved client sends.
class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  ~RawConnection() { ::close(fd_); }

  bool connected() const { return connected_; }
  bool send(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Everything the server sends until it ends the connection or `limit`
  // passes; `ended` tells which.
  std::string read_all(std::chrono::milliseconds limit, bool* ended = nullptr) {
    std::string out;
    const auto until = Clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) break;
      char buf[4096];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        if (ended) *ended = true;
        return out;
      }
      out.append(buf, static_cast<std::size_t>(n));
    }
    if (ended) *ended = false;
    return out;
  }
  // Whether the server has ended the connection by now.
  bool ended_by_server() {
    bool ended = false;
    read_all(0ms, &ended);
    return ended;
  }

 private:
  int fd_;
  bool connected_ = false;
};

std::string post_head(std::string_view extra_headers, std::size_t length,
                      std::string_view target = "/api/invoke?token=s3cret") {
  return "POST " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
         std::string(extra_headers) + "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

// The server's peak resident memory so far, in KiB.
long peak_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

class ServeAbuse : public ServeVault {
 protected:
  void SetUp() override {
    ServeVault::SetUp();
    write_note("Default", "Plan.md", "Plan", "", "2024-05-02", "Body.\n");
    start_server({"--token", kToken});
  }

  // An ordinary note_read on a fresh connection: its answer and how long it took.
  std::pair<int, Clock::duration> timed_read() {
    const auto start = Clock::now();
    auto [status, body] = invoke(R"({"cmd":"note_read","args":{"path":"Plan.md"}})",
                                 {{"Authorization", std::string("Bearer ") + kToken}});
    return {status, Clock::now() - start};
  }
};

// Each refusal is answered on the headers, before a byte of the 250 MiB
// body has been sent, and the connection then ends.
TEST_F(ServeAbuse, RefusedOnTheHeadersBeforeTheBody) {
  struct Case {
    std::string head;
    std::string status_line;
    std::string body;
  };
  const std::string json = "Content-Type: application/json\r\n";
  const std::vector<Case> cases = {
      {post_head(json + "Origin: http://evil.example\r\n", kBig), "HTTP/1.1 403",
       R"({"error":"cross-origin request refused"})"},
      {post_head(json + "Sec-Fetch-Site: cross-site\r\n", kBig), "HTTP/1.1 403",
       R"({"error":"cross-site request refused"})"},
      {"POST /api/invoke HTTP/1.1\r\nHost: evil.example\r\n" + json +
           "Content-Length: 262144000\r\n\r\n",
       "HTTP/1.1 403", R"({"error":"host not allowed"})"},
      {post_head(json, kBig, "/api/invoke?token=wrong"), "HTTP/1.1 401", "unauthorized"},
      {post_head("Content-Type: text/plain\r\n", kBig), "HTTP/1.1 415",
       R"({"error":"the request body must be sent as application/json"})"},
      {post_head(json + "Content-Encoding: gzip\r\n", kBig), "HTTP/1.1 415",
       R"({"error":"the request body must not be compressed"})"},
      {post_head(json + "Content-Length: 5\r\n", kBig), "HTTP/1.1 400", "bad request"},
      // Not a command: the file is answered and the body is left unread.
      {post_head("", kBig, "/api/asset?path=Plan.md&token=s3cret"), "HTTP/1.1 200", ""},
  };
  for (const auto& c : cases) {
    RawConnection raw(port_);
    ASSERT_TRUE(raw.connected());
    ASSERT_TRUE(raw.send(c.head));
    bool ended = false;
    const std::string answer = raw.read_all(10s, &ended);
    EXPECT_EQ(answer.rfind(c.status_line, 0), 0u) << c.head << answer;
    if (!c.body.empty()) {
      EXPECT_EQ(answer.substr(answer.size() - std::min(answer.size(), c.body.size())), c.body)
          << c.head;
    }
    EXPECT_TRUE(ended) << c.head;
  }
  // A client that asks before it sends gets the refusal instead of leave.
  RawConnection raw(port_);
  ASSERT_TRUE(
      raw.send(post_head(json + "Origin: http://evil.example\r\nExpect: 100-continue\r\n", kBig)));
  const std::string answer = raw.read_all(10s);
  EXPECT_EQ(answer.rfind("HTTP/1.1 403", 0), 0u) << answer;
}

// Four cross-site clients each push a 250 MiB body as fast as they can;
// the server refuses each on its headers and keeps no part of the bodies.
TEST_F(ServeAbuse, RefusedBigBodiesAreNeverRead) {
  const long before = peak_kib(server_.pid());
  ASSERT_GT(before, 0);
  std::vector<std::thread> clients;
  std::atomic<int> refused{0};
  for (int i = 0; i < 4; ++i) {
    clients.emplace_back([&] {
      RawConnection raw(port_);
      if (!raw.send(post_head("Content-Type: application/json\r\nOrigin: http://evil.example\r\n",
                              kBig))) {
        return;
      }
      const std::string chunk(1 << 20, '[');
      for (std::size_t sent = 0; sent < kBig && raw.send(chunk); sent += chunk.size()) {
      }
      if (raw.read_all(10s).rfind("HTTP/1.1 403", 0) == 0) ++refused;
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(refused.load(), 4);
  // The page's start alone is a few MiB; any body kept whole would be 250.
  EXPECT_LT(peak_kib(server_.pid()) - before, 32 * 1024);
  EXPECT_EQ(timed_read().first, 200);
}

// A hundred clients hold connections open, sending their heads or bodies a
// byte at a time: an ordinary note_read is still answered at once, and the
// server ends every slow request in a bounded time.
TEST_F(ServeAbuse, SlowClientsHoldUpNobody) {
  constexpr int kSlowHeads = 60;
  constexpr int kSlowBodies = 40;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < kSlowHeads + kSlowBodies; ++i) {
    slow.push_back(std::make_unique<RawConnection>(port_));
    ASSERT_TRUE(slow.back()->connected());
    const bool body = i >= kSlowHeads;
    ASSERT_TRUE(slow.back()->send(body ? post_head("Content-Type: application/json\r\n", 100)
                                       : "POST /api/invoke HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  }
  const auto started = Clock::now();
  std::atomic<bool> done{false};
  std::thread dribble([&] {
    while (!done && Clock::now() - started < 30s) {
      for (auto& raw : slow) raw->send(" ");
      std::this_thread::sleep_for(200ms);
    }
  });
  // A read held up behind the slow requests would wait for their 5 s
  // limits; 3 s leaves room for a machine busy with other tests (CI once
  // took 1.03 s here) and still tells the two apart.
  for (int i = 0; i < 5; ++i) {
    const auto [status, took] = timed_read();
    EXPECT_EQ(status, 200);
    EXPECT_LT(took, 3s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                        << " ms";
    std::this_thread::sleep_for(200ms);
  }
  // Every slow request is ended (a head within 5 s of its first byte, a
  // body within 5 s of its head at this rate), with room for a busy machine.
  int ended = 0;
  while (Clock::now() - started < 25s && ended < static_cast<int>(slow.size())) {
    ended = 0;
    for (auto& raw : slow) ended += raw->ended_by_server() ? 1 : 0;
    std::this_thread::sleep_for(250ms);
  }
  done = true;
  dribble.join();
  EXPECT_EQ(ended, kSlowHeads + kSlowBodies);
  EXPECT_EQ(timed_read().first, 200);
}

}  // namespace
}  // namespace kestro::test
