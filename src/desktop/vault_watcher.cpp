// The vault watcher of the desktop: outside changes of notes become
// `file-changed-on-disk` events; the application's own recent writes do not.
#include "desktop/vault_watcher.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "desktop/desktop_app.hpp"
#include "platform/watcher.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

class InotifyVaultWatcher final : public VaultWatcher {
 public:
  explicit InotifyVaultWatcher(std::unique_ptr<platform::FolderWatcher> watch)
      : watch_(std::move(watch)) {}

 private:
  std::unique_ptr<platform::FolderWatcher> watch_;
};

// A plain name whose extension is exactly "md"; a leading '.' starts none.
bool names_a_note_file(const fs::path& path) {
  const std::string name = path.filename().string();
  if (name == "..") return false;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  return std::string_view(name).substr(dot + 1) == "md";
}

}  // namespace

Json file_changed_payload(const Vault& vault, const fs::path& file) {
  const fs::path workspace = workspace_dir(vault);
  // By components: a file inside has every component of the folder first.
  auto [in_folder, in_file] =
      std::mismatch(workspace.begin(), workspace.end(), file.begin(), file.end());
  std::string relative;
  std::string workspace_name;
  if (in_folder == workspace.end() && in_file != file.end()) {
    fs::path rest;
    for (; in_file != file.end(); ++in_file) rest /= *in_file;
    relative = replace_all(lossy_utf8(rest.generic_string()), "\\", "/");
    workspace_name = vault.workspace;
  }
  return Json{
      {"absPath", lossy_utf8(file.string())}, {"relPath", relative}, {"workspace", workspace_name}};
}

void on_vault_fs_event(DesktopApp& app, const fs::path& path, platform::WatchKind) {
  app.vault_events.fetch_add(1);
  // Held for the whole event: a note command holds it from before its write
  // until its marks are made, so its own write is never mistaken for an
  // outside one.
  auto vault = app.state.active_vault.lock();
  if (!*vault) return;
  if (is_recent_self_write(app.state, path)) return;
  if (!names_a_note_file(path)) return;
  emit_event(app, "file-changed-on-disk", file_changed_payload(**vault, path));
}

VaultWatcherStarter default_vault_watcher_starter() {
  return [](DesktopApp& app, const fs::path& root) -> std::unique_ptr<VaultWatcher> {
    auto started = platform::FolderWatcher::start(
        root, {[&app](const fs::path& path, platform::WatchKind kind) {
                 on_vault_fs_event(app, path, kind);
               },
               [&app](const std::string& message) {
                 // Events may have been lost.
                 app.vault_events.fetch_add(1);
                 log_warn("watcher", message);
               }});
    if (!started) {
      log_error("watcher",
                fmt::format("failed to watch path {}: {}", path_to_text(root), started.error()));
      return nullptr;
    }
    return std::make_unique<InotifyVaultWatcher>(std::move(*started));
  };
}

}  // namespace kestro
