// The default vault-watcher starter, until the file-event watcher exists:
// the application then runs without outside-change reports.
#include "desktop/vault_watcher.hpp"

#include "config/config.hpp"

namespace kestro {

VaultWatcherStarter default_vault_watcher_starter() {
  return [](DesktopApp&, const std::filesystem::path&) -> std::unique_ptr<VaultWatcher> {
    log_warn("watcher", "the vault watcher is not built yet");
    return nullptr;
  };
}

}  // namespace kestro
