// The process-wide logger: a history of the last 500 entries, one line per
// entry in kestro.log, and optionally an application sink (the desktop's
// `log-entry` event).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"

namespace kestro {

struct LogEntry {
  std::string ts;
  std::string level;
  std::string source;
  std::string message;
};

// Receives every entry logged after it is attached; failures are its own.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void emit_log_entry(const LogEntry& entry) noexcept = 0;
};

inline constexpr std::size_t kLogHistoryLimit = 500;

// Compact JSON object: ts, level, source, message.
std::string log_entry_to_json(const LogEntry& entry);
// Parses one line of kestro.log; false when the line is not a valid entry.
bool parse_log_line(std::string_view line, LogEntry& out);
LogEntry clone_log_entry(const LogEntry& entry);

void init_logger(std::filesystem::path path);
void log_message(std::string_view level, std::string_view source,
                 std::string_view message) noexcept;
void attach_app_handle(std::shared_ptr<LogSink> sink);
std::vector<LogEntry> log_history_snapshot();

// Shorthands for the three levels in use.
inline void log_info(std::string_view source, std::string_view message) noexcept {
  log_message("info", source, message);
}
inline void log_warn(std::string_view source, std::string_view message) noexcept {
  log_message("warn", source, message);
}
inline void log_error(std::string_view source, std::string_view message) noexcept {
  log_message("error", source, message);
}

// Tests only: forget the history, the file path and the sink.
void reset_logger_for_tests();

}  // namespace kestro
