// The plugin commands: listing (and re-discovering) the plugins, running
// one with its output streamed as events, deleting one, opening folders.
// Only the argument reading and the no-vault answers are built so far.
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_commands.hpp"

namespace kestro {

CommandAnswer plugin_list_command(DesktopApp&, const DesktopArgs& args) {
  auto refresh = args.boolean("refresh");
  if (!refresh) return refresh.failure();
  return not_built_yet("plugin_list");
}

CommandAnswer plugin_run_command(DesktopApp& app, const DesktopArgs& args) {
  auto name = args.text("name");
  if (!name) return name.failure();
  auto note = args.optional_text("note");
  if (!note) return note.failure();
  if (!has_active_vault(app)) return no_vault_error();
  return not_built_yet("plugin_run");
}

CommandAnswer plugin_delete_command(DesktopApp& app, const DesktopArgs& args) {
  auto dir = args.text("dir");
  if (!dir) return dir.failure();
  if (!has_active_vault(app)) return no_vault_error();
  return not_built_yet("plugin_delete");
}

CommandAnswer plugin_open_folder_command(DesktopApp&, const DesktopArgs& args) {
  auto dir = args.text("dir");
  if (!dir) return dir.failure();
  return not_built_yet("plugin_open_folder");
}

CommandAnswer open_plugins_folder_command(DesktopApp& app, const DesktopArgs&) {
  if (!has_active_vault(app)) return no_vault_error();
  return not_built_yet("open_plugins_folder");
}

}  // namespace kestro
