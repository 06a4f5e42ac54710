// Importing files into the active workspace: dropped on the window, or
// chosen from the menu's picker.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace kestro {

struct DesktopApp;

// Imports `files` into the active workspace, rebuilds the search index and
// sends `vault-changed` and `import-done`, or logs and sends `import-error`.
// An empty list does nothing.
void run_import(DesktopApp& app, const std::vector<std::filesystem::path>& files);

// The completion of the menu's import picker, on the dialog's thread; none
// when the picker was cancelled.
void on_import_files_picked(DesktopApp& app,
                            std::optional<std::vector<std::filesystem::path>> files);

}  // namespace kestro
