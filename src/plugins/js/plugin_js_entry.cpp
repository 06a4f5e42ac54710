// The JavaScript module's C entry point: the table that runs one script.
#include "plugins/js/plugin_js_module.hpp"

namespace kestro {
namespace {

int run_from_table(const JsRunRequest* request, std::int32_t* code, std::uint64_t* duration_ms,
                   JsErrorCallback error, void* error_context) {
  // The sink captures copies of the callback and its context, so it does not depend on the request
  // struct itself.
  const JsOutputCallback output = request->output;
  void* const output_context = request->output_context;
  const PluginOutputSink sink =
      make_plugin_sink([output, output_context](std::string_view stream, std::string_view text) {
        output(output_context, stream.data(), stream.size(), text.data(), text.size());
      });
  auto result =
      run_js_script(request->script_path, request->vault, request->workspace, request->note, sink);
  if (!result) {
    // The text belongs to `result` and is gone after the return, so the callback must copy it. The
    // code and duration stay untouched on this path.
    error(error_context, result.error().data(), result.error().size());
    return 1;
  }
  *code = result->code;
  *duration_ms = result->durationMs;
  return 0;
}

constexpr JsModuleTable kTable{run_from_table};

}  // namespace
}  // namespace kestro

// The type is lost here, so the caller must cast back to the same JsModuleTable layout.
extern "C" const void* kestro_module_js() {
  return &kestro::kTable;
}
