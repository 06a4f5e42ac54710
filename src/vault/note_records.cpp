/*
 * Derives a note's metadata from its path, its frontmatter and, where a date is missing, the
 * file's modification time, then sorts such records and writes them as JSON. The
 * workspace-relative path is worked out first because the category is cut from it, and the name
 * stands in for a missing title. Lists are written straight from the records, while a single note
 * goes through a `Json` object.
 */
#include "vault/note_records.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "base/text.hpp"
#include "vault/note_meta_json.hpp"

namespace kestro {

namespace fs = std::filesystem;

std::string note_name_of(const fs::path& file) {
  const std::string component = file.filename().native();
  if (component.empty() || component == "." || component == "..") return {};
  const std::size_t dot = component.rfind('.');
  // A leading dot does not start an extension: ".md" stays whole, while "a.b.md" gives "a.b".
  if (dot == std::string::npos || dot == 0) return lossy_utf8(component);
  return lossy_utf8(std::string_view(component).substr(0, dot));
}

std::string note_category_of(std::string_view note_path) {
  std::size_t slash = note_path.rfind('/');
  if (slash == std::string_view::npos) return kUncategorized;
  // A run of '/' at that point does not count.
  while (slash > 0 && note_path[slash - 1] == '/') --slash;
  // Only slashes came before the name, as in "//Plan.md"; "a//b.md" stops at 1 and gives "a".
  if (slash == 0) return kUncategorized;
  return std::string(note_path.substr(0, slash));
}

std::string file_modified_date(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {};
  const std::int64_t ms =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return format_local_time("%Y-%m-%d", ms);
}

NoteMeta build_note_meta(const Vault& vault, const fs::path& file, const Frontmatter& fm) {
  NoteMeta meta;
  meta.path = workspace_relative_path(vault, file);
  meta.name = note_name_of(file);
  meta.category = note_category_of(meta.path);
  meta.title = fm.title ? *fm.title : meta.name;
  meta.tags = fm.tags;
  // With both dates given, the modification date is not looked up, which spares a `stat` per note.
  // If that `stat` fails, a missing date stays empty.
  if (fm.created && fm.updated) {
    meta.created = *fm.created;
    meta.updated = *fm.updated;
  } else {
    const std::string modified = file_modified_date(file);
    meta.created = fm.created ? *fm.created : modified;
    meta.updated = fm.updated ? *fm.updated : modified;
  }
  meta.workspace = vault.workspace;
  return meta;
}

bool comes_before_in_note_order(const NoteMeta& a, const NoteMeta& b) {
  if (const int c = a.category.compare(b.category); c != 0) return c < 0;
  return a.name.compare(b.name) < 0;
}

namespace {
// Sorts positions rather than the records, which are large to move, and
// then moves each record once into its place.
template <class T, class Key>
void sort_by_category_name(std::vector<T>& list, Key key) {
  std::vector<std::size_t> order(list.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The comparison reads the records through `list`, so none may be moved until the sort is done.
  // An order of 2, 0, 1 puts the third record first.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return comes_before_in_note_order(key(list[a]), key(list[b]));
  });
  std::vector<T> sorted;
  sorted.reserve(list.size());
  for (const std::size_t i : order) sorted.push_back(std::move(list[i]));
  list = std::move(sorted);
}
}  // namespace

void sort_notes(std::vector<Note>& notes) {
  sort_by_category_name(notes, [](const Note& n) -> const NoteMeta& { return n.meta; });
}

void sort_note_metas(std::vector<NoteMeta>& metas) {
  sort_by_category_name(metas, [](const NoteMeta& m) -> const NoteMeta& { return m; });
}

// The keys and their order must match those in `write_note_meta`, or a note alone and the same
// note in a list would differ.
Json note_meta_to_record(const NoteMeta& meta) {
  Json obj = Json::object();
  obj["path"] = meta.path;
  obj["name"] = meta.name;
  obj["category"] = meta.category;
  obj["title"] = meta.title;
  obj["tags"] = meta.tags;
  obj["created"] = meta.created;
  obj["updated"] = meta.updated;
  obj["workspace"] = meta.workspace;
  return obj;
}

std::string note_metas_to_json(const std::vector<NoteMeta>& metas, bool sorted) {
  return note_meta_list_json(
      metas.size(), [&](std::size_t i) { return NoteMetaFields(metas[i]); }, sorted);
}

std::string note_meta_to_json(const NoteMeta& meta) {
  return json_compact(note_meta_to_record(meta));
}

std::string note_meta_to_pretty_json(const NoteMeta& meta) {
  return json_pretty(note_meta_to_record(meta));
}

JsonValue note_meta_to_value(const NoteMeta& meta) {
  return to_value(note_meta_to_record(meta));
}

}  // namespace kestro
