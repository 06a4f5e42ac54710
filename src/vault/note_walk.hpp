// The walk below a folder that every listing and the note lookup share:
// which folders it enters, which files it yields, in which order, and how
// it reads a note it yields. Internal to the vault module.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "markdown/markdown.hpp"
#include "vault/vault_listing.hpp"

namespace kestro {

// A folder by device and inode, so that a folder reached again through a
// link is recognised whatever path leads to it.
struct FolderId {
  dev_t dev;
  ino_t ino;
  auto operator<=>(const FolderId&) const = default;
};

// The folders a walk has entered. Each is walked once: a link back to a
// folder being walked would loop, and links to folders already walked
// elsewhere (two links to one folder, level after level) would multiply
// the walk.
using WalkedFolders = std::set<FolderId>;

struct FolderEntry {
  std::string name;  // raw bytes
  unsigned char type;
};

// The entries of a folder in listing order, without "." and "..", unless
// the folder was walked already; the folder joins `walked`. The folder is
// closed before its subfolders are walked, so deep trees do not hold one
// descriptor per level.
bool list_folder(const std::string& folder, WalkedFolders& walked,
                 std::vector<FolderEntry>& entries);

// Whether an entry is a folder, following symbolic links.
bool is_folder_entry(const std::string& path, unsigned char type);

// A folder's path joined with an entry's name, as std::filesystem joins
// them: a separator unless the folder is empty or already ends with one.
// The walk keeps paths as plain text; building a std::filesystem::path
// for every entry costs more than the rest of a name-only walk.
std::string joined_path(const std::string& folder, const std::string& name);

// Whether the walk goes into a folder of this name.
bool is_walked_folder_name(std::string_view name);

// Calls `visit` with the file path of every note file below `folder`, in
// walk order, before anything is read; stops when `visit` returns false.
// Returns false when it was stopped.
template <class Visit>
bool walk_note_files(const std::string& folder, WalkedFolders& walked, Visit& visit) {
  std::vector<FolderEntry> entries;
  if (!list_folder(folder, walked, entries)) return true;
  for (const FolderEntry& entry : entries) {
    std::string path = joined_path(folder, entry.name);
    bool going = true;
    if (is_folder_entry(path, entry.type)) {
      if (is_walked_folder_name(entry.name)) going = walk_note_files(path, walked, visit);
    } else if (is_note_file_name(entry.name)) {
      going = visit(std::move(path));
    }
    if (!going) return false;
  }
  return true;
}

template <class Visit>
void for_each_note_file(const std::filesystem::path& folder, Visit visit) {
  WalkedFolders walked;
  walk_note_files(folder.native(), walked, visit);
}

std::vector<std::string> note_files_below(const std::filesystem::path& folder);

// Logs that a note the walk yields cannot be read.
void warn_unreadable(const std::filesystem::path& file);

// A file's state as a kept listing records it.
NoteMetaCache::FileState file_state_of(const struct stat& st);

// read_utf8_file, recording in `seen` (when given) the state of the file
// opened, as found before its text is read.
Result<std::string> read_utf8_file(const std::filesystem::path& path,
                                   NoteMetaCache::FileState* seen);

// A note as the walk reads it; empty when the file is unreadable. `seen`
// as for read_utf8_file.
template <class Item>
std::optional<Item> read_listed_note(const Vault& vault, const std::filesystem::path& file,
                                     NoteMetaCache::FileState* seen = nullptr) {
  auto text = read_utf8_file(file, seen);
  if (!text) return std::nullopt;
  FrontmatterSplit split = split_front_matter(*text);
  NoteMeta meta = build_note_meta(vault, file, split.frontmatter);
  if constexpr (std::is_same_v<Item, Note>)
    return Note{std::move(meta), std::move(split.body)};
  else
    return meta;
}

// Reading and parsing dominate a listing, so large folders are read by a
// few threads. Each file's result lands in its own slot; the warnings and
// the list follow walk order afterwards, as a one-thread walk gives them.
inline constexpr std::size_t kFilesPerThread = 64;

// Whether a file the walk yields is listed: it reads as UTF-8 text.
bool is_listable(const std::filesystem::path& file);

}  // namespace kestro
