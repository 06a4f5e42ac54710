// The desktop's one shared state: six fields, each behind its own mutex,
// the kept listing (which guards itself), and the self-write marks every
// note command makes.
//
// Lock order: `active_vault` before `search_index` before `recent_writes`,
// and `active_vault` before `vault_watcher`. `plugin_registry` and
// `setup_state` are never held together with another field's lock. No lock
// is held while a plugin runs or a dialog is open.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/vault_watcher.hpp"
#include "plugins/plugins.hpp"
#include "search/search.hpp"
#include "vault/vault.hpp"

namespace kestro {

// Why the first-run wizard shows, as the interface is told.
struct SetupState {
  std::optional<std::string> vault_error;
  std::optional<std::string> profile_error;
  bool first_launch = false;
};

// A value that is only reached through its own mutex.
template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  class Locked {
   public:
    explicit Locked(Guarded& owner) : lock_(owner.mutex_), value_(owner.value_) {}
    T& operator*() { return value_; }
    T* operator->() { return &value_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T& value_;
  };

  Locked lock() { return Locked(*this); }

 private:
  std::mutex mutex_;
  T value_{};
};

using MonotonicInstant = std::chrono::steady_clock::time_point;
// Never goes back and is not moved by setting the wall clock; tests pass
// their own.
using MonotonicClock = std::function<MonotonicInstant()>;

// How long an own write hides the file events it causes.
inline constexpr std::chrono::seconds kSelfWriteWindow{3};

// Absolute note files and the instant of the application's last write to
// each. std::filesystem::path orders by components, so "a//b.md" and
// "a/b.md" are one entry.
using RecentWrites = std::map<std::filesystem::path, MonotonicInstant>;

struct AppState {
  explicit AppState(MonotonicClock clock_in = &std::chrono::steady_clock::now)
      : clock(std::move(clock_in)) {}

  Guarded<std::optional<Vault>> active_vault;
  Guarded<RecentWrites> recent_writes;
  Guarded<std::unique_ptr<VaultWatcher>> vault_watcher;
  Guarded<SearchIndex> search_index;
  Guarded<std::vector<PluginMeta>> plugin_registry;
  Guarded<SetupState> setup_state;
  // The active workspace's listing kept between the page's note lists; the
  // start-up hands over what it read.
  std::unique_ptr<NoteMetaCache> note_listing = std::make_unique<NoteMetaCache>();

  const MonotonicClock clock;
};

// Records `file` (as resolve_note_path gives it) as written now. Never fails.
void mark_self_write(AppState& state, const std::filesystem::path& file);

// Whether `file` was marked less than kSelfWriteWindow ago; drops every
// mark of that age or older on the way. Called by the watcher, which holds
// `active_vault` while it asks.
bool is_recent_self_write(AppState& state, const std::filesystem::path& file);

// Stores `watcher` (or none) and hands back the one it replaces. The caller
// destroys that only after it has released every AppState lock: its thread
// may be waiting for `active_vault`.
[[nodiscard]] std::unique_ptr<VaultWatcher> swap_vault_watcher(
    AppState& state, std::unique_ptr<VaultWatcher> watcher);

}  // namespace kestro
