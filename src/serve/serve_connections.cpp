// The web server's connections: the waiting room where requests arrive
// without a thread, the stream a reading thread reads an arrived request
// from, and the server that joins them to the HTTP library.
#include "serve/serve_connections.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kestro {

using Clock = std::chrono::steady_clock;

namespace {

// A refused request's answer reaches the client before the connection ends
// only if the bytes it is still sending are taken off the connection for a
// moment: closing with unread bytes resets it. They are dropped unread into
// a small buffer, for at most this long and this many bytes.
constexpr std::chrono::milliseconds kLingerTime{1000};
constexpr std::size_t kLingerBytes = std::size_t{1} << 20;
// A write that cannot go on for this long ends the connection.
constexpr int kWriteTimeoutMs = 5000;
constexpr std::size_t kReadChunk = 16 << 10;

thread_local bool* t_close_after_answer = nullptr;
thread_local bool t_release_after_answer = false;

void close_socket(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

// Sends what fits now; the rest of a short error answer is not worth a wait.
void send_now(int fd, std::string_view bytes) {
  (void)::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Waits until `fd` is ready for `events` or `deadline` passes.
bool wait_ready(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, milliseconds_until(deadline));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

constexpr std::string_view kHeadEnd = "\r\n\r\n";

}  // namespace

void close_connection_after_answer() {
  if (t_close_after_answer) *t_close_after_answer = true;
}

void release_memory_after_answer() {
  t_release_after_answer = true;
}

// One client connection between its requests: the bytes read from it that
// no request has used yet, and where the head of the next request ends once
// it has arrived whole.
struct Connection {
  explicit Connection(int socket) : fd(socket) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (fd >= 0) close_socket(fd);
  }

  // Whether `pending` holds a whole head; remembers where it ends.
  bool head_arrived() {
    const auto at = pending.find(kHeadEnd);
    if (at == std::string::npos) return false;
    head_size = at + kHeadEnd.size();
    return true;
  }

  int fd;
  std::string pending;
  std::size_t head_size = 0;
  std::size_t served = 0;
  // In the waiting room: when the next request began to arrive, and until
  // when the room keeps the connection.
  bool started = false;
  Clock::time_point deadline{};
  bool lingering = false;
  std::size_t dropped = 0;
};

// Connections waiting for their next request's head, watched by one thread
// of its own; a connection whose head has arrived is handed to `ready`.
class WaitingRoom {
 public:
  using Ready = std::function<void(std::unique_ptr<Connection>)>;

  explicit WaitingRoom(Ready ready)
      : ready_(std::move(ready)),
        epoll_(::epoll_create1(EPOLL_CLOEXEC)),
        wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    thread_ = std::thread([this] { run(); });
  }

  ~WaitingRoom() {
    stop();
    ::close(wake_);
    ::close(epoll_);
  }

  // Ends the room's thread and every connection in it; connections handed
  // in later wait unread until the room goes away.
  void stop() {
    if (stop_.exchange(true)) return;
    wake();
    thread_.join();
  }

  // From any thread: the connection waits for its next request (at once
  // handed on when that has arrived already).
  void admit(std::unique_ptr<Connection> connection) {
    connection->started = !connection->pending.empty();
    connection->deadline = Clock::now() + (connection->started ? kHeadTime : kIdleTime);
    hand_in(std::move(connection));
  }

  // From any thread: the connection's last answer has been written; what the
  // client still sends is dropped for a moment, then it is closed.
  void linger(std::unique_ptr<Connection> connection) {
    ::shutdown(connection->fd, SHUT_WR);
    connection->lingering = true;
    connection->pending.clear();
    connection->deadline = Clock::now() + kLingerTime;
    hand_in(std::move(connection));
  }

