// The one plugin run routine of every front end: JavaScript plugins on the
// embedded engine, every other entry file as a child process whose output is
// streamed line by line to the front end's sink.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/spawn.hpp"
#include "plugins/plugin_manifest.hpp"
#include "plugins/plugin_output.hpp"

namespace kestro {

// The extension of the entry's last component, lower-cased in ASCII; empty
// for none (no '.', only a leading '.', or ".." / a root).
std::string plugin_entry_extension(const std::filesystem::path& entry);

// "sh" or "python3" with the entry as first argument for .sh / .py, else the
// entry itself.
ProcessCommand shell_plugin_command(const std::filesystem::path& entry);

// KESTRO_SKIP_BACKUP=1 in the child's environment, whatever the program has.
void set_skip_backup_env(ProcessCommand& command);

// {vault}, then {workspace}, then {note}, each over the growing text.
std::string substitute_plugin_placeholders(std::string_view arg, std::string_view vault,
                                           std::string_view workspace, std::string_view note);

// Runs a discovered plugin once. `note` is an absolute note path or "".
Result<PluginRunResult> run_plugin(const PluginMeta& plugin, const std::string& vault,
                                   const std::string& workspace, const std::string& note,
                                   const PluginOutputSink& sink);

// The sinks of the three front ends.
// Command line: "stderr" to standard error, everything else to standard output.
PluginOutputSink print_plugin_output();
// Web mode: everything dropped.
PluginOutputSink discard_plugin_output();

// The desktop's way to send an event to every window; failures are its own.
class PluginEventEmitter {
 public:
  virtual ~PluginEventEmitter() = default;
  virtual void emit_event(std::string_view event, const JsonValue& payload) noexcept = 0;
};
// The "plugin-output" payload: line, plugin, stream.
JsonValue plugin_output_payload(std::string_view plugin, std::string_view stream,
                                std::string_view line);
// Desktop: every line becomes one "plugin-output" event.
PluginOutputSink emit_plugin_output(std::shared_ptr<PluginEventEmitter> app, std::string plugin);

Result<PluginRunResult> run_plugin_cli(const PluginMeta& plugin, const std::string& vault,
                                       const std::string& workspace, const std::string& note);
Result<PluginRunResult> run_plugin_serve(const PluginMeta& plugin, const std::string& vault,
                                         const std::string& workspace, const std::string& note);
Result<PluginRunResult> run_plugin_desktop(std::shared_ptr<PluginEventEmitter> app,
                                           const PluginMeta& plugin, const std::string& vault,
                                           const std::string& workspace, const std::string& note);

}  // namespace kestro
