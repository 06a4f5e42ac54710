// Plugin manifests (plugin.json) and the discovery of the plugins of a vault.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"

namespace kestro {

struct PluginMeta {
  std::string name;
  std::string description;
  std::string version;
  std::string entrypoint;
  std::vector<std::string> args;
  std::string dir;  // the plugin folder, filled in by discovery
};

// Reads a manifest text: an object with the keys name, description, version,
// entrypoint and args, or an array of those five in that order. Errors end
// " at line {} column {}". `dir` stays empty.
Result<PluginMeta> parse_plugin_manifest(std::string_view text);

// The plugins in <vault_root>/_plugins, sorted by name. Never fails: broken
// plugins are logged (source "plugins") and left out.
std::vector<PluginMeta> discover_plugins(const std::filesystem::path& vault_root);

// Keys name, description, version, entrypoint, args, dir in this order.
Json plugin_meta_to_json(const PluginMeta& meta);
// The value form for the web mode: an array of objects with sorted keys.
JsonValue plugin_entries_to_value(const std::vector<PluginMeta>& plugins);
PluginMeta clone_plugin_meta(const PluginMeta& meta);

}  // namespace kestro
