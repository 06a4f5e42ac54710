// A desktop application without a window for tests: a temporary vault with
// profile.json pointing at it, the fake host, a clock the test moves, and
// the dispatch entry called by name with JSON arguments.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cli_vault.hpp"
#include "config/logger.hpp"
#include "desktop/desktop.hpp"
#include "fake_desktop_host.hpp"

namespace kestro::test {

// A watcher that only counts how many are alive.
class CountingWatcher final : public VaultWatcher {
 public:
  explicit CountingWatcher(std::atomic<int>& alive) : alive_(alive) { ++alive_; }
  ~CountingWatcher() override { --alive_; }

 private:
  std::atomic<int>& alive_;
};

class DesktopFixture : public CliVault {
 protected:
  void SetUp() override {
    // Tests of one process share the configuration folder; the logger reads
    // kestro.log back at start.
    std::filesystem::remove_all(test_config_dir() / "profile.json");
    std::filesystem::remove(test_config_dir() / "kestro.log");
    CliVault::SetUp();
    reset_logger_for_tests();
  }
  void TearDown() override {
    app_.reset();
    reset_logger_for_tests();
  }

  // Starts the application as the desktop start does, from the profile on
  // disk (none written when `with_profile` is false): the notes are indexed
  // on the command worker, which has done so once `start` returns, unless
  // `settle` is false.
  void start(bool with_profile = true, bool settle = true) {
    if (!with_profile) std::filesystem::remove(test_config_dir() / "profile.json");
    app_ = std::make_unique<DesktopApp>(
        host_, prepare_desktop_without_notes(),
        [this](DesktopApp&, const std::filesystem::path& root) -> std::unique_ptr<VaultWatcher> {
          watched_.push_back(root);
          return std::make_unique<CountingWatcher>(watchers_alive_);
        },
        [this] { return MonotonicInstant(std::chrono::milliseconds(now_ms_.load())); });
    index_notes_after_start(*app_);
    if (settle) (void)call("workspace_active");
  }

  DesktopAnswer call(const std::string& name, const std::string& args_json = "{}") {
    return invoke_and_wait(*app_, name, Json::parse(args_json));
  }
  // The answer of a call expected to succeed.
  std::string ok(const std::string& name, const std::string& args_json = "{}") {
    const DesktopAnswer a = call(name, args_json);
    EXPECT_TRUE(a.ok) << name << ": " << a.body;
    return a.body;
  }
  std::string fails(const std::string& name, const std::string& args_json = "{}") {
    const DesktopAnswer a = call(name, args_json);
    EXPECT_FALSE(a.ok) << name << " answered " << a.body;
    return a.body;
  }

  void advance_ms(long long ms) { now_ms_ += ms; }

  static bool logged(std::string_view level, std::string_view source, std::string_view message) {
    for (const auto& e : log_history_snapshot()) {
      if (e.level == level && e.source == source && e.message == message) return true;
    }
    return false;
  }

  FakeDesktopHost host_;
  std::atomic<long long> now_ms_{1'000'000};
  std::atomic<int> watchers_alive_{0};
  std::vector<std::filesystem::path> watched_;
  std::unique_ptr<DesktopApp> app_;
};

}  // namespace kestro::test
