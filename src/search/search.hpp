// The in-memory search index over note records, its queries with scored
// hits and highlighted HTML excerpts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"
#include "markdown/markdown.hpp"
#include "search/packed_body.hpp"
#include "search/search_query.hpp"
#include "vault/vault.hpp"

namespace kestro {

// One indexed note. The record is packed (and shared with the kept listing
// where both hold the note); the body is held compressed and unpacked while
// a query looks through it; no lower-cased copy of any field is kept: the
// ASCII letters are folded while a query compares, at the same offsets.
struct SearchEntry {
  SearchEntry() = default;
  SearchEntry(PackedMeta note_in, PackedBody body_in);

  PackedMeta note;
  PackedBody body;
  // The record's path hashed, set with it: the entries of one note are
  // found without looking into every record.
  std::size_t path_hash = std::hash<std::string_view>{}({});
};

// Entries in insertion order, which breaks ties between equal hits.
using SearchIndex = std::vector<SearchEntry>;

struct SearchHit {
  NoteMeta note;
  std::uint32_t score = 0;
  std::vector<std::string> snippets;  // up to three excerpts, in needle order

  bool operator==(const SearchHit&) const = default;
};

inline constexpr std::size_t kMaxSearchHits = 100;

SearchIndex search_index_build(std::vector<Note> notes);
// search_index_build(load_all_notes(root, kept, cache)), the same entries
// in the same order, but each note stored on the thread that read it, so
// that no list of every note's text is ever held. Bodies stored as_is are
// compressed later by search_index_pack.
SearchIndex search_index_of_vault(const std::filesystem::path& root, const Vault& kept,
                                  NoteMetaCache& cache, Packing packing = Packing::compressed);
// Compresses the bodies still stored as they are among the `count` entries
// from `from` on; answers where the next such run begins (the index's size
// at the end). Queries answer the same before and after.
std::size_t search_index_pack(SearchIndex& index, std::size_t from, std::size_t count);
// Learns from a sample of the index's bodies how to pack bodies like them
// more tightly (once in the process; a few hundred milliseconds on a large
// vault, nothing on a small one). Answers and bodies stay byte for byte.
void search_index_prepare_packing(const SearchIndex& index);
void search_index_add(SearchIndex& index, Note note);
// Removes the entries of the note at `path` in `workspace`; notes of other
// workspaces with the same relative path stay.
void search_index_remove(SearchIndex& index, std::string_view workspace, std::string_view path);
// Replaces the note's entry (same workspace and path); it moves to the end.
void search_index_upsert(SearchIndex& index, Note note);
// Replaces the note's entry where it stands, the first of that workspace
// and path (any later ones go); appended when there is none.
void search_index_replace(SearchIndex& index, Note note);

// Hits by score descending, then title in byte order, then index order; at
// most 100. Never fails.
std::vector<SearchHit> search_index_query(const SearchIndex& index, std::string_view query);
std::vector<SearchHit> search_index_query(const SearchIndex& index, const SearchQuery& query);

// The hits of one query over the vault without an index: every workspace
// is read as load_all_notes reads it, the notes of those `searched` accepts
// are matched on the threads that read them, and only the best are kept.
// Same hits as search_index_query over an index of those notes.
std::vector<SearchHit> search_vault_once(
    const std::filesystem::path& root, std::string_view query,
    const std::function<bool(std::string_view workspace)>& searched);

// An excerpt as plain text: "<mark>" and "</mark>" become `open` and `close`,
// "&lt;", "&gt;" and "&amp;" their characters again.
std::string excerpt_with_marks(std::string_view excerpt, std::string_view open,
                               std::string_view close);

// An array of {note, score, snippets}: the record, two-space indented ("[]"
// when empty), and the value form.
Json search_hits_to_record(const std::vector<SearchHit>& hits);
Result<std::string> search_hits_to_pretty_json(const std::vector<SearchHit>& hits);
JsonValue search_hits_to_value(const std::vector<SearchHit>& hits);

}  // namespace kestro
