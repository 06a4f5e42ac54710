// The shared operations of the interface's commands and the upkeep after a
// note write.
#include "commands/commands.hpp"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "graph/graph.hpp"
#include "highlight/highlight.hpp"
#include "markdown/markdown.hpp"

namespace kestro {
namespace {

using Answer = Result<Json>;

// As in_vault, but an empty list without a vault.
template <class Fn>
Answer in_vault_or_empty(CommandHost& host, Fn&& fn) {
  std::optional<Answer> out;
  const bool open = host.with_vault([&](Vault& vault) { out.emplace(fn(vault)); });
  if (!open) return Json::array();
  return std::move(*out);
}

Json metas_record(const std::vector<NoteMeta>& metas) {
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

Json as_record(const JsonValue& value) {
  return Json(value);
}

// Marks and re-indexes each re-linked note, with the index already held; a
// note that no longer loads is marked but not re-indexed.
void refresh_relinked(CommandHost& host, const Vault& vault, SearchIndex& index,
                      const std::vector<std::string>& relinked) {
  for (const auto& path : relinked) {
    mark_note_path(host, vault, path);
    auto note = load_note(vault, path);
    if (note) search_index_upsert(index, std::move(note.value()));
  }
}

// `html` then `frontmatter` of a note text, the part that note_read and
// render_markdown share.
Status write_rendered(Json& out, std::string_view text) {
  const FrontmatterSplit split = split_front_matter(text);
  out["html"] = markdown_to_html(split.body);
  return write_frontmatter_entry(out, split.frontmatter);
}

Json workspaces_record(const std::vector<WorkspaceInfo>& workspaces) {
  Json list = Json::array();
  for (const auto& info : workspaces) list.push_back(workspace_info_to_record(info));
  return list;
}

// Sets the profile's active workspace. A profile.json that exists but
// cannot be read is left alone (saving the defaults over it would lose the
// user's settings; it keeps no copy); a missing one is written. A failed
// save is ignored: the command itself succeeded.
void remember_active_workspace(const std::string& name) {
  ProfileLoad load = load_profile();
  if (load.error) return;
  load.profile.activeWorkspace = name;
  (void)save_profile(load.profile);
}

// A command that makes a note (create, duplicate, resolve or create): the
// vault operation, then the marks and the index upkeep of the note.
template <class Make>
Answer make_note(CommandHost& host, Make&& make) {
  return in_vault(host, [&](Vault& vault) -> Answer {
    auto note = make(vault);
    if (!note) return note.failure();
    after_note_write(host, vault, *note, {}, {});
    return note_meta_to_record(note->meta);
  });
}

// A command that rewrites the note at `path` (save, rename, restore): marks
// the path before the write, then the upkeep of the written note, which
// replaces the entries of `path`, and of the notes whose links it rewrote.
template <class Write>
Answer rewrite_note(CommandHost& host, std::string_view path, Write&& write) {
  return in_vault(host, [&](Vault& vault) -> Answer {
    mark_note_path(host, vault, path);
    auto written = write(vault);
    if (!written) return written.failure();
    after_note_write(host, vault, written->note, path, written->relinked);
    return note_meta_to_record(written->note.meta);
  });
}

}  // namespace

void mark_note_path(CommandHost& host, const Vault& vault, std::string_view path) {
  if (auto file = resolve_note_path(vault, path)) host.mark_self_write(*file);
}

void after_note_write(CommandHost& host, const Vault& vault, const Note& note,
                      std::string_view replaced_path, const std::vector<std::string>& relinked) {
  mark_note_path(host, vault, note.meta.path);
  const bool relinked_first = host.upkeep_order() == UpkeepOrder::relinked_first;
  if (relinked_first && !relinked.empty()) {
    host.with_index([&](SearchIndex& index) { refresh_relinked(host, vault, index, relinked); });
  }
  host.with_index([&](SearchIndex& index) {
    if (!replaced_path.empty() && replaced_path != note.meta.path) {
      search_index_remove(index, vault.workspace, replaced_path);
    }
    // A note rewritten under its own path keeps its place, the one a
    // rebuild of the index gives it: the interface no longer rebuilds the
    // index after each save, and ties between equal hits stay as they were.
    if (replaced_path == note.meta.path)
      search_index_replace(index, note);
    else
      search_index_upsert(index, note);
    if (!relinked_first) refresh_relinked(host, vault, index, relinked);
  });
}

Error no_vault_error() {
  return make_error(ErrorKind::no_vault, std::string(kNoVaultText));
}

namespace commands {

// --- notes ----------------------------------------------------------------

// A large workspace's listing is written out as text only: no record of
// it is built.
Result<CommandReply> note_list(CommandHost& host) {
  std::shared_ptr<const std::vector<PackedMeta>> listed;
  const bool open = host.with_vault(
      [&](Vault& v) { listed = load_workspace_note_metas(v, host.note_listing()); });
  if (!open) return CommandReply(Json::array());
  auto write = [listed](CommandReply::Form form, const TextPieces& take) {
    const std::string text = note_metas_to_json(*listed, form == CommandReply::Form::sorted);
    take(std::span<const std::string>(&text, 1));
  };
  return CommandReply::written({std::move(write), /*size=*/nullptr});
}

Answer note_list_all(CommandHost& host) {
  return in_vault_or_empty(host, [](Vault& vault) -> Answer {
    return metas_record(metas_of_notes(load_all_notes(vault.root)));
  });
}

Answer vault_refresh(CommandHost& host) {
  return in_vault_or_empty(host, [&](Vault& vault) -> Answer {
    std::vector<Note> all = load_all_notes(vault.root, vault, host.note_listing());
    // The active workspace's notes are among them, so every note file is
    // read once, and the next note_list reads only what changed since.
    std::vector<NoteMeta> metas;
    for (const auto& note : all)
      if (note.meta.workspace == vault.workspace) metas.push_back(note.meta);
    SearchIndex fresh = search_index_build(std::move(all));
    host.with_index([&](SearchIndex& index) { index = std::move(fresh); });
    host.log("info", "vault", fmt::format("refreshed: {} note(s)", metas.size()));
    return metas_record(metas);
  });
}

Answer note_read(CommandHost& host, const PathArgs& args) {
  return in_vault(host, [&](Vault& vault) -> Answer {
    auto text = read_note_text(vault, args.path);
    if (!text) return text.failure();
    auto note = load_note(vault, args.path);
    if (!note) return note.failure();
    Json out = Json::object();
    out["raw"] = *text;
    if (auto rendered = write_rendered(out, *text); !rendered) return rendered.failure();
    out["meta"] = note_meta_to_record(note->meta);
    return out;
  });
}

Answer note_backups(CommandHost& host, const PathArgs& args) {
  return in_vault(host, [&](Vault& vault) -> Answer {
    Json list = Json::array();
    for (const auto& entry : list_note_backups(vault, args.path)) {
      list.push_back(backup_entry_to_record(entry));
    }
    return list;
  });
}

Answer vault_stats(CommandHost& host) {
  return in_vault(host, [](Vault& vault) -> Answer { return Json(dir_size(vault.root)); });
}

Answer render_markdown(const ContentArgs& args) {
  Json out = Json::object();
  if (auto rendered = write_rendered(out, args.content); !rendered) return rendered.failure();
  return out;
}

Answer note_save(CommandHost& host, const NoteSaveArgs& args) {
  return rewrite_note(host, args.path,
                      [&](Vault& vault) { return save_note(vault, args.path, args.content); });
}

Answer note_create(CommandHost& host, const NoteCreateArgs& args) {
  return make_note(host,
                   [&](Vault& vault) { return create_note(vault, args.name, args.category); });
}

Answer note_rename(CommandHost& host, const NoteRenameArgs& args) {
  return rewrite_note(host, args.path, [&](Vault& vault) {
    return rename_note(vault, args.path, args.new_name, args.new_category);
  });
}

Answer note_delete(CommandHost& host, const PathArgs& args) {
  return in_vault(host, [&](Vault& vault) -> Answer {
    mark_note_path(host, vault, args.path);
    if (auto trashed = trash_note(vault, args.path); !trashed) return trashed.failure();
    host.with_index(
        [&](SearchIndex& index) { search_index_remove(index, vault.workspace, args.path); });
    return Json(nullptr);
  });
}

Answer note_duplicate(CommandHost& host, const PathArgs& args) {
  return make_note(host, [&](Vault& vault) { return duplicate_note(vault, args.path); });
}

Answer note_resolve_or_create(CommandHost& host, const TitleArgs& args) {
  return make_note(host, [&](Vault& vault) { return resolve_or_create_note(vault, args.title); });
}

Answer note_restore_backup(CommandHost& host, const NoteRestoreArgs& args) {
  // The restored title may have renamed the note. The log line follows the
  // vault's own lines of the write, while the vault is still held.
  return rewrite_note(host, args.path, [&](Vault& vault) {
    auto restored = restore_note_backup(vault, args.path, args.file_name);
    if (restored) {
      host.log("info", "history", fmt::format("restore note: {} <- {}", args.path, args.file_name));
    }
    return restored;
  });
}

// --- workspaces ---------------------------------------------------------------

Answer workspace_list(CommandHost& host) {
  return in_vault(host,
                  [](Vault& v) -> Answer { return workspaces_record(list_workspaces(v.root)); });
}

Answer workspace_active(CommandHost& host) {
  return in_vault(host, [](Vault& vault) -> Answer { return Json(vault.workspace); });
}

Answer workspace_create(CommandHost& host, const NameArgs& args) {
  return in_vault(host, [&](Vault& vault) -> Answer {
    auto info = create_workspace(vault.root, args.name);
    if (!info) return info.failure();
    return workspace_info_to_record(*info);
  });
}

Answer workspace_rename(CommandHost& host, const WorkspaceRenameArgs& args) {
  return in_vault(host, [&](Vault& vault) -> Answer {
    if (auto renamed = rename_workspace(vault.root, args.old_name, args.new_name); !renamed) {
      return renamed.failure();
    }
    const std::string now_named = sanitize_note_name(args.new_name);
    if (vault.workspace == args.old_name) vault.workspace = now_named;
    // The next start must open the renamed folder, not re-create the old.
    const ProfileLoad load = load_profile();
    if (!load.error && !load.created && load.profile.activeWorkspace == args.old_name) {
      remember_active_workspace(now_named);
    }
    return Json(nullptr);
  });
}

Answer workspace_delete(CommandHost& host, const NameArgs& args) {
  return in_vault(host, [&](Vault& vault) -> Answer {
    if (auto trashed = trash_workspace(vault, args.name); !trashed) return trashed.failure();
    return Json(nullptr);
  });
}

Answer workspace_switch(CommandHost& host, const NameArgs& args) {
  return in_vault(host, [&](Vault& vault) -> Answer {
    const auto workspaces = list_workspaces(vault.root);
    const bool exists = std::any_of(workspaces.begin(), workspaces.end(),
                                    [&](const WorkspaceInfo& w) { return w.name == args.name; });
    if (!exists) {
      return make_error(ErrorKind::not_found, fmt::format("workspace not found: {}", args.name));
    }
    vault.workspace = args.name;
    Json answer =
        metas_record(unpack_note_metas(*load_workspace_note_metas(vault, host.note_listing())));
    remember_active_workspace(args.name);
    host.log("info", "vault", fmt::format("switched to workspace {}", args.name));
    return answer;
  });
}

Answer workspace_set_description(CommandHost& host, const WorkspaceDescriptionArgs& args) {
  return in_vault(host, [&](Vault& vault) -> Answer {
    if (auto set = set_workspace_description(vault.root, args.name, args.description); !set) {
      return set.failure();
    }
    return Json(nullptr);
  });
}

// --- search, graph, rendering, settings, attachments ----------------------------

Answer search_query(CommandHost& host, const QueryArgs& args) {
  std::optional<Answer> out;
  host.with_index([&](SearchIndex& index) {
    out.emplace(search_hits_to_record(search_index_query(index, args.q)));
  });
  return std::move(*out);
}

// The graph of a large vault is written out as text only, in the form the
// front end asks for, once the vault is let go: no record of it is built.
// Nothing changes the built graph, so its file may be written after the
// vault is let go too, where the front end allows it.
Result<CommandReply> get_note_graph(CommandHost& host, const GraphArgs& args) {
  const GraphEnds ends = args.edges_by_place ? GraphEnds::places : GraphEnds::ids;
  return in_vault(host, [&host, ends](Vault& vault) -> Result<CommandReply> {
    auto graph = std::make_shared<const LinkGraph>(link_graph_build(vault));
    host.write_after_vault([graph, vault] { graph_file_write(*graph, vault); });
    const auto form_of = [](CommandReply::Form form) {
      return form == CommandReply::Form::compact ? GraphForm::compact : GraphForm::sorted;
    };
    return CommandReply::written(
        {[graph, form_of, ends](CommandReply::Form form, const TextPieces& take) {
           graph_text_write(*graph, form_of(form), take, ends);
         },
         [graph, form_of, ends](CommandReply::Form form) {
           return graph_text_size(*graph, form_of(form), ends);
         }});
  });
}

Result<CommandReply> note_link_graph(CommandHost& host) {
  std::shared_ptr<const NoteLinkList> list;
  const bool open = host.with_vault([&](Vault& vault) {
    list = std::make_shared<const NoteLinkList>(note_link_list_collect(vault));
  });
  if (!open) return CommandReply(Json::array());
  const auto sorted = [](CommandReply::Form form) { return form == CommandReply::Form::sorted; };
  return CommandReply::written({[list, sorted](CommandReply::Form form, const TextPieces& take) {
                                  note_links_text_write(*list, sorted(form), take);
                                },
                                [list, sorted](CommandReply::Form form) {
                                  return note_links_text_size(*list, sorted(form));
                                }});
}

Answer highlight_css() {
  const HighlightCss css = highlight_css_build();
  return Json{{"light", css.light}, {"dark", css.dark}};
}

Answer settings_get() {
  const Profile profile = load_profile().profile;
  // The record keeps the profile's key order; the value form sorts it.
  auto text = profile_to_pretty_json(profile);
  if (!text) return as_record(profile_to_value(profile));
  return Json::parse(*text);
}

Answer attachment_save(CommandHost& host, const AttachmentSaveArgs& args) {
  return in_vault(host, [&](Vault& vault) -> Answer {
    auto saved = write_attachment(vault, args.bytes, args.ext);
    if (!saved) return saved.failure();
    return Json(std::move(saved.value()));
  });
}

}  // namespace commands
}  // namespace kestro
