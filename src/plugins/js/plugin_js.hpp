// JavaScript plugins on the embedded engine (JavaScriptCore): a fresh context
// per run with the `kestro` and `console` globals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "plugins/plugin_output.hpp"

namespace kestro {

// The marker of kestro.exit in an error's text.
inline constexpr std::string_view kPluginExitMarker = "__KESTRO_EXIT__:";

// The exit code in an error text holding the marker: an optional '-' and the
// digits after it, within the signed 32-bit range, else 0. None when the
// text holds no marker.
std::optional<std::int32_t> plugin_exit_code(std::string_view error_text);

// Runs the script once. Failures: "cannot read {}: {}" and the engine's text
// when a global cannot be defined; every other outcome is a result (an
// uncaught error gives code 1 and "plugin error: {}" on "stderr").
Result<PluginRunResult> run_js_plugin(const std::string& script_path, const std::string& vault,
                                      const std::string& workspace, const std::string& note,
                                      const PluginOutputSink& sink);

}  // namespace kestro
