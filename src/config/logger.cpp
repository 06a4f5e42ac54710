#include "config/logger.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <fstream>
#include <mutex>

#include "platform/fs_write.hpp"
#include "base/text.hpp"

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

// Splits the file into lines, stopping at the first line that is not UTF-8.
std::vector<std::string> read_valid_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  if (!in) return lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!is_valid_utf8(line)) break;
    lines.push_back(std::move(line));
    line.clear();
  }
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

bool parse_log_line(std::string_view line, LogEntry& out) {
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

LogEntry clone_log_entry(const LogEntry& entry) { return entry; }

void init_logger(std::filesystem::path path) {
  auto& s = state();
  create_dirs(path.parent_path());
  std::vector<std::string> lines = read_valid_lines(path);
  const std::size_t first = lines.size() > kLogHistoryLimit ? lines.size() - kLogHistoryLimit : 0;
  {
    std::lock_guard lock(s.mutex);
    for (std::size_t i = first; i < lines.size(); ++i) {
      LogEntry entry;
      if (!parse_log_line(lines[i], entry)) continue;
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
