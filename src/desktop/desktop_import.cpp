// The import of files. Only the argument reading and the cancelled picker
// are built so far.
#include "desktop/desktop_import.hpp"

#include "config/config.hpp"
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_commands.hpp"

namespace kestro {

void on_import_files_picked(DesktopApp&, std::optional<std::vector<std::filesystem::path>> files) {
  if (!files) return;  // cancelled: nothing changes, nothing is sent
  log_warn("import", "importing files is not built yet");
}

CommandAnswer import_dropped_paths_command(DesktopApp&, const DesktopArgs& args) {
  auto paths = args.texts("paths");
  if (!paths) return paths.failure();
  return not_built_yet("import_dropped_paths");
}

}  // namespace kestro
