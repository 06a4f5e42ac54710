// Looking up a note by a user's reference, and reading one note.
#include <algorithm>
#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/text.hpp"
#include "markdown/markdown.hpp"
#include "vault/note_walk.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {

// What the lookup compares, taken from the file path alone.
struct NoteKey {
  fs::path file;
  std::string path;
  std::string name;
  std::string category;
};

// Walks as the listing does up to the entry `pieces` names below
// `folder`, and answers its path when the walk lists it there: each piece
// is an entry of the folder before it, byte for byte (a file system that
// ignores letter case opens what the walk would not list), folders up to
// the last, and no folder on the way was walked already under another
// path. So whatever the walk takes before that entry is walked too, for
// the folders it enters; what comes after it is never read.
std::optional<std::string> walk_up_to(std::string folder,
                                      const std::vector<std::string_view>& pieces) {
  WalkedFolders walked;
  const auto skip_notes = [](const std::string&) { return true; };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::vector<FolderEntry> entries;
    if (!list_folder(folder, walked, entries)) return std::nullopt;
    const bool last = i + 1 == pieces.size();
    bool found = false;
    for (const FolderEntry& entry : entries) {
      std::string path = joined_path(folder, entry.name);
      const bool is_folder = is_folder_entry(path, entry.type);
      if (entry.name == pieces[i]) {
        if (is_folder == last) return std::nullopt;
        folder = std::move(path);
        found = true;
        break;
      }
      if (is_folder && is_walked_folder_name(entry.name)) walk_note_files(path, walked, skip_notes);
    }
    if (!found) return std::nullopt;
  }
  return folder;
}

// The pieces of a query of the plain form the walk yields, or none.
std::optional<std::vector<std::string_view>> plain_note_path_pieces(std::string_view query) {
  if (!is_valid_utf8(query) || !ends_with(query, ".md")) return std::nullopt;
  std::vector<std::string_view> pieces = split(query, '/');
  for (std::string_view piece : pieces)
    if (piece.empty() || piece.front() == '.' || piece.front() == '_') return std::nullopt;
  if (!is_note_file_name(pieces.back())) return std::nullopt;
  return pieces;
}

}  // namespace

std::optional<std::string> find_listed_note_path(const Vault& vault, std::string_view query) {
  const auto pieces = plain_note_path_pieces(query);
  if (!pieces) return std::nullopt;
  // The walk's own path text, built as the walk joins it.
  const auto path = walk_up_to(workspace_dir(vault).native(), *pieces);
  if (!path) return std::nullopt;
  // A note that does not read is left out of the listing with a warning,
  // which the full rule writes.
  if (!read_utf8_file(*path)) return std::nullopt;
  std::string relative = workspace_relative_path(vault, fs::path(*path));
  if (relative != query) return std::nullopt;
  return relative;
}

// The lookup compares paths and names only, and those come from the file
// paths; so the walk reads no file, and only the notes that match are read
// to learn whether they are listed at all. Filtering keeps walk order and
// the sort is stable, so the matches come in note order as in the full
// list.
Result<std::string> find_note(const Vault& vault, std::string_view reference) {
  const std::string query = replace_all(reference, "\\", "/");
  const std::string file_form = ends_with(query, ".md") ? query : query + ".md";
  // A path the walk would list is the one path match; no walk is needed.
  if (auto listed = find_listed_note_path(vault, file_form)) return std::move(*listed);
  const std::string stem = strip_md_extension(query);

  std::vector<NoteKey> path_matches;
  std::vector<NoteKey> name_matches;
  for_each_note_file(workspace_dir(vault), [&](std::string file) {
    // Cheap tests on the file name first: a name match needs the name, and
    // a path match needs the query to end with the path's last piece.
    const std::string_view file_name = std::string_view(file).substr(file.rfind('/') + 1);
    std::string last_piece = replace_all(lossy_utf8(file_name), "\\", "/");
    const bool maybe_path = ends_with(query, last_piece) || ends_with(file_form, last_piece);
    const bool by_name = ascii_iequals(lossy_utf8(file_name.substr(0, file_name.rfind('.'))), stem);
    if (!maybe_path && !by_name) return true;
    NoteKey key{fs::path(std::move(file)), {}, {}, {}};
    key.path = workspace_relative_path(vault, key.file);
    key.name = note_name_of(key.file);
    const bool by_path = key.path == query || key.path == file_form;
    if (!by_path && !by_name) return true;
    key.category = note_category_of(key.path);
    if (by_path && by_name) name_matches.push_back(key);
    (by_path ? path_matches : name_matches).push_back(std::move(key));
    return true;
  });

  auto note_order = [](std::vector<NoteKey>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const NoteKey& a, const NoteKey& b) {
      if (const int c = a.category.compare(b.category); c != 0) return c < 0;
      return a.name.compare(b.name) < 0;
    });
  };
  note_order(path_matches);
  for (const NoteKey& key : path_matches)
    if (is_listable(key.file)) return key.path;

  note_order(name_matches);
  std::vector<std::string> matches;
  for (const NoteKey& key : name_matches)
    if (is_listable(key.file)) matches.push_back(key.path);
  if (matches.size() == 1) return matches.front();
  if (matches.empty())
    return make_error(ErrorKind::not_found, fmt::format("no note matches '{}'", reference));
  return make_error(ErrorKind::ambiguous,
                    fmt::format("'{}' is ambiguous: {}", reference, fmt::join(matches, ", ")));
}

namespace {

struct ReadNote {
  fs::path file;
  std::string text;
};

Result<ReadNote> resolve_and_read(const Vault& vault, std::string_view note_path) {
  auto file = resolve_note_path(vault, note_path);
  if (!file) return file.failure();
  auto text = read_utf8_file(*file);
  if (!text) return make_error(fmt::format("cannot read {}: {}", note_path, text.error()));
  return ReadNote{std::move(*file), std::move(*text)};
}

}  // namespace

Result<std::string> read_note_text(const Vault& vault, std::string_view note_path) {
  auto read = resolve_and_read(vault, note_path);
  if (!read) return read.failure();
  return std::move(read->text);
}

Result<Note> load_note(const Vault& vault, std::string_view note_path) {
  auto read = resolve_and_read(vault, note_path);
  if (!read) return read.failure();
  FrontmatterSplit split = split_front_matter(read->text);
  return Note{build_note_meta(vault, read->file, split.frontmatter), std::move(split.body)};
}

}  // namespace kestro
