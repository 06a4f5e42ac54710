// The seam through which the desktop starts watching a vault folder for
// outside changes; the watching itself is provided elsewhere.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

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

// The starter the real application uses.
VaultWatcherStarter default_vault_watcher_starter();

}  // namespace kestro
