// The records every front end shows: a note's metadata, a note, and what a
// write answers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "markdown/markdown.hpp"
#include "vault/vault_paths.hpp"

namespace kestro {

struct NoteMeta {
  std::string path;
  std::string name;
  std::string category;
  std::string title;
  std::vector<std::string> tags;
  std::string created;
  std::string updated;
  std::string workspace;

  bool operator==(const NoteMeta&) const = default;
};

struct Note {
  NoteMeta meta;
  std::string body;

  bool operator==(const Note&) const = default;
};

struct NoteWriteResult {
  Note note;
  std::vector<std::string> relinked;
};

inline constexpr const char* kUncategorized = "Uncategorized";

NoteMeta build_note_meta(const Vault& vault, const std::filesystem::path& file,
                         const Frontmatter& frontmatter);
// The file's modification date as a local "%Y-%m-%d", or "".
std::string file_modified_date(const std::filesystem::path& file);
// The name of a note file: its last component without its last extension.
std::string note_name_of(const std::filesystem::path& file);
// The category of a note path: its folder part, or "Uncategorized".
std::string note_category_of(std::string_view note_path);

// Whether `a` comes before `b` in note order: by category, then name, both
// in byte order.
bool comes_before_in_note_order(const NoteMeta& a, const NoteMeta& b);

// Stable sorts by category, then name, both in byte order.
void sort_notes(std::vector<Note>& notes);
void sort_note_metas(std::vector<NoteMeta>& metas);

Json note_meta_to_record(const NoteMeta& meta);  // keys in field order
// A list of records as compact JSON, written straight from the records: the
// text json_compact gives for the array of their records, or with `sorted`
// the one json_compact_sorted gives (every object's keys in byte order).
std::string note_metas_to_json(const std::vector<NoteMeta>& metas, bool sorted = false);
std::string note_meta_to_json(const NoteMeta& meta);
std::string note_meta_to_pretty_json(const NoteMeta& meta);
JsonValue note_meta_to_value(const NoteMeta& meta);
inline NoteMeta clone_note_meta(const NoteMeta& meta) {
  return meta;
}

}  // namespace kestro
