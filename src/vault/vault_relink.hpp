// Carrying wikilinks along when a note's title or file name changes, and
// renaming a note.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/result.hpp"
#include "vault/note_records.hpp"
#include "vault/vault_paths.hpp"

namespace kestro {

// The old names (previous title, previous file name) whose links are to be
// rewritten: not blank, not the new title, and borne by no note of
// `notes` as title or name (ASCII case ignored everywhere).
std::vector<std::string> relink_candidates(const std::vector<std::string>& old_names,
                                           std::string_view new_title,
                                           const std::vector<NoteMeta>& notes);

struct LinkRewrite {
  std::string body;          // the rewritten body; empty when nothing was replaced
  std::size_t replaced = 0;  // links rewritten
};

// `body` with each wikilink target equal to a candidate (ASCII case ignored)
// and not already `new_title` replaced by `new_title`; no other byte changes.
LinkRewrite rewrite_link_targets(std::string_view body, const std::vector<std::string>& candidates,
                                 std::string_view new_title);

// Rewrites, in every note of the workspace, each wikilink target equal to a
// candidate so that it names `new_title`; only the target's bytes change.
// Answers the note paths rewritten, in note order. Never fails.
std::vector<std::string> relink_notes(const Vault& vault, const std::vector<std::string>& old_names,
                                      std::string_view new_title);

// A category as users type it, made ready for use: "\" read as "/", white
// space and then '/' trimmed from both ends; "" and "Uncategorized" give ""
// (the workspace folder). Fails with "invalid category: {}" for a category
// beginning with '.' or '_' or holding a ".." part.
Result<std::string> prepare_category(std::string_view category);

// Moves a note's file from `from` to `to`, never over another file, and
// the note's copies in the backups folder along with it, so that its
// versions follow it. `note_path` is the old note path as the caller holds
// it; copies kept under it and under the file's own path both move. The
// one move of a note file: rename and rename on save go through it.
// Answers the error of the file's move; copies that cannot be moved stay
// under the old path, with a warning.
std::error_code move_note_file(const Vault& vault, std::string_view note_path,
                               const std::filesystem::path& from, const std::filesystem::path& to);

// Moves a note to `new_name` in `category`, makes its front-matter title
// follow, tidies the folder it left and rewrites the links to it.
Result<NoteWriteResult> rename_note(const Vault& vault, std::string_view note_path,
                                    std::string_view new_name, std::string_view category);

// The written note as read back at `note_path`, with the links to its
// previous title and name carried along when `previous` is given.
Result<NoteWriteResult> finish_note_write(const Vault& vault, std::string_view note_path,
                                          const Note* previous);

}  // namespace kestro
