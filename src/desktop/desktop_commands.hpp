// The desktop's own commands (those the command core leaves to each front
// end), one function each, grouped by the file that holds them. Each reads
// its arguments first, in the order it lists them, then runs; the dispatch
// answers with the value as compact JSON or the error text.
#pragma once

#include "base/json.hpp"
#include "base/result.hpp"
#include "commands/commands.hpp"
#include "desktop/desktop_args.hpp"

namespace kestro {

struct DesktopApp;

using CommandAnswer = Result<Json>;
using DesktopCommand = CommandAnswer (*)(DesktopApp& app, const DesktopArgs& args);

// desktop_settings.cpp
CommandAnswer settings_set_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer setup_status_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer pick_vault_directory_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer open_vault_folder_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer mcp_set_allowed_workspaces_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer log_history_command(DesktopApp& app, const DesktopArgs& args);

// desktop_links.cpp
CommandAnswer get_note_impact_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer get_note_backlinks_command(DesktopApp& app, const DesktopArgs& args);

// desktop_plugins.cpp
CommandAnswer plugin_list_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer plugin_run_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer plugin_delete_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer plugin_open_folder_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer open_plugins_folder_command(DesktopApp& app, const DesktopArgs& args);

// desktop_opening.cpp
CommandAnswer open_external_path_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer open_note_in_folder_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer reference_pick_command(DesktopApp& app, const DesktopArgs& args);

// desktop_attachments.cpp
CommandAnswer attachment_pick_and_save_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer clipboard_image_save_command(DesktopApp& app, const DesktopArgs& args);

// desktop_import.cpp
CommandAnswer import_dropped_paths_command(DesktopApp& app, const DesktopArgs& args);

}  // namespace kestro
