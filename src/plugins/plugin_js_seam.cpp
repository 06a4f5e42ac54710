// JavaScript plugin runs as the core sees them: the engine's module is
// opened on the first run, so shell plugins and every other command never
// load it.
#include "platform/module_loader.hpp"
#include "plugins/js/plugin_js.hpp"
#include "plugins/js/plugin_js_module.hpp"

namespace kestro {
namespace {

void forward_output(void* context, const char* stream, std::size_t stream_size, const char* text,
                    std::size_t text_size) {
  (**static_cast<const PluginOutputSink*>(context))(std::string_view(stream, stream_size),
                                                    std::string_view(text, text_size));
}

void keep_error(void* context, const char* text, std::size_t size) {
  static_cast<std::string*>(context)->assign(text, size);
}

}  // namespace

Result<PluginRunResult> run_js_plugin(const std::string& script_path, const std::string& vault,
                                      const std::string& workspace, const std::string& note,
                                      const PluginOutputSink& sink) {
  auto table = load_module_table<JsModuleTable>(kJsModuleName);
  if (!table) return make_error(table.error());
  const JsRunRequest request{script_path.c_str(), vault.c_str(),
                             workspace.c_str(),   note.c_str(),
                             forward_output,      const_cast<PluginOutputSink*>(&sink)};
  PluginRunResult result;
  std::string error;
  if ((*table)->run(&request, &result.code, &result.durationMs, keep_error, &error) != 0) {
    return make_error(std::move(error));
  }
  return result;
}

}  // namespace kestro
