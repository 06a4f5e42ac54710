#include "plugins/js/plugin_sandbox.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/text.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {

// The components of a root as stored, without a trailing empty one.
std::vector<fs::path> root_components(const fs::path& root) {
  std::vector<fs::path> parts(root.begin(), root.end());
  while (!parts.empty() && parts.back().empty()) parts.pop_back();
  return parts;
}

bool starts_with_components(const fs::path& path, const fs::path& root) {
  const auto prefix = root_components(root);
  if (prefix.empty()) return false;
  auto it = path.begin();
  for (const auto& part : prefix) {
    if (it == path.end() || *it != part) return false;
    ++it;
  }
  return true;
}

std::string with_forward_slashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The name without its last extension; the whole name when it has no '.'
// past its first character.
std::string stem_text(std::string_view file) {
  const auto dot = file.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(file);
  return std::string(file.substr(0, dot));
}

std::string ordinary_file_name(const fs::path& path) {
  const fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..") return {};
  return path_to_text(name);
}

using FolderId = std::pair<dev_t, ino_t>;

struct NamedEntry {
  std::string name;
  fs::path path;
};

std::vector<NamedEntry> sorted_entries(const fs::path& folder) {
  std::vector<NamedEntry> entries;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path name = it->path().filename();
    entries.push_back({path_to_text(name), folder / name});
  }
  // Byte order of the names as the file system holds them.
  std::stable_sort(entries.begin(), entries.end(), [](const NamedEntry& a, const NamedEntry& b) {
    return byte_less(a.path.filename().native(), b.path.filename().native());
  });
  return entries;
}

// Every folder is walked once: a link back into the walk would loop, and
// links to a folder walked already would list its files again, level
// after level (two links to the next folder double the walk at each).
void walk(const fs::path& folder, const fs::path& root, bool notes_mode, JsonValue& list,
          std::set<FolderId>& walked) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return;
  if (!walked.insert(FolderId{st.st_dev, st.st_ino}).second) return;
  for (const auto& entry : sorted_entries(folder)) {
    if (starts_with(entry.name, ".")) continue;
    std::error_code ec;
    if (fs::is_directory(fs::status(entry.path, ec))) {
      if (notes_mode && starts_with(entry.name, "_")) continue;
      walk(entry.path, root, notes_mode, list, walked);
      continue;
    }
    if (notes_mode && !ends_with(ascii_lowercase(entry.name), ".md")) continue;
    list.push_back(plugin_file_info(entry.path, root));
  }
}

}  // namespace

fs::path plugin_backups_dir() {
  if (auto home = home_dir()) return *home / "KestroBackups";
  return fs::path("KestroBackups");
}

Result<fs::path> resolve_sandboxed_path(const PluginHostContext& host, std::string_view path) {
  // The system reads a path only up to a NUL: "<vault>/..\0" would name the
  // folder above the vault while passing every check below.
  if (path.find('\0') != std::string_view::npos)
    return make_error(fmt::format("path escapes sandbox: {}", path));
  const fs::path candidate =
      starts_with(path, "/") ? fs::path(path) : fs::path(host.workspace) / fs::path(path);
  fs::path normal;
  std::vector<fs::path> pushed;
  for (const auto& part : candidate) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      const bool only_root =
          pushed.empty() || (pushed.size() == 1 && pushed[0].has_root_directory());
      if (only_root) return make_error(fmt::format("path escapes sandbox: {}", path));
      pushed.pop_back();
      continue;
    }
    pushed.push_back(part);
  }
  for (const auto& part : pushed) normal /= part;
  if (starts_with_components(normal, host.vault) || starts_with_components(normal, host.backups))
    return normal;
  return make_error(fmt::format("path outside vault/backups sandbox: {}", path));
}

std::string plugin_relative_text(const fs::path& path, const fs::path& root) {
  if (!starts_with_components(path, root)) return with_forward_slashes(path_to_text(path));
  auto it = path.begin();
  for (std::size_t n = root_components(root).size(); n > 0; --n) ++it;
  fs::path rest;
  for (; it != path.end(); ++it) rest /= *it;
  return with_forward_slashes(path_to_text(rest));
}

JsonValue plugin_file_info(const fs::path& path, const fs::path& root) {
  const std::string file = ordinary_file_name(path);
  JsonValue info = JsonValue::object();
  info["abs"] = path_to_text(path);
  info["file"] = file;
  info["name"] = stem_text(file);
  info["rel"] = plugin_relative_text(path, root);
  std::int64_t mtime_ms = 0;
  std::uint64_t size = 0;
  std::string date, weekday;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    size = static_cast<std::uint64_t>(st.st_size);
    mtime_ms = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    date = format_local_time("%Y-%m-%d", mtime_ms);
    weekday = format_local_time("%A", mtime_ms);
    if (date.empty()) mtime_ms = 0;
  }
  info["mtimeDate"] = date;
  info["mtimeMs"] = mtime_ms;
  info["size"] = size;
  info["weekday"] = weekday;
  return info;
}

void list_plugin_files(const fs::path& folder, const fs::path& root, bool notes_mode,
                       JsonValue& list) {
  std::set<FolderId> walked;
  walk(folder, root, notes_mode, list, walked);
}

}  // namespace kestro
