// Command answers too large for the page's message channel: each waits here,
// compressed when large, under a one-time id until the page's bridge fetches
// it from the interface scheme, at kAnswerPath followed by the id.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kestro::window {

// From this size on an answer is fetched by the page rather than posted back
// with the reply: a reply is copied several times on its way into the page,
// a fetched body is streamed from here as it is.
inline constexpr std::size_t kStoredAnswerFrom = 256 * 1024;

// Below this size a kept answer is sent as it is, and the page parses it
// whole once it is in: compressing, inflating and parsing it a piece at a
// time cost more than its bytes take to arrive (a start's note list).
inline constexpr std::size_t kPlainAnswerBelow = 4 * 1024 * 1024;

// The size of the pieces the page parses a large answer's arrays in, each
// well inside a frame.
inline constexpr std::size_t kAnswerPieceBytes = 512 * 1024;

// Where the page fetches a kept answer (the interface files hold no such
// path): "kestro://localhost" + kAnswerPath + id.
inline constexpr std::string_view kAnswerPath = "/.answers/";

// Safe from any thread. An id is 32 hexadecimal characters from the
// system's random source, handed only to the bridge that asked, and good
// for one read: taking an answer removes it.
class AnswerStore {
 public:
  using Clock = std::chrono::steady_clock;

  // Answers left unread this long (the page went away meanwhile) are
  // dropped when the next one is kept.
  static constexpr Clock::duration kUnreadLifetime = std::chrono::minutes(5);

  struct Answer {
    std::string body;
    bool gzip = true;  // the body is the answer compressed with gzip
  };

  // Keeps `answer` and answers its id; none when no id could be made, and
  // `answer` is then left as it was.
  std::optional<std::string> keep(Answer&& answer, Clock::time_point now = Clock::now());

  // The answer kept under `id`, no longer kept; none for an unknown id.
  std::optional<Answer> take(std::string_view id);

 private:
  struct Kept {
    Answer answer;
    Clock::time_point since;
  };
  std::mutex mutex_;
  std::map<std::string, Kept, std::less<>> kept_;
};

}  // namespace kestro::window
