// The web server's connections: a request reaches a reading thread only once
// its head (request line and headers) has arrived whole, and every request
// has a bounded time to arrive, so clients that send slowly, or open
// connections and say nothing, hold no thread that others need.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include <httplib.h>

namespace kestro {

// How long a request may take to arrive: its head within kHeadTime of its
// first byte; its body within kBodyTime of the head, plus a second for each
// kBodyRate bytes it sends; an idle kept-alive connection kIdleTime.
inline constexpr std::chrono::seconds kHeadTime{5};
inline constexpr std::chrono::seconds kBodyTime{5};
inline constexpr std::size_t kBodyRate = std::size_t{1} << 20;
inline constexpr std::chrono::seconds kIdleTime{5};
// A head larger than this is refused (431) without being read further.
inline constexpr std::size_t kMaxRequestHead = std::size_t{64} << 10;

// Called by a handler that answers without reading the request's body (a
// refusal on the headers): the connection ends after the answer instead of
// reading that body as the next request. Only on the thread that runs the
// request.
void close_connection_after_answer();

// Called by a handler whose answer is large: once it has been sent, the
// freed memory goes back to the system instead of staying with the
// allocator for the next big answer on the same thread. Only on the thread
// that runs the request.
void release_memory_after_answer();

class WaitingRoom;
struct Connection;

// The HTTP server with the connection rules above; `threads` reading threads
// run the requests that have arrived. `body_cap` bounds the bytes any one
// request may send after its head, however it frames its body.
class GuardedServer final : public httplib::Server {
 public:
  GuardedServer(std::size_t threads, std::size_t body_cap);
  ~GuardedServer() override;

 private:
  // Called by the library on its accepting side for each new connection:
  // hands it to the waiting room and returns at once.
  bool process_and_close_socket(socket_t sock) override;
  // One arrived request on a reading thread, then the connection goes back
  // to the waiting room for the next one, or is closed.
  void serve_one(std::unique_ptr<Connection> connection);

  std::size_t body_cap_;
  std::unique_ptr<httplib::ThreadPool> readers_;
  std::unique_ptr<WaitingRoom> room_;
};

}  // namespace kestro
