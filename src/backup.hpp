// Note backups: a copy of a note in the workspace's .kestro-backups folder
// before every overwrite.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "result.hpp"

namespace kestro {

// Copies the note file's current bytes into
// <workspace>/.kestro-backups/<note path>/<stamp>.<ext> before a write,
// unless copies are off or `new_content` hashes equal to the old bytes.
// A missing or unreadable note is no error; callers drop the error.
Status backup_before_write(const std::filesystem::path& workspace_folder,
                           std::string_view note_path, const std::filesystem::path& note_file,
                           std::optional<std::string_view> new_content);

// Set on a thread while a JavaScript plugin runs there; no note backup is
// taken on such a thread.
bool plugin_running();
void set_plugin_running(bool running);

// Sets the flag for the life of the scope.
class PluginRunningScope {
 public:
  PluginRunningScope() { set_plugin_running(true); }
  ~PluginRunningScope() { set_plugin_running(false); }
  PluginRunningScope(const PluginRunningScope&) = delete;
  PluginRunningScope& operator=(const PluginRunningScope&) = delete;
};

}  // namespace kestro
