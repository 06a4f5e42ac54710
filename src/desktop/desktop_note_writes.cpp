// The note writing commands: the vault's write, then, while the vault is
// still held, the self-write marks, the re-linked notes and the index.
#include <fmt/format.h>

#include "config/logger.hpp"
#include "desktop/desktop_vault_access.hpp"
#include "vault/vault.hpp"

namespace kestro {
namespace {

// After a write that produced `note`: its path marked, the re-linked notes
// refreshed, then its entries (and those of `replaced_path` when the write
// moved it) replaced by the note. Entries are told apart by workspace and
// path, so a note of the same path in another workspace keeps its entry.
void after_write(DesktopApp& app, const Vault& vault, const Note& note,
                 std::string_view replaced_path, const std::vector<std::string>& relinked) {
  // The path the note ended up with may differ from the one the caller marked before writing, so
  // it gets its own mark.
  mark_note_path(app.state, vault, note.meta.path);
  refresh_written_notes(app.state, vault, relinked);
  // Locked only after the re-linked notes are refreshed, while the caller still holds the vault.
  // The order, vault before index, is the one run_import uses too.
  auto index = app.state.search_index.lock();
  // An empty `replaced_path` means a note without a predecessor, and an equal one means the note
  // stayed where it was; in both cases the upsert is enough. If "a/x.md" became "a/y.md", the
  // entry for "a/x.md" is removed first, or searches would still find it.
  if (!replaced_path.empty() && replaced_path != note.meta.path) {
    search_index_remove(*index, vault.workspace, replaced_path);
  }
  search_index_upsert(*index, note);
}

}  // namespace

// Both arguments are read before the vault is opened, so a missing key leaves the files and the
// index untouched.
CommandAnswer note_save_command(DesktopApp& app, const DesktopArgs& args) {
  auto path = args.text("path");
  if (!path) return path.failure();
  auto content = args.text("content");
  if (!content) return content.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    // Marked before the save, so the mark is in place by the time the change on disk can be
    // noticed.
    mark_note_path(app.state, vault, *path);
    auto saved = save_note(vault, *path, *content);
    if (!saved) return saved.failure();
    // The saved note can come back under another path; handing over the requested one lets
    // after_write drop the old entry.
    after_write(app, vault, saved->note, *path, saved->relinked);
    return note_meta_to_record(saved->note.meta);
  });
}

CommandAnswer note_create_command(DesktopApp& app, const DesktopArgs& args) {
  auto name = args.text("name");
  if (!name) return name.failure();
  auto category = args.text("category");
  if (!category) return category.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    auto note = create_note(vault, *name, *category);
    if (!note) return note.failure();
    // The path is known only from the result, so the mark is made in after_write. There is no
    // earlier entry to remove and no re-linked note to refresh.
    after_write(app, vault, *note, {}, {});
    return note_meta_to_record(note->meta);
  });
}

CommandAnswer note_rename_command(DesktopApp& app, const DesktopArgs& args) {
  auto path = args.text("path");
  if (!path) return path.failure();
  auto new_name = args.text("newName");
  if (!new_name) return new_name.failure();
  auto new_category = args.text("newCategory");
  if (!new_category) return new_category.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    // A move touches two paths: the old one is marked here, the new one in after_write.
    mark_note_path(app.state, vault, *path);
    auto moved = rename_note(vault, *path, *new_name, *new_category);
    // A failed rename returns before after_write, so the index keeps the old entry.
    if (!moved) return moved.failure();
    after_write(app, vault, moved->note, *path, moved->relinked);
    return note_meta_to_record(moved->note.meta);
  });
}

// No note remains afterwards, so after_write is not used: the entry is removed directly, and only
// once the note has been trashed. If that fails, searches still find it.
CommandAnswer note_delete_command(DesktopApp& app, const DesktopArgs& args) {
  auto path = args.text("path");
  if (!path) return path.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    mark_note_path(app.state, vault, *path);
    if (auto trashed = trash_note(vault, *path); !trashed) return trashed.failure();
    search_index_remove(*app.state.search_index.lock(), vault.workspace, *path);
    return Json(nullptr);
  });
}

CommandAnswer note_duplicate_command(DesktopApp& app, const DesktopArgs& args) {
  auto path = args.text("path");
  if (!path) return path.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    auto copy = duplicate_note(vault, *path);
    if (!copy) return copy.failure();
    // The empty replaced path leaves the original's index entry in place beside the one for the
    // copy.
    after_write(app, vault, *copy, {}, {});
    return note_meta_to_record(copy->meta);
  });
}

CommandAnswer note_resolve_or_create_command(DesktopApp& app, const DesktopArgs& args) {
  auto title = args.text("title");
  if (!title) return title.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    auto note = resolve_or_create_note(vault, *title);
    if (!note) return note.failure();
    // The answer does not say whether the note was found or created. The upsert serves both,
    // replacing an entry or adding one.
    after_write(app, vault, *note, {}, {});
    return note_meta_to_record(note->meta);
  });
}

CommandAnswer note_restore_backup_command(DesktopApp& app, const DesktopArgs& args) {
  auto path = args.text("path");
  if (!path) return path.failure();
  auto file_name = args.text("fileName");
  if (!file_name) return file_name.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    mark_note_path(app.state, vault, *path);
    auto restored = restore_note_backup(vault, *path, *file_name);
    if (!restored) return restored.failure();
    // Handled like a save: a restored note that comes back under another path replaces the entry
    // of the requested one, and notes re-linked by the restore are refreshed.
    after_write(app, vault, restored->note, *path, restored->relinked);
    // Logged only after the restore succeeded and the index was updated.
    log_info("history", fmt::format("restore note: {} <- {}", *path, *file_name));
    return note_meta_to_record(restored->note.meta);
  });
}

}  // namespace kestro
