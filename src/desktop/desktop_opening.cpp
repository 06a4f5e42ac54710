// Opening files with the system and picking references for the editor.
// Only the argument reading and the no-vault answers are built so far.
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_commands.hpp"

namespace kestro {

CommandAnswer open_external_path_command(DesktopApp&, const DesktopArgs& args) {
  auto path = args.text("path");
  if (!path) return path.failure();
  return not_built_yet("open_external_path");
}

CommandAnswer open_note_in_folder_command(DesktopApp& app, const DesktopArgs& args) {
  auto path = args.text("path");
  if (!path) return path.failure();
  if (!has_active_vault(app)) return no_vault_error();
  return not_built_yet("open_note_in_folder");
}

CommandAnswer reference_pick_command(DesktopApp&, const DesktopArgs& args) {
  auto kind = args.text("kind");
  if (!kind) return kind.failure();
  return not_built_yet("reference_pick");
}

}  // namespace kestro
