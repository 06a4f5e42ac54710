// The desktop application without its window: the shared state, the host
// that stands for the window, the threads commands run on, and the set-up
// hook the window runs once its event loop has started.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "desktop/app_state.hpp"
#include "desktop/command_worker.hpp"
#include "desktop/desktop_dispatch.hpp"
#include "desktop/desktop_host.hpp"
#include "desktop/desktop_prepare.hpp"
#include "desktop/vault_watcher.hpp"

namespace kestro {

class LogEventLink;

struct DesktopApp {
  DesktopApp(DesktopHost& host, DesktopStartState start,
             VaultWatcherStarter watcher_starter = default_vault_watcher_starter(),
             MonotonicClock clock = &std::chrono::steady_clock::now);
  // Waits for the running commands and tasks, then ends the watch.
  ~DesktopApp();
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  DesktopHost& host;
  AppState state;
  VaultWatcherStarter watcher_starter;
  // Plugin runs and dialog waits, each on a thread of its own.
  TaskThreads tasks;
  // The page's commands, one after the other in the order sent.
  CommandWorker worker;
  // Lets the logger's sink outlive the application without reaching it.
  std::shared_ptr<LogEventLink> log_link;
  // Set when the application goes: background work stops waiting.
  struct Closing {
    std::mutex mutex;
    std::condition_variable changed;
    bool now = false;
    bool is_now() {
      std::lock_guard lock(mutex);
      return now;
    }
  } closing;
  // Each event of the vault watcher, the application's own writes
  // included: what was read of the vault before the count moved may be
  // out of date.
  std::atomic<std::uint64_t> vault_events{0};
  // The active workspace's note list, made while the page loads, for the
  // vault it was made from and the count of vault events before it; the
  // page's first note_list takes it (prepare_first_note_list).
  struct PreparedNoteList {
    std::mutex mutex;
    std::optional<DesktopAnswer> answer;
    Vault vault;
    std::uint64_t events = 0;
  } prepared_note_list;
};

// Builds the search index of the open vault's notes as the first of the
// page's commands, while the window starts: every command the page sends
// on the worker waits for it. The index is taken only while it is still
// empty (an import chosen meanwhile rebuilds it from disk itself).
void index_notes_after_start(DesktopApp& app);

// Queues an event for the page; never waits.
void emit_event(DesktopApp& app, std::string_view name, const Json& payload);

// Starts watching `root` through the application's starter; none when it
// gave none.
std::unique_ptr<VaultWatcher> start_vault_watcher(DesktopApp& app,
                                                  const std::filesystem::path& root);

// The set-up hook: log entries to the page from now on, the vault's file
// scope and watcher, the menu, "Kestro started". Never fails.
void setup_app(DesktopApp& app);

}  // namespace kestro
