// The desktop's commands, one function each, grouped by the file that
// holds them. Each reads its arguments first (in the order it lists them),
// then runs; the dispatch answers with the value as compact JSON or the
// error text.
#pragma once

#include "base/json.hpp"
#include "base/result.hpp"
#include "desktop/desktop_args.hpp"

namespace kestro {

struct DesktopApp;

using CommandAnswer = Result<Json>;
using DesktopCommand = CommandAnswer (*)(DesktopApp& app, const DesktopArgs& args);

// The no-vault answer.
inline constexpr const char* kNoVaultText =
    "no vault is configured yet \u2014 complete the setup wizard first";
Error no_vault_error();

// desktop_settings.cpp
CommandAnswer settings_get_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer settings_set_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer setup_status_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer pick_vault_directory_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer open_vault_folder_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer mcp_set_allowed_workspaces_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer log_history_command(DesktopApp& app, const DesktopArgs& args);

// The answer of a command whose work is not built yet.
Error not_built_yet(std::string_view command);
// Whether a vault is open (takes and releases `active_vault`).
bool has_active_vault(DesktopApp& app);

// desktop_notes.cpp
CommandAnswer note_list_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer note_list_all_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer vault_refresh_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer note_read_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer note_backups_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer vault_stats_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer render_markdown_command(DesktopApp& app, const DesktopArgs& args);

// desktop_note_writes.cpp
CommandAnswer note_save_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer note_create_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer note_rename_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer note_delete_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer note_duplicate_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer note_restore_backup_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer note_resolve_or_create_command(DesktopApp& app, const DesktopArgs& args);

// desktop_workspaces.cpp
CommandAnswer workspace_list_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer workspace_active_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer workspace_create_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer workspace_rename_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer workspace_delete_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer workspace_switch_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer workspace_set_description_command(DesktopApp& app, const DesktopArgs& args);

// desktop_search.cpp
CommandAnswer search_query_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer get_note_graph_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer note_link_graph_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer get_note_impact_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer get_note_backlinks_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer highlight_css_command(DesktopApp& app, const DesktopArgs& args);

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
CommandAnswer attachment_save_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer attachment_pick_and_save_command(DesktopApp& app, const DesktopArgs& args);
CommandAnswer clipboard_image_save_command(DesktopApp& app, const DesktopArgs& args);

// desktop_import.cpp
CommandAnswer import_dropped_paths_command(DesktopApp& app, const DesktopArgs& args);

}  // namespace kestro
