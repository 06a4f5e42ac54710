// The process-wide logger: its history, kestro.log and the application sink.
#include "config/logger.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>

#include "base/text.hpp"
#include "platform/fs_write.hpp"

namespace kestro {

namespace {

struct LoggerState {
  std::mutex mutex;
  std::deque<LogEntry> history;
  // Set once, read without the mutex afterwards.
  std::shared_ptr<const std::filesystem::path> path;
  std::shared_ptr<LogSink> sink;
  std::mutex setup_mutex;
};

LoggerState& state() {
  static LoggerState instance;
  return instance;
}

std::shared_ptr<const std::filesystem::path> log_path() {
  auto& s = state();
  std::lock_guard lock(s.setup_mutex);
  return s.path;
}

std::shared_ptr<LogSink> log_sink() {
  auto& s = state();
  std::lock_guard lock(s.setup_mutex);
  return s.sink;
}

void append_line(const std::filesystem::path& path, const std::string& line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  // One write per line keeps concurrent appends whole.
  [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
  ::close(fd);
}

// Small enough to come from the heap, not a fresh mapping of zeroed pages
// (the allocator maps blocks from 128 KiB up), and to stay in the cache.
constexpr std::size_t kLogReadBlock = std::size_t{1} << 16;

// Where the lines of kestro.log that start-up may read end: before the
// first line that is not UTF-8 (a line ends at '\n'; a last piece without
// one counts when it is not empty). The file goes once through a small
// buffer, checked a run of whole lines at a time (a line break never sits
// inside a sequence); nothing is kept of what was checked.
std::uint64_t readable_log_end(int fd, std::string& buffer) {
  std::size_t kept = 0;    // an unfinished line at the buffer's start
  std::uint64_t base = 0;  // the file offset of buffer[0]
  for (bool done = false; !done;) {
    if (kept == buffer.size()) buffer.resize(buffer.size() * 2);
    const ssize_t n = ::read(fd, buffer.data() + kept, buffer.size() - kept);
    if (n < 0 && errno == EINTR) continue;
    done = n <= 0;
    const std::size_t filled = kept + static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    const std::string_view text(buffer.data(), filled);
    std::size_t complete = filled;
    if (!done) {
      const std::size_t last_break = text.rfind('\n');
      complete = last_break == std::string_view::npos ? 0 : last_break + 1;
    }
    if (const std::size_t bad = valid_utf8_prefix(text.substr(0, complete)); bad < complete) {
      const std::size_t line_break = bad == 0 ? std::string_view::npos : text.rfind('\n', bad - 1);
      return base + (line_break == std::string_view::npos ? 0 : line_break + 1);
    }
    kept = filled - complete;
    std::memmove(buffer.data(), buffer.data() + complete, kept);
    base += complete;
  }
  return base;
}

// Where the last `limit` of the lines before `end` start: found from the
// end backwards, so the lines before them are never looked at again.
std::uint64_t start_of_last_lines(int fd, std::uint64_t end, std::size_t limit,
                                  std::string& buffer) {
  std::size_t found = 0;
  // A line break just before `end` ends the last line; it starts none.
  std::uint64_t upto = end - 1;
  while (upto > 0) {
    const std::uint64_t from = upto > buffer.size() ? upto - buffer.size() : 0;
    const ssize_t n =
        ::pread(fd, buffer.data(), static_cast<std::size_t>(upto - from), static_cast<off_t>(from));
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(upto - from)) return 0;
    std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
    for (std::size_t p = chunk.rfind('\n'); p != std::string_view::npos;
         p = p == 0 ? std::string_view::npos : chunk.rfind('\n', p - 1)) {
      if (++found == limit) return from + p + 1;
    }
    upto = from;
  }
  return 0;
}

// The text of the lines of kestro.log that start-up reads: the last `limit`
// before the first line that is not UTF-8.
std::string read_log_tail(const std::filesystem::path& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string buffer(kLogReadBlock, '\0');
  std::string tail;
  if (const std::uint64_t end = readable_log_end(fd, buffer); end > 0 && limit > 0) {
    const std::uint64_t start = start_of_last_lines(fd, end, limit, buffer);
    tail.resize(static_cast<std::size_t>(end - start));
    const ssize_t n = ::pread(fd, tail.data(), tail.size(), static_cast<off_t>(start));
    tail.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  ::close(fd);
  return tail;
}

// The last `limit` lines of `text`, in file order, each without its '\n'
// and one '\r' before it.
std::vector<std::string_view> last_lines(std::string_view text, std::size_t limit) {
  std::vector<std::string_view> lines;
  std::size_t end = text.size();
  while (end > 0 && lines.size() < limit) {
    const std::size_t content_end = text[end - 1] == '\n' ? end - 1 : end;
    const std::size_t line_break =
        content_end == 0 ? std::string_view::npos : text.rfind('\n', content_end - 1);
    const std::size_t start = line_break == std::string_view::npos ? 0 : line_break + 1;
    std::string_view line = text.substr(start, content_end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    end = start;
  }
  std::reverse(lines.begin(), lines.end());
  return lines;
}

}  // namespace

std::string log_entry_to_json(const LogEntry& entry) {
  Json obj = Json::object();
  obj["ts"] = entry.ts;
  obj["level"] = entry.level;
  obj["source"] = entry.source;
  obj["message"] = entry.message;
  return json_compact(obj);
}

namespace {

// A cursor over a line in the plain form below.
struct PlainCursor {
  std::string_view line;
  std::size_t pos = 0;

  void skip_space() {
    while (pos < line.size() &&
           (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\n' || line[pos] == '\r'))
      ++pos;
  }
  bool take(char c) {
    skip_space();
    if (pos == line.size() || line[pos] != c) return false;
    ++pos;
    return true;
  }
  // A string with no escape or control character; its text is its value.
  bool take_plain_string(std::string_view& out) {
    if (!take('"')) return false;
    const std::size_t end = line.find('"', pos);
    if (end == std::string_view::npos) return false;
    out = line.substr(pos, end - pos);
    for (const char c : out)
      if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    pos = end + 1;
    return true;
  }
};

// The form the logger itself writes, read without the JSON parser: an
// object of the four keys in this order, values holding no escape or
// control character, JSON's white space anywhere between. Anything else
// goes to the parser, which gives the same entry for this form.
bool parse_plain_log_line(std::string_view line, LogEntry& out) {
  static constexpr std::string_view kKeys[] = {"ts", "level", "source", "message"};
  PlainCursor cursor{line};
  std::string_view values[4];
  if (!cursor.take('{')) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    std::string_view key;
    if ((i > 0 && !cursor.take(',')) || !cursor.take_plain_string(key) || key != kKeys[i] ||
        !cursor.take(':') || !cursor.take_plain_string(values[i]))
      return false;
  }
  if (!cursor.take('}')) return false;
  cursor.skip_space();
  if (cursor.pos != line.size() || !is_valid_utf8(line)) return false;
  out = LogEntry{std::string(values[0]), std::string(values[1]), std::string(values[2]),
                 std::string(values[3])};
  return true;
}

}  // namespace

bool parse_log_line(std::string_view line, LogEntry& out) {
  if (parse_plain_log_line(line, out)) return true;
  auto parsed = parse_json_strict(line);
  if (!parsed) return false;
  const Json& value = *parsed;
  if (value.is_array()) {
    if (value.size() != 4) return false;
    for (const auto& item : value)
      if (!item.is_string()) return false;
    out = LogEntry{value[0].get<std::string>(), value[1].get<std::string>(),
                   value[2].get<std::string>(), value[3].get<std::string>()};
    return true;
  }
  if (!value.is_object()) return false;
  const char* keys[] = {"ts", "level", "source", "message"};
  std::string* fields[] = {&out.ts, &out.level, &out.source, &out.message};
  LogEntry entry;
  std::string* entry_fields[] = {&entry.ts, &entry.level, &entry.source, &entry.message};
  for (int i = 0; i < 4; ++i) {
    const auto it = value.find(keys[i]);
    if (it == value.end() || !it->is_string()) return false;
    *entry_fields[i] = it->get<std::string>();
  }
  for (int i = 0; i < 4; ++i) *fields[i] = std::move(*entry_fields[i]);
  return true;
}

LogEntry clone_log_entry(const LogEntry& entry) {
  return entry;
}

void init_logger(std::filesystem::path path) {
  auto& s = state();
  create_dirs(path.parent_path());
  // Only the last lines become entries, but the whole file is checked: a
  // line that is not UTF-8 ends what is read.
  const std::string tail = read_log_tail(path, kLogHistoryLimit);
  const std::vector<std::string_view> lines = last_lines(tail, kLogHistoryLimit);
  {
    std::lock_guard lock(s.mutex);
    for (const std::string_view line : lines) {
      LogEntry entry;
      if (!parse_log_line(line, entry)) continue;
      if (s.history.size() >= kLogHistoryLimit) s.history.pop_front();
      s.history.push_back(std::move(entry));
    }
  }
  std::lock_guard lock(s.setup_mutex);
  if (!s.path) s.path = std::make_shared<const std::filesystem::path>(std::move(path));
}

void log_message(std::string_view level, std::string_view source,
                 std::string_view message) noexcept {
  try {
    auto& s = state();
    LogEntry entry{format_local_time_now("%H:%M:%S"), std::string(level), std::string(source),
                   std::string(message)};
    {
      std::lock_guard lock(s.mutex);
      if (s.history.size() >= kLogHistoryLimit) s.history.pop_front();
      s.history.push_back(entry);
    }
    if (auto path = log_path()) append_line(*path, log_entry_to_json(entry) + "\n");
    if (auto sink = log_sink()) sink->emit_log_entry(entry);
  } catch (...) {
    // Logging never fails its caller.
  }
}

void attach_app_handle(std::shared_ptr<LogSink> sink) {
  auto& s = state();
  std::lock_guard lock(s.setup_mutex);
  if (!s.sink) s.sink = std::move(sink);
}

std::vector<LogEntry> log_history_snapshot() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return {s.history.begin(), s.history.end()};
}

void reset_logger_for_tests() {
  auto& s = state();
  {
    std::lock_guard lock(s.mutex);
    s.history.clear();
  }
  std::lock_guard lock(s.setup_mutex);
  s.path.reset();
  s.sink.reset();
}

}  // namespace kestro
