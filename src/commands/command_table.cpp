// The table of the 46 commands and the decoding that feeds each shared
// operation its arguments through a front end's ArgReader.
#include <array>

#include "commands/commands.hpp"

namespace kestro {
namespace {

using Answer = Result<CommandReply>;

// The argument readers run in the table's key order, so the first failing
// key is the one reported.
#define KESTRO_READ(var, expr) \
  auto var = (expr);           \
  if (!var) return var.failure()

// The readers, the JSON and the name stay unnamed here because the operation takes no arguments,
// yet the full parameter list is needed: the table stores a plain CommandRun pointer. The reply
// holds a writer for the listing's text, so a front end can produce it after the vault is let go.
Answer run_note_list(std::string_view, const Json&, ArgReader&, CommandHost& host) {
  return commands::note_list(host);
}
// The operation answers a Result<Json>, and the return converts it to a Result<CommandReply> whose
// reply holds that record. Most of the functions below rely on the same conversion.
Answer run_note_list_all(std::string_view, const Json&, ArgReader&, CommandHost& host) {
  return commands::note_list_all(host);
}
// Replaces the whole search index as well as answering the listing, which is why its row says
// Access::writes although no note file changes.
Answer run_vault_refresh(std::string_view, const Json&, ArgReader&, CommandHost& host) {
  return commands::vault_refresh(host);
}
Answer run_vault_stats(std::string_view, const Json&, ArgReader&, CommandHost& host) {
  return commands::vault_stats(host);
}
Answer run_workspace_list(std::string_view, const Json&, ArgReader&, CommandHost& host) {
  return commands::workspace_list(host);
}
// The record is a bare JSON string, the name of the active workspace, not an object.
Answer run_workspace_active(std::string_view, const Json&, ArgReader&, CommandHost& host) {
  return commands::workspace_active(host);
}
// Looks up its one argument without the ArgReader, since the key is optional: the reader's text()
// treats a key as required and would turn its absence into an error.
Answer run_get_note_graph(std::string_view, const Json& args, ArgReader&, CommandHost& host) {
  const auto edges = args.find("edges");
  // The end check has to come first, as an end iterator must not be dereferenced. "places" gives
  // true and edges by place; a missing key, "ids" or the number 1 gives false and edges by id.
  return commands::get_note_graph(host, {edges != args.end() && *edges == "places"});
}
Answer run_note_link_graph(std::string_view, const Json&, ArgReader&, CommandHost& host) {
  return commands::note_link_graph(host);
}
// No host is passed on, because the style sheets depend on neither the vault nor the index.
Answer run_highlight_css(std::string_view, const Json&, ArgReader&, CommandHost&) {
  return commands::highlight_css();
}
// Loads the profile afresh on each call instead of asking the host for it, so it answers without
// an open vault.
Answer run_settings_get(std::string_view, const Json&, ArgReader&, CommandHost&) {
  return commands::settings_get();
}

Answer run_note_read(std::string_view name, const Json& args, ArgReader& in, CommandHost& host) {
  // On a failed read the macro returns the reader's failure from this function, so the vault is
  // not asked for. The command's name goes along for the reader's wording of the error.
  KESTRO_READ(path, in.text(name, args, "path"));
  return commands::note_read(host, {std::move(*path)});
}
Answer run_note_backups(std::string_view name, const Json& args, ArgReader& in, CommandHost& host) {
  KESTRO_READ(path, in.text(name, args, "path"));
  return commands::note_backups(host, {std::move(*path)});
}
// The host is unnamed since the text to render comes whole from the call; this works while no
// vault is open.
Answer run_render_markdown(std::string_view name, const Json& args, ArgReader& in, CommandHost&) {
  KESTRO_READ(content, in.text(name, args, "content"));
  return commands::render_markdown({std::move(*content)});
}
Answer run_note_save(std::string_view name, const Json& args, ArgReader& in, CommandHost& host) {
  KESTRO_READ(path, in.text(name, args, "path"));
  KESTRO_READ(content, in.text(name, args, "content"));
  // The braces fill NoteSaveArgs by position. Both fields are strings, so swapping them would
  // still compile and would use the content as the path.
  return commands::note_save(host, {std::move(*path), std::move(*content)});
}
Answer run_note_create(std::string_view name, const Json& args, ArgReader& in, CommandHost& host) {
  // The local is called note_name because `name` is already the parameter holding the command's
  // name, while the JSON key stays "name".
  KESTRO_READ(note_name, in.text(name, args, "name"));
  KESTRO_READ(category, in.text(name, args, "category"));
  return commands::note_create(host, {std::move(*note_name), std::move(*category)});
}
Answer run_note_rename(std::string_view name, const Json& args, ArgReader& in, CommandHost& host) {
  KESTRO_READ(path, in.text(name, args, "path"));
  KESTRO_READ(new_name, in.text(name, args, "newName"));
  // The category is required too: a call that changes just the title still has to send
  // "newCategory", or it fails before the note is touched.
  KESTRO_READ(new_category, in.text(name, args, "newCategory"));
  return commands::note_rename(host,
                               {std::move(*path), std::move(*new_name), std::move(*new_category)});
}
// A successful delete answers a null record; the same path serves for the self-write mark, the
// move to the trash and the removal from the index.
Answer run_note_delete(std::string_view name, const Json& args, ArgReader& in, CommandHost& host) {
  KESTRO_READ(path, in.text(name, args, "path"));
  return commands::note_delete(host, {std::move(*path)});
}
Answer run_note_duplicate(std::string_view name, const Json& args, ArgReader& in,
                          CommandHost& host) {
  KESTRO_READ(path, in.text(name, args, "path"));
  return commands::note_duplicate(host, {std::move(*path)});
}
Answer run_note_restore_backup(std::string_view name, const Json& args, ArgReader& in,
                               CommandHost& host) {
  KESTRO_READ(path, in.text(name, args, "path"));
  // The JSON keys are in camel case and the struct fields in snake case, so "fileName" here ends
  // up in NoteRestoreArgs::file_name.
  KESTRO_READ(file_name, in.text(name, args, "fileName"));
  return commands::note_restore_backup(host, {std::move(*path), std::move(*file_name)});
}
// A note that was found gets the same mark and index upkeep as one just created, and both answer
// the note's meta record.
Answer run_note_resolve_or_create(std::string_view name, const Json& args, ArgReader& in,
                                  CommandHost& host) {
  KESTRO_READ(title, in.text(name, args, "title"));
  return commands::note_resolve_or_create(host, {std::move(*title)});
}
Answer run_workspace_create(std::string_view name, const Json& args, ArgReader& in,
                            CommandHost& host) {
  KESTRO_READ(workspace, in.text(name, args, "name"));
  return commands::workspace_create(host, {std::move(*workspace)});
}
Answer run_workspace_rename(std::string_view name, const Json& args, ArgReader& in,
                            CommandHost& host) {
  KESTRO_READ(old_name, in.text(name, args, "oldName"));
  KESTRO_READ(new_name, in.text(name, args, "newName"));
  // Old name first, as WorkspaceRenameArgs declares them; the reverse order would compile and
  // rename in the wrong direction.
  return commands::workspace_rename(host, {std::move(*old_name), std::move(*new_name)});
}
Answer run_workspace_delete(std::string_view name, const Json& args, ArgReader& in,
                            CommandHost& host) {
  KESTRO_READ(workspace, in.text(name, args, "name"));
  return commands::workspace_delete(host, {std::move(*workspace)});
}
// The name must equal that of an existing workspace, or the answer is a not_found error and the
// active workspace stays as it was. Success answers the listing of the workspace switched to.
Answer run_workspace_switch(std::string_view name, const Json& args, ArgReader& in,
                            CommandHost& host) {
  KESTRO_READ(workspace, in.text(name, args, "name"));
  return commands::workspace_switch(host, {std::move(*workspace)});
}
Answer run_workspace_set_description(std::string_view name, const Json& args, ArgReader& in,
                                     CommandHost& host) {
  KESTRO_READ(workspace, in.text(name, args, "name"));
  // Required even when the description is to be cleared; leaving the key out is an invalid_args
  // failure, not an empty text.
  KESTRO_READ(description, in.text(name, args, "description"));
  return commands::workspace_set_description(host,
                                             {std::move(*workspace), std::move(*description)});
}
// Works on the index alone and does not ask for the vault, hence NoVault::unused in its row.
Answer run_search_query(std::string_view name, const Json& args, ArgReader& in, CommandHost& host) {
  KESTRO_READ(q, in.text(name, args, "q"));
  return commands::search_query(host, {std::move(*q)});
}
Answer run_attachment_save(std::string_view name, const Json& args, ArgReader& in,
                           CommandHost& host) {
  // Read with bytes() because the call carries a list of numbers: [72, 105] becomes the two-byte
  // string "Hi". The string is a byte container here and may hold zeros.
  KESTRO_READ(bytes, in.bytes(name, args, "bytes"));
  KESTRO_READ(ext, in.text(name, args, "ext"));
  return commands::attachment_save(host, {std::move(*bytes), std::move(*ext)});
}

#undef KESTRO_READ

// Names for the `web` column of the table. The false value hides a command from the web mode
// alone, as the desktop offers each row.
constexpr bool kWeb = true;
constexpr bool kDesktopOnly = false;

// A null `run` marks a command whose behaviour differs per front end.
// Imports, attachments and plugin runs write notes; a plugin run is a
// writer for the whole run.
constexpr std::array<CommandInfo, 46> kCommands = {{
    {"settings_get", kWeb, NoVault::unused, Access::none, run_settings_get},
    {"settings_set", kWeb, NoVault::unused, Access::writes, nullptr},
    {"setup_status", kWeb, NoVault::unused, Access::none, nullptr},
    {"pick_vault_directory", kDesktopOnly, NoVault::unused, Access::writes, nullptr},
    {"open_vault_folder", kDesktopOnly, NoVault::unused, Access::none, nullptr},
    {"mcp_set_allowed_workspaces", kDesktopOnly, NoVault::unused, Access::writes, nullptr},
    {"log_history", kWeb, NoVault::unused, Access::none, nullptr},
    {"note_list", kWeb, NoVault::empty, Access::reads, run_note_list},
    {"note_list_all", kWeb, NoVault::empty, Access::reads, run_note_list_all},
    {"vault_refresh", kWeb, NoVault::empty, Access::writes, run_vault_refresh},
    {"note_read", kWeb, NoVault::fails, Access::reads, run_note_read},
    {"note_backups", kWeb, NoVault::fails, Access::reads, run_note_backups},
    {"vault_stats", kWeb, NoVault::fails, Access::reads, run_vault_stats},
    {"render_markdown", kWeb, NoVault::unused, Access::none, run_render_markdown},
    {"note_save", kWeb, NoVault::fails, Access::writes, run_note_save},
    {"note_create", kWeb, NoVault::fails, Access::writes, run_note_create},
    {"note_rename", kWeb, NoVault::fails, Access::writes, run_note_rename},
    {"note_delete", kWeb, NoVault::fails, Access::writes, run_note_delete},
    {"note_duplicate", kWeb, NoVault::fails, Access::writes, run_note_duplicate},
    {"note_restore_backup", kWeb, NoVault::fails, Access::writes, run_note_restore_backup},
    {"note_resolve_or_create", kWeb, NoVault::fails, Access::writes, run_note_resolve_or_create},
    {"workspace_list", kWeb, NoVault::fails, Access::reads, run_workspace_list},
    {"workspace_active", kWeb, NoVault::fails, Access::reads, run_workspace_active},
    {"workspace_create", kWeb, NoVault::fails, Access::writes, run_workspace_create},
    {"workspace_rename", kWeb, NoVault::fails, Access::writes, run_workspace_rename},
    {"workspace_delete", kWeb, NoVault::fails, Access::writes, run_workspace_delete},
    {"workspace_switch", kWeb, NoVault::fails, Access::writes, run_workspace_switch},
    {"workspace_set_description", kWeb, NoVault::fails, Access::writes,
     run_workspace_set_description},
    {"plugin_list", kWeb, NoVault::unused, Access::reads, nullptr},
    {"plugin_run", kWeb, NoVault::fails, Access::writes, nullptr},
    {"plugin_delete", kDesktopOnly, NoVault::fails, Access::writes, nullptr},
    {"plugin_open_folder", kDesktopOnly, NoVault::unused, Access::none, nullptr},
    {"open_plugins_folder", kDesktopOnly, NoVault::fails, Access::none, nullptr},
    {"search_query", kWeb, NoVault::unused, Access::reads, run_search_query},
    {"get_note_graph", kWeb, NoVault::fails, Access::reads_graph_file, run_get_note_graph},
    {"note_link_graph", kWeb, NoVault::empty, Access::reads, run_note_link_graph},
    {"get_note_impact", kDesktopOnly, NoVault::fails, Access::reads, nullptr},
    {"get_note_backlinks", kDesktopOnly, NoVault::fails, Access::reads, nullptr},
    {"highlight_css", kWeb, NoVault::unused, Access::none, run_highlight_css},
    {"open_external_path", kDesktopOnly, NoVault::unused, Access::none, nullptr},
    {"open_note_in_folder", kDesktopOnly, NoVault::fails, Access::reads, nullptr},
    {"reference_pick", kDesktopOnly, NoVault::unused, Access::none, nullptr},
    {"attachment_save", kWeb, NoVault::fails, Access::writes, run_attachment_save},
    {"attachment_pick_and_save", kDesktopOnly, NoVault::unused, Access::writes, nullptr},
    {"clipboard_image_save", kDesktopOnly, NoVault::fails, Access::writes, nullptr},
    {"import_dropped_paths", kDesktopOnly, NoVault::unused, Access::writes, nullptr},
}};

}  // namespace

// The span points into a constexpr array with static storage, so it and the rows it shows stay
// valid for the whole run of the program.
std::span<const CommandInfo> command_table() {
  return kCommands;
}

// A linear search, short enough for 46 rows. A row that is found may still have a null `run`, so a
// caller has to check that as well before calling through it.
const CommandInfo* find_command(std::string_view name) {
  for (const CommandInfo& command : kCommands) {
    // The loop variable is a reference, so this is the address of the table's own row and outlives
    // the call; with a copy it would dangle. "Note_List" does not match "note_list".
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace kestro
