// Note backups: a copy of a note in the workspace's .kestro-backups folder
// before every overwrite.
#pragma once

namespace kestro {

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
