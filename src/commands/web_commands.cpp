// The web mode's commands: argument rules, the command table and the
// index upkeep after note writes.
#include "commands/web_commands.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "vault/vault.hpp"
#include "graph/graph.hpp"
#include "highlight/highlight.hpp"
#include "markdown/markdown.hpp"
#include "plugins/plugins.hpp"
#include "base/text.hpp"

namespace kestro {
namespace {

using Answer = Result<Json>;

// --- arguments ------------------------------------------------------------

Result<std::string> required_str_arg(const Json& args, const char* key) {
  // `args` may be any JSON value, because web_invoke passes on whatever the request holds under
  // "args". A value of the wrong type counts as missing: {"path": 7} gives "missing arg: path". An
  // empty string is a string, so {"path": ""} passes here and the called operation has to deal
  // with it.
  if (args.is_object()) {
    const auto it = args.find(key);
    if (it != args.end() && it->is_string()) return it->get<std::string>();
  }
  return make_error(fmt::format("missing arg: {}", key));
}

// Absent, of the wrong type and empty all come back as the same empty string, so a caller cannot
// tell them apart and has to read empty as "not given".
std::string optional_str_arg(const Json& args, const char* key) {
  if (args.is_object()) {
    const auto it = args.find(key);
    if (it != args.end() && it->is_string()) return it->get<std::string>();
  }
  return {};
}

// Runs `fn` with the vault held and hands its answer back.
template <class Fn>
auto with_vault(CommandHost& host, Fn&& fn) {
  using R = decltype(fn(std::declval<Vault&>()));
  // The optional lets an answer type without a default constructor be filled from inside the
  // callback. The host must have run the callback by the time its with_vault returns; otherwise
  // the dereference below reads an empty optional.
  std::optional<R> out;
  host.with_vault([&](Vault& vault) { out.emplace(fn(vault)); });
  return std::move(*out);
}

// The same for the search index. The answer is returned by value and must not point into the
// index, which is no longer held once this returns.
template <class Fn>
auto with_index(CommandHost& host, Fn&& fn) {
  using R = decltype(fn(std::declval<SearchIndex&>()));
  std::optional<R> out;
  host.with_index([&](SearchIndex& index) { out.emplace(fn(index)); });
  return std::move(*out);
}

Json metas_record(const std::vector<NoteMeta>& metas) {
  // Starts as an array because a default Json is null: with no notes the answer is [] and not
  // null.
  Json list = Json::array();
  for (const auto& meta : metas) list.push_back(note_meta_to_record(meta));
  return list;
}

std::vector<NoteMeta> metas_of_notes(const std::vector<Note>& notes) {
  std::vector<NoteMeta> metas;
  metas.reserve(notes.size());
  for (const auto& note : notes) metas.push_back(note.meta);
  return metas;
}

// Commands answer in Json, so results built as JsonValue are converted here; web_invoke converts
// the finished answer back.
Json as_record(const JsonValue& value) { return Json(value); }

// --- index upkeep ---------------------------------------------------------

// Reloads each re-linked note and replaces its entry; one that no longer
// loads is skipped.
void upsert_relinked(const Vault& vault, SearchIndex& index,
                     const std::vector<std::string>& relinked) {
  for (const auto& path : relinked) {
    // Loads from the vault, so the caller must hold the vault as well as the index while this loop
    // runs.
    auto note = load_note(vault, path);
    if (note) search_index_upsert(index, std::move(note.value()));
  }
}

// For commands that touch a single note; they call it with the vault already held. Where both are
// needed at once, the vault is taken first and the index inside it, here and in the other
// commands. Keep that order: a command nesting them the other way round could deadlock if the host
// guards each with a lock.
void upsert_note(CommandHost& host, const Note& note) {
  host.with_index([&](SearchIndex& index) { search_index_upsert(index, note); });
}

// --- notes ----------------------------------------------------------------

Answer note_list(const Json&, CommandHost& host) {
  return with_vault(host, [](Vault& v) { return metas_record(load_workspace_note_metas(v)); });
}

// `html` then `frontmatter` of a note text, the part that note_read and
// render_markdown share.
Status write_rendered(Json& out, std::string_view text) {
  const FrontmatterSplit split = split_front_matter(text);
  // Only the body is rendered, so the front matter does not show up in the HTML. If writing the
  // front matter then fails, `out` already holds "html"; both callers drop `out` in that case.
  out["html"] = markdown_to_html(split.body);
  return write_frontmatter_entry(out, split.frontmatter);
}

// Answers with `raw`, `html`, `frontmatter` and `meta`. The text and the note are read in two
// steps under one hold of the vault, so no other command using the vault can change the note
// between them.
Answer note_read(const Json& args, CommandHost& host) {
  auto path = required_str_arg(args, "path");
  if (!path) return Error{path.error()};
  return with_vault(host, [&](Vault& vault) -> Answer {
    auto text = read_note_text(vault, *path);
    if (!text) return Error{text.error()};
    auto note = load_note(vault, *path);
    if (!note) return Error{note.error()};
    Json out = Json::object();
    out["raw"] = *text;
    if (auto rendered = write_rendered(out, *text); !rendered) return Error{rendered.error()};
    out["meta"] = note_meta_to_record(note->meta);
    return out;
  });
}

// Both arguments are checked before the vault is taken, so a bad request changes nothing. The
// index is updated only after the save succeeded.
Answer note_save(const Json& args, CommandHost& host) {
  auto path = required_str_arg(args, "path");
  if (!path) return Error{path.error()};
  auto content = required_str_arg(args, "content");
  if (!content) return Error{content.error()};
  return with_vault(host, [&](Vault& vault) -> Answer {
    auto saved = save_note(vault, *path, *content);
    if (!saved) return Error{saved.error()};
    host.with_index([&](SearchIndex& index) {
      // A save can leave the note under another path than the one asked for. The entry under the
      // old path would then stay in the index beside the new one, so it is removed first.
      if (saved->note.meta.path != *path) search_index_remove(index, vault.workspace, *path);
      search_index_upsert(index, saved->note);
      // Saving may also have changed links in other notes; their entries are refreshed too, which
      // needs the vault still held here.
      upsert_relinked(vault, index, saved->relinked);
    });
    return note_meta_to_record(saved->note.meta);
  });
}

Answer note_create(const Json& args, CommandHost& host) {
  auto name = required_str_arg(args, "name");
  if (!name) return Error{name.error()};
  const std::string category = optional_str_arg(args, "category");
  return with_vault(host, [&](Vault& vault) -> Answer {
    auto note = create_note(vault, *name, category);
    if (!note) return Error{note.error()};
    // Runs inside the vault's hold, so another command that takes the vault sees the new note and
    // its index entry together.
    upsert_note(host, *note);
    return note_meta_to_record(note->meta);
  });
}

Answer note_rename(const Json& args, CommandHost& host) {
  auto path = required_str_arg(args, "path");
  if (!path) return Error{path.error()};
  auto new_name = required_str_arg(args, "newName");
  if (!new_name) return Error{new_name.error()};
  const std::string category = optional_str_arg(args, "newCategory");
  return with_vault(host, [&](Vault& vault) -> Answer {
    auto moved = rename_note(vault, *path, *new_name, category);
    if (!moved) return Error{moved.error()};
    host.with_index([&](SearchIndex& index) {
      // The removal has no condition and must come before the upsert. If the note ends up under
      // the same path, the upsert puts the entry back; in the other order the fresh entry would be
      // deleted.
      search_index_remove(index, vault.workspace, *path);
      search_index_upsert(index, moved->note);
      upsert_relinked(vault, index, moved->relinked);
    });
    return note_meta_to_record(moved->note.meta);
  });
}

Answer note_delete(const Json& args, CommandHost& host) {
  auto path = required_str_arg(args, "path");
  if (!path) return Error{path.error()};
  // Copied out during the hold because the index removal below runs after the vault is released,
  // when the Vault reference can no longer be used.
  std::string workspace;
  auto trashed = with_vault(host, [&](Vault& vault) {
    workspace = vault.workspace;
    return trash_note(vault, *path);
  });
  if (!trashed) return Error{trashed.error()};
  // Reached only when the note was trashed; after a failure the entry stays, as the note may still
  // be there.
  host.with_index([&](SearchIndex& index) { search_index_remove(index, workspace, *path); });
  return Json(nullptr);
}

Answer note_duplicate(const Json& args, CommandHost& host) {
  auto path = required_str_arg(args, "path");
  if (!path) return Error{path.error()};
  return with_vault(host, [&](Vault& vault) -> Answer {
    auto copy = duplicate_note(vault, *path);
    if (!copy) return Error{copy.error()};
    upsert_note(host, *copy);
    return note_meta_to_record(copy->meta);
  });
}

Answer note_resolve_or_create(const Json& args, CommandHost& host) {
  auto title = required_str_arg(args, "title");
  if (!title) return Error{title.error()};
  return with_vault(host, [&](Vault& vault) -> Answer {
    auto note = resolve_or_create_note(vault, *title);
    if (!note) return Error{note.error()};
    // Runs for a note that was found as well as for a new one, since the result does not say which
    // it is. For a found note the upsert just replaces its entry.
    upsert_note(host, *note);
    return note_meta_to_record(note->meta);
  });
}

Answer note_backups(const Json& args, CommandHost& host) {
  auto path = required_str_arg(args, "path");
  if (!path) return Error{path.error()};
  return with_vault(host, [&](Vault& vault) -> Answer {
    return as_record(backup_entries_to_value(list_note_backups(vault, *path)));
  });
}

Answer note_restore_backup(const Json& args, CommandHost& host) {
  auto path = required_str_arg(args, "path");
  if (!path) return Error{path.error()};
  auto file_name = required_str_arg(args, "fileName");
  if (!file_name) return Error{file_name.error()};
  return with_vault(host, [&](Vault& vault) -> Answer {
    auto restored = restore_note_backup(vault, *path, *file_name);
    if (!restored) return Error{restored.error()};
    host.with_index([&](SearchIndex& index) {
      // The restored title may have renamed the note.
      if (restored->note.meta.path != *path) search_index_remove(index, vault.workspace, *path);
      search_index_upsert(index, restored->note);
      upsert_relinked(vault, index, restored->relinked);
    });
    return note_meta_to_record(restored->note.meta);
  });
}

Answer note_list_all(const Json&, CommandHost& host) {
  return with_vault(host, [](Vault& vault) -> Answer {
    // Covers the notes under the vault's root, not just those of the active workspace as note_list
    // does. Whole notes are loaded and only their metadata is kept.
    return metas_record(metas_of_notes(load_all_notes(vault.root)));
  });
}

Answer vault_refresh(const Json&, CommandHost& host) {
  return with_vault(host, [&](Vault& vault) -> Answer {
    std::vector<Note> all = load_all_notes(vault.root);
    // The active workspace's notes are among them, so every note file is
    // read once.
    std::vector<NoteMeta> metas;
    // The metadata has to be copied out before `all` is moved into the index build on the next
    // statement.
    for (const auto& note : all)
      if (note.meta.workspace == vault.workspace) metas.push_back(note.meta);
    // Built aside first, so the index is held only for the move and searches can use the old one
    // until then.
    SearchIndex fresh = search_index_build(std::move(all));
    host.with_index([&](SearchIndex& index) { index = std::move(fresh); });
    return metas_record(metas);
  });
}

Answer vault_stats(const Json&, CommandHost& host) {
  return with_vault(host, [](Vault& vault) -> Answer { return Json(dir_size(vault.root)); });
}

// --- rendering, search and links -------------------------------------------

Answer render_markdown(const Json& args, CommandHost&) {
  auto content = required_str_arg(args, "content");
  if (!content) return Error{content.error()};
  Json out = Json::object();
  // A failed front matter entry turns the whole answer into an error; partial HTML is not
  // returned.
  if (auto rendered = write_rendered(out, *content); !rendered) return Error{rendered.error()};
  return out;
}

Answer highlight_css(const Json&, CommandHost&) {
  const HighlightCss css = highlight_css_build();
  return Json{{"light", css.light}, {"dark", css.dark}};
}

Answer search_query(const Json& args, CommandHost& host) {
  auto q = required_str_arg(args, "q");
  if (!q) return Error{q.error()};
  // Needs only the index: the notes are not read again, so the hits reflect the last upsert or
  // rebuild.
  return with_index(host, [&](SearchIndex& index) -> Answer {
    return as_record(search_hits_to_value(search_index_query(index, *q)));
  });
}

Answer get_note_graph(const Json&, CommandHost& host) {
  return with_vault(host, [](Vault& vault) -> Answer {
    const NoteGraph graph = graph_build(vault);
    // Each call also writes the graph to its file, so this command is not a pure read. The answer
    // comes from the graph in memory, not from that file.
    graph_file_write(graph, vault);
    return graph_to_record(graph);
  });
}

Answer note_link_graph(const Json&, CommandHost& host) {
  return with_vault(host, [](Vault& vault) -> Answer {
    return as_record(note_links_to_value(note_links_collect(vault)));
  });
}

// --- plugins ----------------------------------------------------------------

Answer plugin_list(const Json&, CommandHost& host) {
  return with_vault(host, [](Vault& vault) -> Answer {
    return as_record(plugin_entries_to_value(discover_plugins(vault.root)));
  });
}

Answer plugin_run(const Json& args, CommandHost& host) {
  auto name = required_str_arg(args, "name");
  if (!name) return Error{name.error()};
  const std::string note = optional_str_arg(args, "note");
  // The vault stays held for the whole run.
  return with_vault(host, [&](Vault& vault) -> Answer {
    // Plugins are discovered anew on each run, so the list reflects the folder as it is now. `it`
    // points into this vector, which must therefore outlive the run below.
    const auto plugins = discover_plugins(vault.root);
    const auto it = std::find_if(plugins.begin(), plugins.end(),
                                 [&](const PluginMeta& p) { return p.name == *name; });
    if (it == plugins.end()) return Error{fmt::format("plugin not found: {}", *name)};
    // Stays empty when no note was given, and the plugin is then run with an empty note file. A
    // note that was given but cannot be resolved stops the command before the plugin starts.
    std::string note_file;
    if (!note.empty()) {
      auto resolved = resolve_note_path(vault, note);
      if (!resolved) return Error{resolved.error()};
      note_file = path_to_text(*resolved);
    }
    auto run = run_plugin_serve(*it, path_to_text(vault.root), path_to_text(workspace_dir(vault)),
                                note_file);
    if (!run) return Error{run.error()};
    return plugin_run_result_to_value(*run);
  });
}

// --- settings ---------------------------------------------------------------

Answer log_history(const Json&, CommandHost&) { return Json::array(); }

Answer settings_get(const Json&, CommandHost&) {
  return as_record(profile_to_value(load_profile().profile));
}

// Only `vaultPath` is looked up, from the profile; the other four values are fixed. The null
// errors are written out so that the keys are present in the answer.
Answer setup_status(const Json&, CommandHost&) {
  Json out = Json::object();
  out["needsSetup"] = false;
  out["vaultPath"] = load_profile().profile.vaultPath;
  out["vaultError"] = nullptr;
  out["profileError"] = nullptr;
  out["firstLaunch"] = false;
  return out;
}

// Works in an order that keeps the running state intact on failure: read the profile, open its
// vault, save the profile, build the index, and only then replace the current vault and index.
Answer settings_set(const Json& args, CommandHost& host) {
  if (!args.is_object() || !args.contains("profile")) return Error{"missing arg: profile"};
  auto profile = profile_deserialize(args.at("profile"));
  if (!profile) return Error{profile.error()};
  // init_vault refuses an activeWorkspace that is not one folder name
  // before it creates anything.
  auto vault = init_vault(profile->vaultPath, profile->activeWorkspace);
  if (!vault) return Error{vault.error()};
  // Saved only after the vault opened, so a profile whose vault cannot be opened never replaces
  // the stored one. If the save fails, the command returns with the current vault and index
  // untouched.
  if (auto saved = save_profile(*profile); !saved) return Error{saved.error()};
  // The slow part, loading every note, happens while neither the vault nor the index is held; the
  // two replacements after it are plain assignments.
  SearchIndex fresh = search_index_build(load_all_notes(vault->root));
  host.with_vault([&](Vault& current) { current = *vault; });
  host.with_index([&](SearchIndex& index) { index = std::move(fresh); });
  return Json(nullptr);
}

// --- workspaces ---------------------------------------------------------------

Json workspaces_record(const std::vector<WorkspaceInfo>& workspaces) {
  Json list = Json::array();
  for (const auto& info : workspaces) list.push_back(workspace_info_to_record(info));
  return list;
}

Answer workspace_list(const Json&, CommandHost& host) {
  return with_vault(host, [](Vault& v) -> Answer { return workspaces_record(list_workspaces(v.root)); });
}

Answer workspace_active(const Json&, CommandHost& host) {
  return with_vault(host, [](Vault& vault) -> Answer { return Json(vault.workspace); });
}

Answer workspace_create(const Json& args, CommandHost& host) {
  auto name = required_str_arg(args, "name");
  if (!name) return Error{name.error()};
  return with_vault(host, [&](Vault& vault) -> Answer {
    // Only creates the workspace. The active one stays as it is until workspace_switch is called.
    auto info = create_workspace(vault.root, *name);
    if (!info) return Error{info.error()};
    return workspace_info_to_record(*info);
  });
}

// Sets the profile's active workspace; a profile that cannot be read gives
// the defaults, a failed save is ignored (the command itself succeeded).
void remember_active_workspace(const std::string& name) {
  // Loads the whole profile and changes one field, so the other settings survive the save.
  Profile profile = load_profile().profile;
  profile.activeWorkspace = name;
  (void)save_profile(profile);
}

Answer workspace_rename(const Json& args, CommandHost& host) {
  auto old_name = required_str_arg(args, "oldName");
  if (!old_name) return Error{old_name.error()};
  auto new_name = required_str_arg(args, "newName");
  if (!new_name) return Error{new_name.error()};
  return with_vault(host, [&](Vault& vault) -> Answer {
    if (auto renamed = rename_workspace(vault.root, *old_name, *new_name); !renamed) {
      return Error{renamed.error()};
    }
    // rename_workspace gets the name as typed, while the name kept from here on is the sanitised
    // one. The two must agree on the folder's final name, so a change to the naming rule in one
    // place needs the same change in the other.
    const std::string now_named = sanitize_note_name(*new_name);
    if (vault.workspace == *old_name) vault.workspace = now_named;
    // The next start must open the renamed folder, not re-create the old.
    const ProfileLoad load = load_profile();
    // The stored profile is compared separately from the vault above, as the two can name
    // different workspaces. A profile with `error` or `created` set is left alone;
    // remember_active_workspace could otherwise write defaults over it.
    if (!load.error && !load.created && load.profile.activeWorkspace == *old_name) {
      remember_active_workspace(now_named);
    }
    return Json(nullptr);
  });
}

Answer workspace_delete(const Json& args, CommandHost& host) {
  auto name = required_str_arg(args, "name");
  if (!name) return Error{name.error()};
  return with_vault(host, [&](Vault& vault) -> Answer {
    if (auto trashed = trash_workspace(vault, *name); !trashed) return Error{trashed.error()};
    return Json(nullptr);
  });
}

Answer workspace_switch(const Json& args, CommandHost& host) {
  auto name = required_str_arg(args, "name");
  if (!name) return Error{name.error()};
  return with_vault(host, [&](Vault& vault) -> Answer {
    const auto workspaces = list_workspaces(vault.root);
    // The name must match an existing workspace exactly. The check comes before any change, so an
    // unknown name leaves the active workspace as it was.
    const bool exists = std::any_of(workspaces.begin(), workspaces.end(),
                                    [&](const WorkspaceInfo& w) { return w.name == *name; });
    if (!exists) return Error{fmt::format("workspace not found: {}", *name)};
    // Set before the notes are loaded, because the load takes its workspace from the vault.
    vault.workspace = *name;
    Json answer = metas_record(load_workspace_note_metas(vault));
    remember_active_workspace(*name);
    return answer;
  });
}

Answer workspace_set_description(const Json& args, CommandHost& host) {
  auto name = required_str_arg(args, "name");
  if (!name) return Error{name.error()};
  // A missing description is passed on as an empty one, the same as sending "".
  const std::string description = optional_str_arg(args, "description");
  return with_vault(host, [&](Vault& vault) -> Answer {
    if (auto set = set_workspace_description(vault.root, *name, description); !set) {
      return Error{set.error()};
    }
    return Json(nullptr);
  });
}

// --- attachments ----------------------------------------------------------------

Answer attachment_save(const Json& args, CommandHost& host) {
  // The bytes arrive as a JSON array of numbers. They are checked before `ext`, so a request
  // lacking both reports "missing arg: bytes".
  if (!args.is_object() || !args.contains("bytes") || !args.at("bytes").is_array()) {
    return Error{"missing arg: bytes"};
  }
  const std::string bytes = json_array_to_bytes(args.at("bytes"));
  auto ext = required_str_arg(args, "ext");
  if (!ext) return Error{ext.error()};
  return with_vault(host, [&](Vault& vault) -> Answer {
    auto saved = write_attachment(vault, bytes, *ext);
    if (!saved) return Error{saved.error()};
    return Json(std::move(saved.value()));
  });
}

// --- the table ------------------------------------------------------------------

using CommandFn = Answer (*)(const Json&, CommandHost&);

// Pairs the name a request sends as "cmd" with its function. The functions share one signature,
// which is why even those that need no arguments or host accept both.
struct Command {
  std::string_view name;
  CommandFn run;
};

// The size must equal the number of entries. Too many do not compile, but too few leave entries
// with an empty name and a null function, which a request with an empty "cmd" would match and
// call. A new command needs its entry here and the size raised by one.
constexpr std::array<Command, 32> kCommands = {{
    {"note_list", note_list},
    {"note_read", note_read},
    {"note_save", note_save},
    {"plugin_run", plugin_run},
    {"note_create", note_create},
    {"note_rename", note_rename},
    {"note_delete", note_delete},
    {"vault_stats", vault_stats},
    {"plugin_list", plugin_list},
    {"log_history", log_history},
    {"settings_get", settings_get},
    {"settings_set", settings_set},
    {"setup_status", setup_status},
    {"note_backups", note_backups},
    {"search_query", search_query},
    {"note_list_all", note_list_all},
    {"vault_refresh", vault_refresh},
    {"highlight_css", highlight_css},
    {"note_duplicate", note_duplicate},
    {"get_note_graph", get_note_graph},
    {"workspace_list", workspace_list},
    {"render_markdown", render_markdown},
    {"note_link_graph", note_link_graph},
    {"attachment_save", attachment_save},
    {"workspace_active", workspace_active},
    {"workspace_create", workspace_create},
    {"workspace_rename", workspace_rename},
    {"workspace_delete", workspace_delete},
    {"workspace_switch", workspace_switch},
    {"note_restore_backup", note_restore_backup},
    {"note_resolve_or_create", note_resolve_or_create},
    {"workspace_set_description", workspace_set_description},
}};

// Compares names exactly, including case, from the first entry on; the order of the table does not
// matter. The pointer leads into the constant table, so it stays valid for the whole run.
const Command* find_command(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

}  // namespace

// Uses the same lookup as run_web_command, so a name accepted here is not refused there as
// unsupported.
bool is_web_command(std::string_view name) { return find_command(name) != nullptr; }

// Keeps the low eight bits of each non-negative integer and skips everything else, so the result
// can be shorter than the array. For example [255, 300, -1, 1.5, "7"] gives two bytes: 255, and 44
// from 300 & 0xff.
std::string json_array_to_bytes(const Json& array) {
  std::string bytes;
  if (!array.is_array()) return bytes;
  bytes.reserve(array.size());
  for (const Json& element : array) {
    if (element.is_number_unsigned()) {
      bytes.push_back(static_cast<char>(element.get<std::uint64_t>() & 0xff));
    } else if (element.is_number_integer() && element.get<std::int64_t>() >= 0) {
      bytes.push_back(static_cast<char>(element.get<std::int64_t>() & 0xff));
    }
  }
  return bytes;
}

// Checks only the name; each command checks its own arguments.
Result<Json> run_web_command(std::string_view name, const Json& args, CommandHost& host) {
  const Command* command = find_command(name);
  if (!command) return make_error(fmt::format("unsupported command in web mode: {}", name));
  return command->run(args, host);
}

// Takes one request from text to answer: {"cmd": ..., "args": ...} is parsed, the command is run
// and its answer converted. Failures at each stage come back as an error message through the same
// Result.
Result<JsonValue> web_invoke(std::string_view body, CommandHost& host) {
  auto request = parse_json_strict(body);
  if (!request) return make_error(request.error());
  if (!request->is_object()) return make_error("missing cmd");
  const auto cmd = request->find("cmd");
  if (cmd == request->end() || !cmd->is_string()) return make_error("missing cmd");
  const auto args_it = request->find("args");
  // Absent "args" become an empty object, so {"cmd": "vault_stats"} works and {"cmd": "note_read"}
  // fails with "missing arg: path". Present ones are passed on as they are, even when they are not
  // an object.
  const Json args = args_it == request->end() ? Json::object() : *args_it;
  // The name is passed as a view of the string inside `request`, which lives until this function
  // returns.
  auto answer = run_web_command(cmd->get_ref<const std::string&>(), args, host);
  if (!answer) return make_error(answer.error());
  // The web mode's answers have every object's keys in byte order.
  return JsonValue(std::move(answer.value()));
}

}  // namespace kestro
