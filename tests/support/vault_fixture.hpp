// A temporary vault with one workspace, and a look at the log history.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/logger.hpp"
#include "test_support.hpp"
#include "vault/vault_paths.hpp"

namespace kestro::test {

// A test that starts and ends with an empty log history.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_logger_for_tests(); }
  void TearDown() override { reset_logger_for_tests(); }

  // The messages logged from `source`, in order.
  static std::vector<std::string> logged(std::string_view source) {
    std::vector<std::string> out;
    for (const LogEntry& e : log_history_snapshot())
      if (e.source == source) out.push_back(e.message);
    return out;
  }
  static bool was_logged(std::string_view source, std::string_view message) {
    const auto lines = logged(source);
    return std::find(lines.begin(), lines.end(), message) != lines.end();
  }
  // The entries logged at `level` ("error", "warn", ...), in order.
  static std::vector<LogEntry> logged_at(std::string_view level) {
    std::vector<LogEntry> out;
    for (const LogEntry& e : log_history_snapshot())
      if (e.level == level) out.push_back(e);
    return out;
  }
};

class VaultTest : public LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    std::filesystem::create_directories(ws());
  }

  std::filesystem::path ws() const { return workspace_dir(vault); }
  std::filesystem::path backups(const std::string& note_path) const {
    return ws() / ".kestro-backups" / note_path;
  }
  void note(const std::string& rel, std::string_view text) const { write_text(ws() / rel, text); }
  std::string text_of(const std::string& rel) const { return read_text(ws() / rel); }

  static std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
      out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir dir;
  Vault vault{dir.path() / "vault", "Default"};
};

}  // namespace kestro::test
