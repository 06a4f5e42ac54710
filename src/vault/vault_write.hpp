// Writing notes: save with backup and rename after the title, create,
// resolve-or-create for wikilink targets, duplicate, trash, restore.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "vault/note_records.hpp"
#include "vault/vault_paths.hpp"

namespace kestro {

// Replaces an existing note with `content` (front matter's `updated` set to
// today, or a front matter added), keeps a copy of the old text, renames
// the file after a changed front-matter title and carries links along.
Result<NoteWriteResult> save_note(const Vault& vault, std::string_view note_path,
                                  std::string_view content);
// Saves one backup copy of the note (by its file name) as its content.
Result<NoteWriteResult> restore_note_backup(const Vault& vault, std::string_view note_path,
                                            std::string_view file_name);
// A new note `name` in `category` ("" or "Uncategorized": the workspace
// folder) with a front matter and a heading.
Result<Note> create_note(const Vault& vault, std::string_view name, std::string_view category);
// The note a wikilink target names, by title then by name (ASCII case
// ignored), else a new note in the workspace folder.
Result<Note> resolve_or_create_note(const Vault& vault, std::string_view target);
// A byte copy beside the note: "Plan copy.md", "Plan copy 2.md", ...
Result<Note> duplicate_note(const Vault& vault, std::string_view note_path);
// Moves the note file (or the link that is the note) to the trash.
Status trash_note(const Vault& vault, std::string_view note_path);

}  // namespace kestro
