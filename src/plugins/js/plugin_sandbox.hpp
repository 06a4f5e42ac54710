// The path sandbox of the JavaScript plugin API and the folder walk behind
// kestro.notes and kestro.files.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "base/result.hpp"
#include "plugins/plugin_output.hpp"

namespace kestro {

// Shared by every native function of one JavaScript plugin run.
struct PluginHostContext {
  std::string vault;
  std::string workspace;
  std::filesystem::path backups;  // "KestroBackups" in the home folder
  PluginOutputSink sink;
};

// HOME (else the user database) joined with "KestroBackups"; the relative
// "KestroBackups" when there is no home folder.
std::filesystem::path plugin_backups_dir();

// Normalises `path` (relative ones from the workspace) lexically and accepts
// it only under the vault or the backups folder. Errors quote the argument:
// "path escapes sandbox: {}", "path outside vault/backups sandbox: {}".
// It guards against mistakes, not against plugins: those can run any program.
Result<std::filesystem::path> resolve_sandboxed_path(const PluginHostContext& host,
                                                     std::string_view path);

// `path` relative to `root` component by component, backslashes turned into
// '/'; the whole path when it is not under the root.
std::string plugin_relative_text(const std::filesystem::path& path,
                                 const std::filesystem::path& root);

// The PluginFileInfo object of one file: abs, file, mtimeDate, mtimeMs, name,
// rel, size, weekday (sorted keys).
JsonValue plugin_file_info(const std::filesystem::path& path, const std::filesystem::path& root);

// Appends the files under `folder` to `list` depth first in byte order of
// names, skipping names that start with '.'; in notes mode only ".md" files
// (any case) and no folder starting with '_'. Symbolic links to folders are
// followed, but each folder is walked once: a file reachable by several
// paths is listed under the first.
void list_plugin_files(const std::filesystem::path& folder, const std::filesystem::path& root,
                       bool notes_mode, JsonValue& list);

}  // namespace kestro
