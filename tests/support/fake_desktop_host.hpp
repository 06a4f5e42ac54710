// A stand-in for the desktop window: records the events, menus, grants,
// opens and quits the core asks for, and answers dialogs from a script.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop_host.hpp"

namespace kestro::test {

// Takes the place of the desktop window and lets a test see what the core asked of it. Calls made
// through DesktopHost append their arguments to lists or bump counters, and the accessors hand
// back copies, all under one mutex, so the core may call from another thread. Dialogs are answered
// from queues the test fills beforehand, one entry for each dialog, first in first out. emit also
// signals a condition variable, on which wait_for_events sleeps until enough events have arrived.
struct RecordedEvent {
  std::string name;
  std::string payload;  // compact JSON
};

class FakeDesktopHost final : public DesktopHost {
 public:
  void emit(const std::string& event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    events_.push_back({event, json_compact(payload)});
    changed_.notify_all();
  }

  std::optional<std::filesystem::path> pick_folder() override {
    std::lock_guard lock(mutex_);
    // Counted before the script is consulted, so a dialog that nobody scripted shows up in
    // dialogs_opened too.
    ++dialogs_opened_;
    return next_choice(folder_choices_);
  }
  std::optional<std::filesystem::path> pick_file(const std::vector<FileFilter>& filters) override {
    std::lock_guard lock(mutex_);
    ++dialogs_opened_;
    // Only the latest filters are kept; picking a folder leaves them as they were.
    last_filters_ = filters;
    return next_choice(file_choices_);
  }
  std::optional<std::vector<std::filesystem::path>> pick_files(
      const std::vector<FileFilter>& filters) override {
    std::lock_guard lock(mutex_);
    ++dialogs_opened_;
    last_filters_ = filters;
    changed_.notify_all();
    return next_choice(files_choices_);
  }

  std::optional<MenuFailure> install_menu(const MenuModel& menu) override {
    std::lock_guard lock(mutex_);
    // While a failure is set, the menu is not recorded, so menus() lists just the installs that
    // succeeded. The failure is not used up and applies until the test resets it.
    if (menu_failure) return menu_failure;
    menus_.push_back(menu);
    return std::nullopt;
  }

  Status grant_file_scope(const std::filesystem::path& folder) override {
    std::lock_guard lock(mutex_);
    grants_.push_back(folder);
    return {};
  }

  std::optional<ClipboardImage> read_clipboard_image() override {
    std::lock_guard lock(mutex_);
    ++clipboard_reads_;
    return clipboard;
  }

  Status open_with_system(const std::string& uri) override {
    std::lock_guard lock(mutex_);
    opens_.push_back(uri);
    return {};
  }

  Status reveal_in_file_manager(const std::filesystem::path& file) override {
    std::lock_guard lock(mutex_);
    reveals_.push_back(file);
    return {};
  }

  Status quit(int code) override {
    std::lock_guard lock(mutex_);
    // Only the code is noted; the process runs on and the test can look at it afterwards.
    quits_.push_back(code);
    return {};
  }

  // --- the script -----------------------------------------------------------
  std::optional<MenuFailure> menu_failure;
  // Returned as a copy at every read and not used up, unlike the dialog choices. It is set without
  // the lock, so set it before the core can ask for it.
  std::optional<ClipboardImage> clipboard;

  // Scripting nullopt makes a cancelled dialog that takes its turn: after nullopt and then a path,
  // the first dialog is cancelled and the second gets the path.
  void script_folder(std::optional<std::filesystem::path> choice) {
    std::lock_guard lock(mutex_);
    folder_choices_.push_back(std::move(choice));
  }
  void script_file(std::optional<std::filesystem::path> choice) {
    std::lock_guard lock(mutex_);
    file_choices_.push_back(std::move(choice));
  }
  void script_files(std::optional<std::vector<std::filesystem::path>> choice) {
    std::lock_guard lock(mutex_);
    files_choices_.push_back(std::move(choice));
  }

  // --- what was asked for ------------------------------------------------------
  std::vector<RecordedEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<RecordedEvent> events_named(const std::string& name) {
    std::vector<RecordedEvent> out;
    // Goes through events(), which takes the lock itself. Locking here as well would deadlock, as
    // std::mutex is not recursive.
    for (auto& e : events()) {
      if (e.name == name) out.push_back(e);
    }
    return out;
  }
  void clear_events() {
    std::lock_guard lock(mutex_);
    // wait_for_events counts from the start of this list, so clearing it makes the next wait count
    // from zero.
    events_.clear();
  }
  std::vector<MenuModel> menus() {
    std::lock_guard lock(mutex_);
    return menus_;
  }
  std::vector<std::filesystem::path> grants() {
    std::lock_guard lock(mutex_);
    return grants_;
  }
  std::vector<std::string> opens() {
    std::lock_guard lock(mutex_);
    return opens_;
  }
  std::vector<std::filesystem::path> reveals() {
    std::lock_guard lock(mutex_);
    return reveals_;
  }
  // Waits until `count` events named `name` have been sent.
  bool wait_for_events(const std::string& name, std::size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    // The wait has to release the mutex while it sleeps, or emit could never add an event;
    // lock_guard cannot do that.
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so events sent before the call count too. The
    // result is false if the time runs out first.
    return changed_.wait_for(lock, timeout, [&] {
      std::size_t seen = 0;
      for (const auto& e : events_) seen += e.name == name ? 1 : 0;
      return seen >= count;
    });
  }
  std::vector<int> quits() {
    std::lock_guard lock(mutex_);
    return quits_;
  }
  std::vector<FileFilter> last_filters() {
    std::lock_guard lock(mutex_);
    return last_filters_;
  }
  int dialogs_opened() {
    std::lock_guard lock(mutex_);
    return dialogs_opened_;
  }
  int clipboard_reads() {
    std::lock_guard lock(mutex_);
    return clipboard_reads_;
  }

 private:
  // The caller must already hold mutex_; the queue is changed here without locking.
  template <class T>
  static std::optional<T> next_choice(std::deque<std::optional<T>>& script) {
    if (script.empty()) return std::nullopt;  // an unscripted dialog is cancelled
    std::optional<T> choice;
    // Swapping takes the value out without a copy and leaves nullopt in the front entry, which is
    // then dropped.
    choice.swap(script.front());
    script.pop_front();
    return choice;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RecordedEvent> events_;
  std::vector<MenuModel> menus_;
  std::vector<std::filesystem::path> grants_;
  std::vector<std::string> opens_;
  std::vector<std::filesystem::path> reveals_;
  std::vector<int> quits_;
  std::vector<FileFilter> last_filters_;
  std::deque<std::optional<std::filesystem::path>> folder_choices_;
  std::deque<std::optional<std::filesystem::path>> file_choices_;
  std::deque<std::optional<std::vector<std::filesystem::path>>> files_choices_;
  int dialogs_opened_ = 0;
  int clipboard_reads_ = 0;
};

}  // namespace kestro::test
