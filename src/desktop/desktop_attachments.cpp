// Attachments: saving pasted bytes and clipboard images, and copying a
// picked file into the workspace's attachments folder.
// Only the argument reading and the no-vault answers are built so far.
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_commands.hpp"

namespace kestro {

CommandAnswer attachment_save_command(DesktopApp& app, const DesktopArgs& args) {
  auto bytes = args.bytes("bytes");
  if (!bytes) return bytes.failure();
  auto ext = args.text("ext");
  if (!ext) return ext.failure();
  if (!has_active_vault(app)) return no_vault_error();
  return not_built_yet("attachment_save");
}

CommandAnswer attachment_pick_and_save_command(DesktopApp&, const DesktopArgs&) {
  return not_built_yet("attachment_pick_and_save");
}

CommandAnswer clipboard_image_save_command(DesktopApp& app, const DesktopArgs&) {
  // The clipboard is read first: without an image there is nothing to save,
  // vault or not.
  if (!app.host.read_clipboard_image()) return Json(nullptr);
  if (!has_active_vault(app)) return no_vault_error();
  return not_built_yet("clipboard_image_save");
}

}  // namespace kestro
