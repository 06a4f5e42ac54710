// Opening files with the system and picking references for the editor.
#include <sys/stat.h>

#include "base/text.hpp"
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_commands.hpp"
#include "desktop/system_open.hpp"
#include "platform/opener.hpp"

namespace kestro {
namespace {

bool has_metadata(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

Status open_through_host(DesktopApp& app, std::string_view text) {
  const platform::OpenPlan plan = platform::plan_open(text);
  if (plan.action == platform::OpenPlan::Action::reveal) {
    return app.host.reveal_in_file_manager(plan.target);
  }
  return app.host.open_with_system(plan.target);
}

CommandAnswer open_external_path_command(DesktopApp& app, const DesktopArgs& args) {
  auto path = args.text("path");
  if (!path) return path.failure();
  if (!platform::is_web_address(*path) && !has_metadata(*path)) {
    return make_error("path does not exist");
  }
  if (auto opened = open_through_host(app, *path); !opened) return make_error(opened.error());
  return Json(nullptr);
}

CommandAnswer open_note_in_folder_command(DesktopApp& app, const DesktopArgs& args) {
  auto path = args.text("path");
  if (!path) return path.failure();
  // Held until the file manager has been asked, never while it answers.
  auto vault = app.state.active_vault.lock();
  if (!*vault) return no_vault_error();
  auto file = resolve_note_path(**vault, *path);
  if (!file) return file.failure();
  if (!has_metadata(*file)) return make_error("note file does not exist on disk");
  if (auto shown = app.host.reveal_in_file_manager(*file); !shown) {
    return make_error(shown.error());
  }
  return Json(nullptr);
}

CommandAnswer reference_pick_command(DesktopApp& app, const DesktopArgs& args) {
  auto kind = args.text("kind");
  if (!kind) return kind.failure();
  // The dialog is waited for on a thread of its own; the page has its answer
  // at once and the choice later as an event.
  app.tasks.spawn([&app, kind = std::move(*kind)] {
    const auto chosen = kind == "folder" ? app.host.pick_folder() : app.host.pick_file({});
    if (!chosen) return;
    emit_event(app, "reference-picked", Json{{"kind", kind}, {"path", path_to_text(*chosen)}});
  });
  return Json(nullptr);
}

}  // namespace kestro
