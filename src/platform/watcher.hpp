// Recursive file watching of a vault folder on inotify: file-level events with
// their kind, delivered on a thread of the watcher's own.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "base/result.hpp"

namespace kestro::platform {

// What happened to a file. Changes of metadata alone (permissions, times) and
// reads are not watched at all.
enum class WatchKind {
  create,       // a new file (also one found inside a folder that appeared)
  remove,       // a file deleted
  modify_data,  // a file's contents written
  modify_name,  // a file renamed or moved: its old path and its new path, one event each
};

std::string_view watch_kind_name(WatchKind kind);

struct WatchCallbacks {
  // Called on the watcher's thread for every file event, in the order the
  // system reported them. `path` is the watched root joined with the file's
  // path below it, so it has the same form as the root that was given.
  std::function<void(const std::filesystem::path& path, WatchKind kind)> on_event;
  // Called once per watcher when the system's limit of watches is reached
  // below the root; folders beyond it are not watched.
  std::function<void(const std::string& message)> on_warning;
};

// Whether a folder below the vault root is left unwatched. `relative` is the
// folder's path below the root. A folder whose name begins with '.' or '_'
// (backups, plugins, attachments, trash of other programs) holds no notes,
// and nothing below it is watched; the one exception is a workspace folder
// itself (directly inside "Workspaces"), which may be named "_Archive".
bool vault_watch_ignores_folder(const std::filesystem::path& relative);

// A running watch of one folder and everything below it. Dropping it stops
// the thread and joins it; dropped from its own callback, the thread is left
// to end by itself instead.
class FolderWatcher {
 public:
  // Watches `root` and every folder below it that is not ignored. Fails with
  // the system's error text when the root itself cannot be watched.
  static Result<std::unique_ptr<FolderWatcher>> start(std::filesystem::path root,
                                                      WatchCallbacks callbacks);
  ~FolderWatcher();
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // The number of folders watched now (for tests and benchmarks).
  std::size_t watched_folder_count() const;

  // The thread's state, shared with the thread so that it may outlive a
  // watcher dropped from its own callback.
  struct Loop;
  explicit FolderWatcher(std::shared_ptr<Loop> loop);

 private:
  std::shared_ptr<Loop> loop_;
  std::thread thread_;
};

}  // namespace kestro::platform
