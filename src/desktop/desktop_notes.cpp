// The note reading and listing commands, and the whole re-read of the
// vault that the page asks for after every save.
#include <fmt/format.h>

#include "config/logger.hpp"
#include "desktop/desktop_vault_access.hpp"
#include "markdown/markdown.hpp"
#include "vault/vault.hpp"

namespace kestro {
namespace {

// `html` then `frontmatter` of a note text.
Status write_rendered(Json& out, std::string_view text) {
  // Only the body goes to the HTML renderer; the frontmatter is answered apart from it.
  const FrontmatterSplit split = split_front_matter(text);
  out["html"] = markdown_to_html(split.body);
  // On failure `out` already holds `html`, so both callers drop the object and answer the failure
  // alone.
  return write_frontmatter_entry(out, split.frontmatter);
}

}  // namespace

Json note_metas_record(const std::vector<NoteMeta>& metas) {
  Json list = Json::array();
  for (const NoteMeta& meta : metas) list.push_back(note_meta_to_record(meta));
  return list;
}

// The lock lasts only for this expression, so the vault may change before the caller acts on the
// answer.
bool has_active_vault(DesktopApp& app) { return app.state.active_vault.lock()->has_value(); }

Error not_built_yet(std::string_view command) {
  return make_error(ErrorKind::failed, fmt::format("{} is not built yet", command));
}

CommandAnswer note_list_command(DesktopApp& app, const DesktopArgs&) {
  return with_open_vault_or_empty(app, [](const Vault& vault) -> CommandAnswer {
    return note_metas_record(load_workspace_note_metas(vault));
  });
}

// Reads from the vault root rather than the active workspace, and answers just the meta of each
// note.
CommandAnswer note_list_all_command(DesktopApp& app, const DesktopArgs&) {
  return with_open_vault_or_empty(app, [](const Vault& vault) -> CommandAnswer {
    Json list = Json::array();
    for (const Note& note : load_all_notes(vault.root)) list.push_back(note_meta_to_record(note.meta));
    return list;
  });
}

// Holds `active_vault` throughout and takes `search_index` inside it, so the vault cannot be
// switched between reading the notes and installing their index.
CommandAnswer vault_refresh_command(DesktopApp& app, const DesktopArgs&) {
  return with_open_vault_or_empty(app, [&](const Vault& vault) -> CommandAnswer {
    // Every note file is read once: the active workspace's notes are among
    // those of the whole vault, in the same order.
    std::vector<Note> all = load_all_notes(vault.root);
    Json list = Json::array();
    std::size_t count = 0;
    for (const Note& note : all) {
      // Narrows the answer and the count, not the index: with 5 notes in the vault and 3 in the
      // active workspace, the page gets 3 records, the log says 3, and the index is built from all
      // 5.
      if (note.meta.workspace != vault.workspace) continue;
      list.push_back(note_meta_to_record(note.meta));
      ++count;
    }
    // Moves the notes away, so the list must be complete by now. Building before the index is
    // locked keeps searches waiting for the swap alone.
    SearchIndex fresh = search_index_build(std::move(all));
    {
      auto index = app.state.search_index.lock();
      std::swap(*index, fresh);
    }
    // The old index goes outside the lock.
    fresh.clear();
    log_info("vault", fmt::format("refreshed: {} note(s)", count));
    return list;
  });
}

// `raw`, `html` and `frontmatter` all come from the one text read here, while `meta` comes from
// `load_note`; a failure in any step answers that failure and no partial record.
CommandAnswer note_read_command(DesktopApp& app, const DesktopArgs& args) {
  auto path = args.text("path");
  if (!path) return path.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    auto text = read_note_text(vault, *path);
    if (!text) return text.failure();
    auto note = load_note(vault, *path);
    if (!note) return note.failure();
    Json out = Json::object();
    out["raw"] = *text;
    if (auto rendered = write_rendered(out, *text); !rendered) return rendered.failure();
    out["meta"] = note_meta_to_record(note->meta);
    return out;
  });
}

CommandAnswer note_backups_command(DesktopApp& app, const DesktopArgs& args) {
  auto path = args.text("path");
  if (!path) return path.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    Json list = Json::array();
    for (const BackupEntry& entry : list_note_backups(vault, *path)) {
      list.push_back(backup_entry_to_record(entry));
    }
    return list;
  });
}

// Measures the whole vault folder, not the active workspace; with no vault open the answer is an
// error, not zero.
CommandAnswer vault_stats_command(DesktopApp& app, const DesktopArgs&) {
  return with_open_vault(app,
                         [](const Vault& vault) -> CommandAnswer { return Json(dir_size(vault.root)); });
}

// Needs no open vault, and shares `write_rendered` with note_read_command so that unsaved text
// renders just as a stored note does.
CommandAnswer render_markdown_command(DesktopApp&, const DesktopArgs& args) {
  auto content = args.text("content");
  if (!content) return content.failure();
  Json out = Json::object();
  if (auto rendered = write_rendered(out, *content); !rendered) return rendered.failure();
  return out;
}

}  // namespace kestro