 private:
  void hand_in(std::unique_ptr<Connection> connection) {
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(connection));
    }
    wake();
  }

  void wake() {
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
  }

  void run() {
    std::vector<epoll_event> events(256);
    while (!stop_) {
      const int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 100);
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == wake_) {
          std::uint64_t count;
          (void)!::read(wake_, &count, sizeof count);
          take_incoming();
        } else {
          on_readable(fd);
        }
      }
      drop_expired();
    }
    for (auto& [fd, connection] : waiting_) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    waiting_.clear();
  }

  void take_incoming() {
    std::vector<std::unique_ptr<Connection>> taken;
    {
      std::lock_guard lock(mutex_);
      taken.swap(incoming_);
    }
    for (auto& connection : taken) {
      if (!connection->lingering && connection->head_arrived()) {
        ready_(std::move(connection));
        continue;
      }
      epoll_event event{};
      event.events = EPOLLIN | EPOLLRDHUP;
      event.data.fd = connection->fd;
      if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, connection->fd, &event) != 0) continue;
      const int fd = connection->fd;
      waiting_[fd] = std::move(connection);
    }
  }

  void forget(int fd) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    waiting_.erase(fd);
  }

  void on_readable(int fd) {
    const auto it = waiting_.find(fd);
    if (it == waiting_.end()) return;
    Connection& connection = *it->second;
    char chunk[kReadChunk];
    // One chunk at a time, stopping at the end of the head: the body is
    // read by the request's thread, after the headers have been checked.
    for (;;) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        return forget(fd);  // the client went away
      }
      if (n < 0) return;  // nothing more for now
      if (connection.lingering) {
        connection.dropped += static_cast<std::size_t>(n);
        if (connection.dropped > kLingerBytes) return forget(fd);
        continue;
      }
      if (!connection.started) {
        connection.started = true;
        connection.deadline = Clock::now() + kHeadTime;
      }
      connection.pending.append(chunk, static_cast<std::size_t>(n));
      if (connection.head_arrived()) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        auto arrived = std::move(it->second);
        waiting_.erase(it);
        return ready_(std::move(arrived));
      }
      if (connection.pending.size() > kMaxRequestHead) {
        send_now(fd,
                 "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain; "
                 "charset=UTF-8\r\nContent-Length: 21\r\nConnection: close\r\n\r\n"
                 "request head too large");
        return forget(fd);
      }
    }
  }

  // Idle connections end quietly; a request that did not arrive in time is
  // answered 408 first.
  void drop_expired() {
    const auto now = Clock::now();
    if (now - last_sweep_ < std::chrono::milliseconds(100)) return;
    last_sweep_ = now;
    std::vector<int> expired;
    for (const auto& [fd, connection] : waiting_) {
      if (connection->deadline <= now) expired.push_back(fd);
    }
    for (const int fd : expired) {
      const Connection& connection = *waiting_.at(fd);
      if (connection.started && !connection.lingering) {
        send_now(fd,
                 "HTTP/1.1 408 Request Timeout\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                 "Content-Length: 15\r\nConnection: close\r\n\r\nrequest timeout");
      }
      forget(fd);
    }
  }

  Ready ready_;
  int epoll_;
  int wake_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> incoming_;
  std::unordered_map<int, std::unique_ptr<Connection>> waiting_;  // the room's thread only
  Clock::time_point last_sweep_{};
  std::thread thread_;
};

namespace {

// One request on a reading thread: first the bytes the waiting room read,
// then the socket, each read bounded by the request's time and its bytes by
// the cap; writes wait for the client a bounded time.
class RequestStream final : public httplib::Stream {
 public:
  RequestStream(Connection& connection, std::size_t body_cap)
      : connection_(connection),
        budget_(connection.head_size + body_cap + kFramingAllowance),
        start_(Clock::now()) {}

  // The bytes this request did not use stay for the next one.
  ~RequestStream() override { connection_.pending.erase(0, used_); }

  // The request did not arrive in time or sent more than it may.
  bool failed() const { return failed_; }

  bool is_readable() const override {
    return used_ < connection_.pending.size() || wait_ready(connection_.fd, POLLIN, deadline());
  }
  bool is_writable() const override {
    return wait_ready(connection_.fd, POLLOUT,
                      Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs));
  }

