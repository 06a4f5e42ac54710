// The table between the JavaScript plugin host's seam in the core and its
// module (JavaScriptCore, libcurl, libarchive), opened on the first
// JavaScript plugin run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "plugins/js/plugin_js.hpp"

namespace kestro {

inline constexpr std::string_view kJsModuleName = "js";

extern "C" {
using JsOutputCallback = void (*)(void* context, const char* stream, std::size_t stream_size,
                                  const char* text, std::size_t text_size);
using JsErrorCallback = void (*)(void* context, const char* text, std::size_t size);

struct JsRunRequest {
  const char* script_path;
  const char* vault;
  const char* workspace;
  const char* note;
  JsOutputCallback output;  // thread-safe, like the sink it stands for
  void* output_context;
};

struct JsModuleTable {
  // run_js_plugin: 0 with the code and duration set, else 1 with the
  // error's text handed to `error`.
  int (*run)(const JsRunRequest* request, std::int32_t* code, std::uint64_t* duration_ms,
             JsErrorCallback error, void* error_context);
};
}

// In the module: the run behind the table.
Result<PluginRunResult> run_js_script(const std::string& script_path, const std::string& vault,
                                      const std::string& workspace, const std::string& note,
                                      const PluginOutputSink& sink);

}  // namespace kestro
