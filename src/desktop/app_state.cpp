// Self-write marks and the upkeep of re-linked notes on the desktop state.
#include "desktop/app_state.hpp"

namespace kestro {

void mark_self_write(AppState& state, const std::filesystem::path& file) {
  const MonotonicInstant now = state.clock();
  auto writes = state.recent_writes.lock();
  (*writes)[file] = now;
}

void mark_note_path(AppState& state, const Vault& vault, std::string_view note_path) {
  auto file = resolve_note_path(vault, note_path);
  if (file) mark_self_write(state, *file);
}

bool is_recent_self_write(AppState& state, const std::filesystem::path& file) {
  const MonotonicInstant now = state.clock();
  auto writes = state.recent_writes.lock();
  std::erase_if(*writes, [&](const auto& entry) { return now - entry.second >= kSelfWriteWindow; });
  return writes->contains(file);
}

void refresh_written_notes(AppState& state, const Vault& vault,
                           const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  auto index = state.search_index.lock();
  for (const std::string& path : paths) {
    mark_note_path(state, vault, path);
    auto note = load_note(vault, path);
    if (note) search_index_upsert(*index, std::move(note.value()));
  }
}

std::unique_ptr<VaultWatcher> swap_vault_watcher(AppState& state,
                                                 std::unique_ptr<VaultWatcher> watcher) {
  auto slot = state.vault_watcher.lock();
  std::swap(*slot, watcher);
  return watcher;
}

}  // namespace kestro
