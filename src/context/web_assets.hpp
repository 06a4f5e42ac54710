// The interface's files, carried inside the executable twice: a tree of
// plain bytes for the web mode and a table of Brotli-compressed bytes for
// the desktop window. Both are generated at build time from ui/.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestro {

// A file (its bytes) or a folder (its entries). `path` is relative to the
// interface folder, '/'-separated, and the full path also inside a folder
// ("fonts/Inter-Bold.ttf").
struct AssetEntry {
  const char* path;
  bool is_dir;
  const unsigned char* begin;  // files only
  const unsigned char* end;
  const AssetEntry* entries;  // folders only
  std::size_t entry_count;

  std::string_view path_text() const { return path; }
  std::string_view bytes() const {
    return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
  }
  std::span<const AssetEntry> children() const { return {entries, entry_count}; }
};

// One file of the desktop's table: key "/<path>", compressed bytes and the
// size they unpack to.
struct EmbeddedAsset {
  const char* key;
  const unsigned char* begin;
  const unsigned char* end;
  std::size_t size;

  std::string_view bytes() const {
    return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
  }
};

// The root entries of the web mode's tree, in byte order of their paths;
// every folder's entries likewise.
std::span<const AssetEntry> web_asset_tree();
// The desktop's table, in byte order of the keys.
std::span<const EmbeddedAsset> embedded_asset_table();

// Whether two '/'-separated paths name the same thing component by
// component (doubled and trailing '/' do not matter; letter case does).
bool asset_paths_equal(std::string_view a, std::string_view b);
// The entry of `folder`, or of any folder below it, whose path equals
// `path`; searched depth first in entry order.
const AssetEntry* asset_find(std::span<const AssetEntry> folder, std::string_view path);
// The web mode's lookup of a request path: leading '/' removed, "" meaning
// "index.html"; root entries in order, each folder searched at once.
const AssetEntry* web_asset_lookup(std::string_view request_path);

// The desktop's lookup: the entry with this exact key, or none. The window
// unpacks it, so the program itself needs no Brotli decoder.
const EmbeddedAsset* embedded_asset_find(std::string_view key);

}  // namespace kestro
