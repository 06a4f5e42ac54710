// The menu bar's items and ids, and the menu-event handler.
#include "desktop/app_menu.hpp"

#include <cstdlib>

#include <fmt/format.h>

#include "config/config.hpp"
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_import.hpp"

namespace kestro {
namespace {

MenuItem item(std::string id, std::string label, std::string accelerator = {}) {
  MenuItem out;
  out.id = std::move(id);
  out.label = std::move(label);
  out.accelerator = std::move(accelerator);
  return out;
}

MenuItem separator() {
  MenuItem out;
  out.kind = MenuItem::Kind::separator;
  return out;
}

MenuItem predefined(PredefinedMenuItem which) {
  MenuItem out;
  out.kind = MenuItem::Kind::predefined;
  out.predefined = which;
  return out;
}

}  // namespace

FileFilter import_file_filter() {
  return FileFilter{"Markdown", {"md", "markdown", "txt"}};
}

MenuModel app_menu_model(const std::vector<PluginMeta>& plugins) {
  // "import" and "quit" are matched by text in handle_menu_event, so a change to either id must be
  // made in both places; the other ids travel to the page as they are.
  Submenu file{"File",
               {item("new_note", "New Note"), item("refresh", "Refresh"),
                item("import", "Import\u2026"), separator(), item("quit", "Quit", "CmdOrCtrl+Q")}};
  // These items carry a predefined action and no id of their own.
  Submenu edit{
      "Edit",
      {predefined(PredefinedMenuItem::undo), predefined(PredefinedMenuItem::redo), separator(),
       predefined(PredefinedMenuItem::cut), predefined(PredefinedMenuItem::copy),
       predefined(PredefinedMenuItem::paste), predefined(PredefinedMenuItem::select_all)}};
  Submenu view{"View",
               {item("view_dashboard", "Dashboard"), item("view_calendar", "Calendar"),
                item("view_graph", "Graph"), item("view_history", "History")}};
  // The separator stays without plugins: the page's menu keeps its shape.
  Submenu plugin_menu{
      "Plugins",
      {item("view_plugins", "Plugins"), item("plugins_manage", "Manage Plugins\u2026"),
       item("plugins_refresh", "Refresh Plugins"), separator()}};
  for (const PluginMeta& plugin : plugins) {
    // A plugin named "daily" gets the id "plugin:daily" and the label "daily". The prefix keeps a
    // plugin named "quit" or "import" from triggering the built-in item of that id.
    plugin_menu.items.push_back(item(fmt::format("plugin:{}", plugin.name), plugin.name));
  }
  Submenu settings{"Settings",
                   {item("settings_general", "General\u2026"), separator(),
                    item("settings_help", "Help"), item("settings_about", "About Kestro")}};
  return MenuModel{{std::move(file), std::move(edit), std::move(view), std::move(plugin_menu),
                    std::move(settings)}};
}

void build_app_menu(DesktopApp& app, const std::vector<PluginMeta>& plugins) {
  // The host answers with a failure or with nothing, and nothing means the menu is installed.
  const auto failure = app.host.install_menu(app_menu_model(plugins));
  if (!failure) return;
  // The wording is chosen at run time, so fmt cannot check it while compiling; both texts must
  // keep exactly one placeholder for the failure's text.
  const char* format =
      failure->stage == MenuFailure::Stage::build ? "cannot build menu: {}" : "cannot set menu: {}";
  log_error("menu", fmt::format(fmt::runtime(format), failure->text));
}

void handle_menu_event(DesktopApp& app, std::string_view id) {
  if (id == "import") {
    // The picker is waited for on a thread of its own; the menu returns now.
    app.tasks.spawn([&app] {
      // This call blocks until the dialog is answered. Capturing `app` by reference holds because
      // DesktopApp's destructor waits for its tasks before the members go.
      auto files = app.host.pick_files({import_file_filter()});
      on_import_files_picked(app, std::move(files));
    });
    return;
  }
  if (id == "quit") {
    // When the host answers false, the process is ended here instead, with the same status 0.
    if (!app.host.quit(0)) std::exit(0);
    return;
  }
  // The id is copied into the payload as a plain JSON string, so the event does not depend on the
  // caller's view staying alive.
  emit_event(app, "menu-action", Json(std::string(id)));
}

}  // namespace kestro
