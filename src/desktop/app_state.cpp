// Self-write marks and the watcher's slot on the desktop state.
#include "desktop/app_state.hpp"

namespace kestro {

void mark_self_write(AppState& state, const std::filesystem::path& file) {
  // The clock is read before the lock is taken, so the mutex is held only for the map write.
  // Marking a file again overwrites its instant and restarts the window.
  const MonotonicInstant now = state.clock();
  auto writes = state.recent_writes.lock();
  (*writes)[file] = now;
}

bool is_recent_self_write(AppState& state, const std::filesystem::path& file) {
  const MonotonicInstant now = state.clock();
  auto writes = state.recent_writes.lock();
  // Pruning first makes mere presence the answer: a mark made at 10 s still counts at 12.9 s and
  // is gone at 13 s.
  std::erase_if(*writes, [&](const auto& entry) { return now - entry.second >= kSelfWriteWindow; });
  return writes->contains(file);
}

std::unique_ptr<VaultWatcher> swap_vault_watcher(AppState& state,
                                                 std::unique_ptr<VaultWatcher> watcher) {
  auto slot = state.vault_watcher.lock();
  std::swap(*slot, watcher);
  return watcher;
}

}  // namespace kestro
