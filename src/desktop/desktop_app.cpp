// The desktop application's construction from the start-up's state, its
// events, and the set-up hook.
#include "desktop/desktop_app.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "base/free_memory.hpp"
#include "config/config.hpp"
#include "desktop/app_menu.hpp"

namespace kestro {

// The logger keeps its sink for the life of the process; the sink reaches
// the application only while this link names it.
class LogEventLink final : public LogSink {
 public:
  explicit LogEventLink(DesktopApp& app) : app_(&app) {}

  void emit_log_entry(const LogEntry& entry) noexcept override {
    try {
      std::lock_guard lock(mutex_);
      if (app_) {
        const Json payload{{"ts", entry.ts},
                           {"level", entry.level},
                           {"source", entry.source},
                           {"message", entry.message}};
        emit_event(*app_, "log-entry", payload);
      }
    } catch (...) {
      // A log entry that cannot reach the page is still in the history.
    }
  }

  void detach() {
    std::lock_guard lock(mutex_);
    app_ = nullptr;
  }

 private:
  std::mutex mutex_;
  DesktopApp* app_;
};

DesktopApp::DesktopApp(DesktopHost& host_in, DesktopStartState start,
                       VaultWatcherStarter watcher_starter_in, MonotonicClock clock)
    : host(host_in),
      state(std::move(clock)),
      watcher_starter(std::move(watcher_starter_in)),
      log_link(std::make_shared<LogEventLink>(*this)) {
  *state.active_vault.lock() = std::move(start.active_vault);
  *state.search_index.lock() = std::move(start.search_index);
  *state.plugin_registry.lock() = std::move(start.plugins);
  *state.setup_state.lock() = std::move(start.setup);
  state.note_listing = std::move(start.note_listing);
}

DesktopApp::~DesktopApp() {
  {
    std::lock_guard lock(closing.mutex);
    closing.now = true;
  }
  closing.changed.notify_all();
  worker.shutdown();
  tasks.wait_idle();
  log_link->detach();
  // Outside every lock: the watcher's thread may be waiting for one.
  std::unique_ptr<VaultWatcher> watcher = swap_vault_watcher(state, nullptr);
  watcher.reset();
}

namespace {

constexpr int kPackingNiceness = 10;
constexpr std::chrono::seconds kPackingDelay{2};

// Compresses the start index's bodies a run at a time, the index held only
// for one run, so that searches and saves wait at most for that long.
void pack_start_index(DesktopApp& app) {
  // The page's start comes first: packing begins once it is likely over,
  // and below its priority (the threads packing runs on take this one's).
  {
    std::unique_lock lock(app.closing.mutex);
    if (app.closing.changed.wait_for(lock, kPackingDelay, [&] { return app.closing.now; })) return;
  }
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kPackingNiceness);
  // A run is packed on a few threads in some ten milliseconds.
  constexpr std::size_t kEntriesPerRun = 4096;
  {
    auto index = app.state.search_index.lock();
    search_index_prepare_packing(*index);
  }
  for (std::size_t next = 0;;) {
    if (app.closing.is_now()) return;
    {
      auto index = app.state.search_index.lock();
      if (next >= index->size()) break;
      next = search_index_pack(*index, next, kEntriesPerRun);
    }
    std::this_thread::yield();
  }
  hand_back_free_memory();
}

}  // namespace

void index_notes_after_start(DesktopApp& app) {
  app.worker.post([&app] {
    std::optional<Vault> vault = *app.state.active_vault.lock();
    if (!vault) return;
    SearchIndex index = index_start_notes(*vault, *app.state.note_listing);
    {
      auto kept = app.state.search_index.lock();
      if (!kept->empty()) return;
      *kept = std::move(index);
    }
    app.tasks.spawn([&app] { pack_start_index(app); });
  });
}

void emit_event(DesktopApp& app, std::string_view name, const Json& payload) {
  app.host.emit(std::string(name), payload);
}

std::unique_ptr<VaultWatcher> start_vault_watcher(DesktopApp& app,
                                                  const std::filesystem::path& root) {
  if (!app.watcher_starter) return nullptr;
  return app.watcher_starter(app, root);
}

void setup_app(DesktopApp& app) {
  attach_app_handle(app.log_link);
  std::vector<PluginMeta> plugins = *app.state.plugin_registry.lock();
  std::unique_ptr<VaultWatcher> replaced;
  bool watching = false;
  {
    auto vault = app.state.active_vault.lock();
    if (*vault) {
      (void)app.host.grant_file_scope((*vault)->root);
      if (auto watcher = start_vault_watcher(app, (*vault)->root)) {
        replaced = swap_vault_watcher(app.state, std::move(watcher));
        watching = true;
      }
    }
  }
  replaced.reset();
  // Only with the watch on: a change after the list was made then counts.
  if (watching) prepare_first_note_list(app);
  build_app_menu(app, plugins);
  log_info("app", "Kestro started");
}

}  // namespace kestro