  ssize_t read(char* ptr, size_t size) override {
    if (size == 0) return 0;
    if (consumed_ >= budget_) return fail();
    size = std::min(size, budget_ - consumed_);
    if (used_ < connection_.pending.size()) {
      const std::size_t n = std::min(size, connection_.pending.size() - used_);
      std::copy_n(connection_.pending.data() + used_, n, ptr);
      used_ += n;
      consumed_ += n;
      return static_cast<ssize_t>(n);
    }
    // The library reads a head byte by byte; small reads fill the buffer.
    connection_.pending.clear();
    used_ = 0;
    const bool buffered = size < kReadChunk;
    char* into = ptr;
    std::string chunk;
    if (buffered) {
      chunk.resize(kReadChunk);
      into = chunk.data();
    }
    for (;;) {
      const ssize_t n = ::recv(connection_.fd, into, buffered ? kReadChunk : size, MSG_DONTWAIT);
      if (n > 0) {
        from_socket_ += static_cast<std::size_t>(n);
        if (!buffered) {
          consumed_ += static_cast<std::size_t>(n);
          return n;
        }
        connection_.pending.assign(chunk.data(), static_cast<std::size_t>(n));
        return read(ptr, size);
      }
      if (n == 0) return 0;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      if (!wait_ready(connection_.fd, POLLIN, deadline())) return fail();
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    for (;;) {
      const ssize_t n = ::send(connection_.fd, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      if (!is_writable()) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    address_of(::getpeername, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    address_of(::getsockname, ip, port);
  }
  socket_t socket() const override { return connection_.fd; }

 private:
  // Room for the chunk sizes and trailers of a chunked body within the cap.
  static constexpr std::size_t kFramingAllowance = std::size_t{1} << 20;

  // A body must keep coming: a fixed start, then a second for each
  // kBodyRate bytes already sent.
  Clock::time_point deadline() const {
    return start_ + kBodyTime + std::chrono::milliseconds(from_socket_ * 1000 / kBodyRate);
  }

  ssize_t fail() {
    failed_ = true;
    return -1;
  }

  template <class Lookup>
  void address_of(Lookup lookup, std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ip.clear();
    port = -1;
    if (lookup(connection_.fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
      const auto* in = reinterpret_cast<const sockaddr_in*>(&addr);
      ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
      port = ntohs(in->sin_port);
    } else if (addr.ss_family == AF_INET6) {
      const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&addr);
      ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
      port = ntohs(in6->sin6_port);
    }
    ip = text;
  }

  Connection& connection_;
  std::size_t budget_;
  Clock::time_point start_;
  std::size_t used_ = 0;         // of connection_.pending
  std::size_t consumed_ = 0;     // by this request, from anywhere
  std::size_t from_socket_ = 0;  // read from the socket by this request
  bool failed_ = false;
};

// The library's queue for accepted connections, run on the thread that
// accepted them.
class HandOverHere final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

}  // namespace

GuardedServer::GuardedServer(std::size_t threads, std::size_t body_cap)
    : body_cap_(body_cap),
      readers_(std::make_unique<httplib::ThreadPool>(threads)),
      room_(std::make_unique<WaitingRoom>([this](std::unique_ptr<Connection> connection) {
        // The pool takes copyable tasks: the connection travels as a raw
        // owner and is taken back at once.
        Connection* raw = connection.release();
        readers_->enqueue([this, raw] { serve_one(std::unique_ptr<Connection>(raw)); });
      })) {
  // The library's listening thread hands each new connection over itself:
  // that takes a few calls, and a connection then has one thread fewer to
  // wait for on its way, each of which had to wake and find a processor.
  new_task_queue = [] { return new HandOverHere(); };
}

GuardedServer::~GuardedServer() {
  // The room first, so that no request is handed on to stopped readers; a
  // reader that ends its request meanwhile still hands its connection back.
  room_->stop();
  readers_->shutdown();
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  const int flags = ::fcntl(sock, F_GETFL);
  ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
  // Headers and body go out in separate writes: without this, each answer
  // waits for the client's delayed acknowledgement.
  int yes = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  room_->admit(std::make_unique<Connection>(sock));
  return true;
}

void GuardedServer::serve_one(std::unique_ptr<Connection> connection) {
  bool close_after = false;
  bool closed_by_client = false;
  const bool last = connection->served + 1 >= keep_alive_max_count_;
  bool written = false;
  bool failed = false;
  {
    RequestStream stream(*connection, body_cap_);
    t_close_after_answer = &close_after;
    written = process_request(stream, last, closed_by_client, nullptr);
    t_close_after_answer = nullptr;
    failed = stream.failed();
  }
  // The request and its answer are gone by now.
  if (std::exchange(t_release_after_answer, false)) ::malloc_trim(0);
  ++connection->served;
  if (close_after) return room_->linger(std::move(connection));
  if (!written || failed || closed_by_client || last) return;  // closed here
  room_->admit(std::move(connection));
}

}  // namespace kestro
