// The import of files: dropped on the window or chosen from the menu's
// picker, copied into the active workspace as notes.
#include "desktop/desktop_import.hpp"

#include <utility>

#include "base/text.hpp"
#include "config/config.hpp"
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_commands.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNothingToImport = "no markdown (.md/.markdown/.txt) files were in the drop";

// Judges by the name alone, without looking at the disk. "Notes.MD" passes because the extension
// is lowercased first; ".md" fails because its only dot is at position 0, and "notes." because
// nothing follows the dot.
bool is_importable_drop(const fs::path& path) {
  const fs::path name = path.filename();
  const std::string& text = name.native();
  if (text.empty() || text == "." || text == "..") return false;
  const std::size_t dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  const std::string_view ext = std::string_view(text).substr(dot + 1);
  if (ext.empty() || !is_valid_utf8(ext)) return false;
  const std::string lower = ascii_lowercase(ext);
  return lower == "md" || lower == "txt" || lower == "markdown";
}

void report_import_error(DesktopApp& app, const std::string& text) {
  log_error("import", text);
  emit_event(app, "import-error", Json(text));
}

}  // namespace

// Failures are collected in `failure` and successes in `imported`, so that logging and events can
// wait until the locked block has ended.
void run_import(DesktopApp& app, const std::vector<fs::path>& files) {
  if (files.empty()) return;
  std::optional<std::string> failure;
  std::vector<std::string> imported;
  {
    auto vault = app.state.active_vault.lock();
    if (!*vault) {
      failure = std::string(kNoVaultText);
    } else {
      ImportResult result = import_files(**vault, files);
      if (result.error) {
        failure = std::move(result.error);
      } else {
        imported = std::move(result.imported);
        // The new index is built in full before the index lock is taken, so searches can use the
        // old one until the swap. The vault stays locked throughout, and the locks are taken vault
        // first, then index.
        SearchIndex rebuilt = search_index_build(load_all_notes((*vault)->root));
        *app.state.search_index.lock() = std::move(rebuilt);
      }
    }
  }
  // Both locks are released before the page hears of it.
  if (failure) {
    report_import_error(app, *failure);
    return;
  }
  emit_event(app, "vault-changed", nullptr);
  // Two imported files give a count of 2 and a list of two entries.
  emit_event(app, "import-done", Json{{"count", imported.size()}, {"files", imported}});
}

void on_import_files_picked(DesktopApp& app, std::optional<std::vector<fs::path>> files) {
  if (!files) return;  // cancelled: nothing changes, nothing is sent
  run_import(app, *files);
}

// Unsuitable paths are left out silently as long as one suitable path remains. Apart from a bad
// argument the answer is null either way, so the page learns the outcome from the events.
CommandAnswer import_dropped_paths_command(DesktopApp& app, const DesktopArgs& args) {
  auto paths = args.texts("paths");
  if (!paths) return paths.failure();
  std::vector<fs::path> kept;
  for (const auto& path : *paths) {
    if (is_importable_drop(path)) kept.emplace_back(path);
  }
  if (kept.empty()) {
    emit_event(app, "import-error", Json(kNothingToImport));
  } else {
    run_import(app, kept);
  }
  return Json(nullptr);
}

}  // namespace kestro
