// Listing, looking up and reading the notes of a workspace. Every listing
// walks the workspace folder and reads every note file (large folders with
// a few threads), unless the caller keeps a NoteMetaCache. The lookup and
// the emptiness test read only the files they need.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "vault/file_list.hpp"
#include "vault/note_records.hpp"
#include "vault/packed_meta.hpp"
#include "vault/vault_paths.hpp"

namespace kestro {

// A note file name: ends in a lower-case ".md" with something before it.
bool is_note_file_name(std::string_view name);

// Append every note found below `folder` (depth first, in listing order,
// unsorted). Folders whose names begin with '.' or '_' are passed over;
// links to folders are walked like folders, but every folder is walked
// once: a note reachable by several paths is listed under the first in
// walk order, so a listing costs time in proportion to the distinct
// folders. Unreadable notes are logged and left out.
void walk_notes(const Vault& vault, const std::filesystem::path& folder, std::vector<Note>& out);
void walk_note_metas(const Vault& vault, const std::filesystem::path& folder,
                     std::vector<NoteMeta>& out);

// Receives a note on the thread that read it: which of the reading threads
// (below kMaxParallelWorkers) and the note's place in walk order.
using NoteVisitor = std::function<void(std::size_t worker, std::size_t walk_index, Note note)>;

// Reads the notes of the vault's workspace as load_workspace_notes does,
// but hands each to `visit` instead of keeping them; unreadable notes are
// logged afterwards in walk order, as a listing logs them.
void visit_workspace_notes(const Vault& vault, const NoteVisitor& visit);

// Receives a listed note file as read, before it is parsed: its file path
// (the walk's) and its whole text, on the thread that read it.
using NoteFileVisitor = std::function<void(std::size_t worker, std::size_t walk_index,
                                           const std::filesystem::path& file, std::string text)>;

// Receives a note read for a kept listing on the thread that read it: its
// record as the listing keeps it (sharing its block) and its body.
using PackedNoteVisitor = std::function<void(std::size_t worker, std::size_t walk_index,
                                             PackedMeta meta, std::string body)>;

// The walk of visit_workspace_notes, handing over each note's raw text.
void visit_workspace_note_files(const Vault& vault, const NoteFileVisitor& visit);

// The notes of the vault's workspace in note order; never fails.
std::vector<Note> load_workspace_notes(const Vault& vault);
std::vector<NoteMeta> load_workspace_note_metas(const Vault& vault);
// What earlier listings of one workspace read from each note file, kept so
// that a listing reads again only the files that changed. A file counts as
// unchanged while its device, inode, size and modification and change times
// are those seen when it was read, and only when its last change lay more
// than a second before that read: file times advance in ticks, so a file
// changed again in the tick it was read in would look unchanged.
class NoteMetaCache {
 public:
  struct FileState {
    std::uint64_t dev = 0, ino = 0, size = 0;
    std::int64_t mtime_ns = 0, ctime_ns = 0;
    bool operator==(const FileState&) const = default;
  };
  // What is kept of one file of the last listing.
  struct Entry {
    FileState state;
    // The place of the file's record in the last listing, or kUntrusted
    // when the file is read again next time.
    std::size_t place = kUntrusted;
  };
  static constexpr std::size_t kUntrusted = static_cast<std::size_t>(-1);

 private:
  friend std::shared_ptr<const std::vector<PackedMeta>> load_workspace_note_metas(const Vault&,
                                                                                  NoteMetaCache&);
  friend std::vector<Note> load_workspace_notes(const Vault&, NoteMetaCache&);
  friend void visit_workspace_notes(const Vault&, NoteMetaCache&, const PackedNoteVisitor&);
  // Forgets everything when `vault` names another workspace than the
  // entries'.
  void follow_workspace(const Vault& vault);
  // The entry of a file of the last listing that is still in `state`, or
  // none.
  const Entry* held_entry(const std::string& file, const FileState& state) const;
  // Keeps a listing that read every one of `files` (their records in
  // `metas`, none for an unreadable file, which is logged), the entries
  // those of the files trusted unchanged; answers the listing's order as
  // places in `files`.
  std::vector<std::size_t> keep_all_read(const std::vector<std::string>& files,
                                         const std::vector<std::optional<FileState>>& states,
                                         std::int64_t started,
                                         const std::vector<const PackedMeta*>& metas);
  std::mutex mutex_;
  std::string workspace_;  // the workspace folder the entries belong to
  // The last listing: its files in walk order, the entry of each file in
  // that order, and the records in note order, handed out again while the
  // same files are there, all unchanged.
  FileList files_;
  std::vector<Entry> entries_;
  std::shared_ptr<const std::vector<PackedMeta>> listed_;
};

// load_workspace_note_metas, reading only the files `cache` does not hold
// unchanged; the same list (packed), in the same order, with the same
// warnings.
std::shared_ptr<const std::vector<PackedMeta>> load_workspace_note_metas(const Vault& vault,
                                                                         NoteMetaCache& cache);
// load_workspace_notes, keeping in `cache` what it read, as a listing
// through the cache keeps it: the next listing through the cache reads
// only the files changed since.
std::vector<Note> load_workspace_notes(const Vault& vault, NoteMetaCache& cache);
// visit_workspace_notes, keeping in `cache` what it read, as
// load_workspace_notes through the cache keeps it; each record is handed
// over packed, in the block the cache keeps.
void visit_workspace_notes(const Vault& vault, NoteMetaCache& cache,
                           const PackedNoteVisitor& visit);
// The notes of one category: its text equal to `category` ignoring ASCII
// letter case.
std::vector<NoteMeta> retain_notes_in_category(std::vector<NoteMeta> notes,
                                               std::string_view category);

// Whether the workspace lists at least one note: the walk stops at the
// first note file that reads as UTF-8 text.
bool workspace_has_notes(const Vault& vault);
// How many notes the workspace lists, without parsing any of them.
std::size_t count_workspace_notes(const Vault& vault);

// The note path a user's reference names: an exact path match, else a
// unique name match ignoring ASCII case. Fails with "no note matches '{}'"
// or "'{}' is ambiguous: {}".
Result<std::string> find_note(const Vault& vault, std::string_view reference);

// The lookup's quick answer for a query naming an existing note exactly:
// the query itself (a workspace-relative path, '/' separators) when the
// listing walk would list a note at that path. Only the part of the walk
// up to that path is taken, no note is read but that one. None when the
// query is not of the plain form the walk yields (a lower-case ".md", a
// non-empty stem, no piece beginning with '.' or '_', no empty piece,
// valid UTF-8) or no note is listed there (also when a folder on the way
// was walked before under another path); the lookup then takes the full
// rule.
std::optional<std::string> find_listed_note_path(const Vault& vault, std::string_view query);

// The whole note file, front matter included. Fails with
// "invalid note path: {}" or "cannot read {}: {}".
Result<std::string> read_note_text(const Vault& vault, std::string_view note_path);
// The note at a note path, wherever it lies below the workspace folder.
Result<Note> load_note(const Vault& vault, std::string_view note_path);

// The text for a file that is not valid UTF-8.
inline constexpr const char* kInvalidUtf8Text = "stream did not contain valid UTF-8";

// The text for a file that is neither a regular file nor a folder (a named
// pipe, a socket, a device).
inline constexpr const char* kNotRegularFileText = "not a regular file";

// Reads a whole file as UTF-8 text; the error text is the system's,
// kInvalidUtf8Text or kNotRegularFileText.
Result<std::string> read_utf8_file(const std::filesystem::path& path);

}  // namespace kestro
