// The application menu: its model, installing it through the window, and
// what a chosen item does.
#pragma once

#include <string_view>
#include <vector>

#include "desktop/desktop_host.hpp"
#include "plugins/plugins.hpp"

namespace kestro {

struct DesktopApp;

// File, Edit, View, Plugins (one "plugin:{name}" item per plugin, in the
// list's order) and Settings.
MenuModel app_menu_model(const std::vector<PluginMeta>& plugins);

// Builds the menu and installs it, replacing the one before; a failure is
// logged and the menu before stays. Takes no AppState lock.
void build_app_menu(DesktopApp& app, const std::vector<PluginMeta>& plugins);

// "import" opens the file picker and returns at once, "quit" ends the
// application, anything else goes to the page as `menu-action`.
void handle_menu_event(DesktopApp& app, std::string_view id);

// The filter of the import pickers.
FileFilter import_file_filter();

}  // namespace kestro
