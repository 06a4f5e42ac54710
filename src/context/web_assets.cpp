// Lookups in the embedded copies of the interface.
#include "context/web_assets.hpp"

#include <algorithm>
#include <vector>

namespace kestro {
namespace {

// Empty pieces are skipped, so "/fonts//a.ttf/" gives "fonts" and "a.ttf", and "" or "/" gives no
// parts. A missing '/' is clamped to the path's size, which puts pos one past the end and stops
// the loop. The parts are views into `path` and must not outlive its text.
std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    const std::size_t slash = std::min(path.find('/', pos), path.size());
    if (slash > pos) parts.push_back(path.substr(pos, slash - pos));
    pos = slash + 1;
  }
  return parts;
}

}  // namespace

bool asset_paths_equal(std::string_view a, std::string_view b) {
  return path_components(a) == path_components(b);
}

const AssetEntry* asset_find(std::span<const AssetEntry> folder, std::string_view path) {
  for (const AssetEntry& entry : folder) {
    // Entries carry their full path, so nothing is stripped on the way down. A folder can match as
    // well, so callers must look at is_dir before using bytes().
    if (asset_paths_equal(entry.path_text(), path)) return &entry;
    if (entry.is_dir) {
      if (const AssetEntry* found = asset_find(entry.children(), path)) return found;
    }
  }
  return nullptr;
}

const AssetEntry* web_asset_lookup(std::string_view request_path) {
  while (!request_path.empty() && request_path.front() == '/') request_path.remove_prefix(1);
  if (request_path.empty()) request_path = "index.html";
  return asset_find(web_asset_tree(), request_path);
}

const EmbeddedAsset* embedded_asset_find(std::string_view key) {
  const auto table = embedded_asset_table();
  // The binary search relies on the table's byte order; it stops at the first key not below `key`,
  // hence the equality check after it.
  const auto it = std::lower_bound(table.begin(), table.end(), key,
                                   [](const EmbeddedAsset& asset, std::string_view k) {
                                     return std::string_view(asset.key) < k;
                                   });
  if (it == table.end() || std::string_view(it->key) != key) return nullptr;
  return &*it;
}

}  // namespace kestro
