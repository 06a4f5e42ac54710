// The plugin manifest parser: every reason has its position, and a parsed
// manifest's record form reads back to the same manifest.
#include <cstddef>
#include <cstdint>

#include "base/json.hpp"
#include "fuzz_support.hpp"
#include "plugins/plugin_manifest.hpp"

using namespace kestro;

namespace {

bool same(const PluginMeta& a, const PluginMeta& b) {
  return a.name == b.name && a.description == b.description && a.version == b.version &&
         a.entrypoint == b.entrypoint && a.args == b.args && a.dir == b.dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto meta = parse_plugin_manifest(fuzz::as_text(data, size));
  if (!meta) {
    fuzz::check(meta.error().find(" at line ") != std::string::npos, "reason has a position");
    return 0;
  }
  Json record = plugin_meta_to_json(*meta);
  record.erase("dir");
  const auto again = parse_plugin_manifest(json_compact(JsonValue(record)));
  fuzz::check(again.ok(), "the record form reads back");
  fuzz::check(same(*again, *meta), "the record form is the same manifest");
  return 0;
}
