// The seam through which the desktop starts watching a vault folder for
// outside changes; the watching itself is provided elsewhere.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "base/json.hpp"
#include "platform/watcher.hpp"
#include "vault/vault.hpp"

namespace kestro {

struct DesktopApp;

// A running watch. Destroying it ends the watch and joins its thread, so it
// must never be destroyed while an AppState lock is held.
class VaultWatcher {
 public:
  virtual ~VaultWatcher() = default;
};

// Starts watching `root` for `app`; none when watching could not start (the
// starter logs why).
using VaultWatcherStarter = std::function<std::unique_ptr<VaultWatcher>(
    DesktopApp& app, const std::filesystem::path& root)>;

// The starter the real application uses: inotify on the vault folder, with
// on_vault_fs_event as the handler. A root that cannot be watched is logged
// ("failed to watch path {}: {}") and gives none; nothing retries it.
VaultWatcherStarter default_vault_watcher_starter();

// {absPath, relPath, workspace} of a changed note file; relPath and
// workspace are empty outside the active workspace's folder.
Json file_changed_payload(const Vault& vault, const std::filesystem::path& file);

// One file event of the watcher: reported as `file-changed-on-disk` when it
// names a ".md" file that the application did not write in the last 3 s.
void on_vault_fs_event(DesktopApp& app, const std::filesystem::path& path,
                       platform::WatchKind kind);

}  // namespace kestro
