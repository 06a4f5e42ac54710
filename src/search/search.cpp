#include "search/search.hpp"

#include <algorithm>
#include <optional>

#include "base/byte_find.hpp"
#include "base/html_escape.hpp"
#include "base/parallel_for.hpp"
#include "base/text.hpp"
#include "markdown/markdown.hpp"

namespace kestro {
namespace {

constexpr std::size_t kExcerptContext = 70;
constexpr std::size_t kMaxSnippets = 3;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

bool is_continuation_byte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// An index entry while one query looks at it: its fields are compared with
// their ASCII letters folded, and the body is unpacked, into the scoring
// thread's buffer, only once the query needs it.
struct IndexedNote {
  const SearchEntry& entry;
  std::string& buffer;
  std::optional<std::string_view> unpacked;

  std::string_view body() {
    if (!unpacked) unpacked = entry.body.unpack(buffer);
    return *unpacked;
  }
};

bool body_contains(IndexedNote& note, std::string_view needle) {
  return contains_folded(note.body(), needle);
}
std::uint32_t body_count(IndexedNote& note, std::string_view needle) {
  return count_folded(note.body(), needle);
}
bool title_contains(IndexedNote& note, std::string_view needle) {
  return contains_folded(note.entry.note.title(), needle);
}
std::uint32_t title_count(IndexedNote& note, std::string_view needle) {
  return count_folded(note.entry.note.title(), needle);
}
bool category_contains(IndexedNote& note, std::string_view needle) {
  return contains_folded(note.entry.note.category(), needle);
}
std::uint32_t category_count(IndexedNote& note, std::string_view needle) {
  return count_folded(note.entry.note.category(), needle);
}
bool any_tag_contains(IndexedNote& note, std::string_view needle) {
  const PackedMeta& meta = note.entry.note;
  for (std::size_t i = 0, count = meta.tag_count(); i < count; ++i)
    if (contains_folded(meta.tag(i), needle)) return true;
  return false;
}
std::uint32_t tags_count(IndexedNote& note, std::string_view needle) {
  const PackedMeta& meta = note.entry.note;
  std::uint32_t found = 0;
  for (std::size_t i = 0, count = meta.tag_count(); i < count; ++i)
    found += count_folded(meta.tag(i), needle);
  return found;
}

// The one-shot search lowers each note it reads once, into buffers of its
// thread, and compares bytes.
struct LoweredFields;
bool body_contains(LoweredFields& fields, std::string_view needle);
std::uint32_t body_count(LoweredFields& fields, std::string_view needle);
bool title_contains(LoweredFields& fields, std::string_view needle);
std::uint32_t title_count(LoweredFields& fields, std::string_view needle);
bool category_contains(LoweredFields& fields, std::string_view needle);
std::uint32_t category_count(LoweredFields& fields, std::string_view needle);
bool any_tag_contains(LoweredFields& fields, std::string_view needle);
std::uint32_t tags_count(LoweredFields& fields, std::string_view needle);

template <class Entry>
bool is_excluded(Entry& entry, const SearchQuery& query) {
  return std::any_of(query.exclusions.begin(), query.exclusions.end(), [&](const std::string& x) {
    return body_contains(entry, x) || title_contains(entry, x) || any_tag_contains(entry, x);
  });
}

template <class Entry>
bool passes_filters(Entry& entry, const SearchQuery& query) {
  for (const auto& f : query.tag_filters)
    if (!any_tag_contains(entry, f)) return false;
  for (const auto& f : query.category_filters)
    if (!category_contains(entry, f)) return false;
  for (const auto& f : query.title_filters)
    if (!title_contains(entry, f)) return false;
  return true;
}

// The needles in scoring order: terms, then phrases.
std::vector<std::string_view> needles_of(const SearchQuery& query) {
  std::vector<std::string_view> needles;
  needles.reserve(query.terms.size() + query.phrases.size());
  for (const auto& t : query.terms) needles.emplace_back(t);
  for (const auto& p : query.phrases) needles.emplace_back(p);
  return needles;
}

// 10·t + 6·g + 4·c + b over all needles, modulo 2^32; false when some needle
// occurs nowhere in the entry.
template <class Entry>
bool score_entry(Entry& entry, const std::vector<std::string_view>& needles, std::uint32_t& score) {
  score = 0;
  for (const auto needle : needles) {
    const std::uint32_t t = title_count(entry, needle);
    const std::uint32_t g = tags_count(entry, needle);
    const std::uint32_t c = category_count(entry, needle);
    const std::uint32_t b = body_count(entry, needle);
    if (t == 0 && g == 0 && c == 0 && b == 0) return false;
    score += 10u * t + 6u * g + 4u * c + b;
  }
  if (score == 0) score = 1;
  return true;
}

// Runs of Unicode white space become one space; both ends are trimmed.
std::string collapse_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t begin = pos;
    if (is_unicode_space(decode_utf8(text, pos))) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    out.append(text.substr(begin, pos - begin));
  }
  return out;
}

// The excerpt around the first occurrence `p` of `needle` in the body: up to
// 70 bytes each side, edges moved outward to character boundaries, every
// occurrence in the window marked.
std::string build_excerpt(std::string_view body, std::string_view needle, std::size_t p) {
  const std::size_t n = body.size();
  std::size_t start = p > kExcerptContext ? p - kExcerptContext : 0;
  while (start > 0 && is_continuation_byte(body[start])) --start;
  std::size_t end = std::min(p + needle.size() + kExcerptContext, n);
  while (end < n && is_continuation_byte(body[end])) ++end;
  const std::string_view window = body.substr(start, end - start);

  std::string s;
  if (start > 0) s += kEllipsis;
  std::size_t last = 0;
  for (std::size_t m = find_folded(window, needle, last); m != kNotFound;
       m = find_folded(window, needle, last)) {
    append_html_escaped(s, markdown_to_plain_text(window.substr(last, m - last)));
    s += "<mark>";
    append_html_escaped(s, window.substr(m, needle.size()));
    s += "</mark>";
    last = m + needle.size();
  }
  append_html_escaped(s, markdown_to_plain_text(window.substr(last)));
  if (end < n) s += kEllipsis;
  return collapse_whitespace(s);
}

std::vector<std::string> build_snippets(std::string_view body,
                                        const std::vector<std::string_view>& needles) {
  std::vector<std::string> snippets;
  for (const auto needle : needles) {
    if (snippets.size() == kMaxSnippets) break;
    if (needle.empty()) continue;
    const std::size_t p = find_folded(body, needle);
    if (p != kNotFound) snippets.push_back(build_excerpt(body, needle, p));
  }
  return snippets;
}

struct Candidate {
  std::size_t index;
  std::uint32_t score;
};

// One scoring thread's candidates, on a cache line of its own so that the
// threads do not slow each other down by writing next to each other.
struct alignas(64) WorkerCandidates {
  std::vector<Candidate> list;
};
// The buffer a scoring thread unpacks bodies into, likewise.
struct alignas(64) WorkerBuffer {
  std::string text;
};

// Scoring one entry is a few scans of its text; below this many entries a
// further thread costs more to start than it saves.
constexpr std::size_t kEntriesPerScoringThread = 256;

Json hit_record(const SearchHit& hit) {
  Json obj = Json::object();
  obj["note"] = note_meta_to_record(hit.note);
  obj["score"] = hit.score;
  obj["snippets"] = hit.snippets;
  return obj;
}

Json hits_record(const std::vector<SearchHit>& hits) {
  Json array = Json::array();
  for (const auto& hit : hits) array.push_back(hit_record(hit));
  return array;
}

constexpr std::size_t kEntriesPerThread = 256;

// The lower-cased fields of one note being read, reused from note to note
// on each reading thread.
struct LoweredFields {
  std::string body_lower;
  std::string title_lower;
  std::vector<std::string> tags_lower;
  std::string category_lower;
};

bool body_contains(LoweredFields& fields, std::string_view needle) {
  return contains_bytes(fields.body_lower, needle);
}
std::uint32_t body_count(LoweredFields& fields, std::string_view needle) {
  return count_bytes(fields.body_lower, needle);
}
bool title_contains(LoweredFields& fields, std::string_view needle) {
  return contains_bytes(fields.title_lower, needle);
}
std::uint32_t title_count(LoweredFields& fields, std::string_view needle) {
  return count_bytes(fields.title_lower, needle);
}
bool category_contains(LoweredFields& fields, std::string_view needle) {
  return contains_bytes(fields.category_lower, needle);
}
std::uint32_t category_count(LoweredFields& fields, std::string_view needle) {
  return count_bytes(fields.category_lower, needle);
}
bool any_tag_contains(LoweredFields& fields, std::string_view needle) {
  return std::any_of(fields.tags_lower.begin(), fields.tags_lower.end(),
                     [&](const std::string& tag) { return contains_bytes(tag, needle); });
}
std::uint32_t tags_count(LoweredFields& fields, std::string_view needle) {
  std::uint32_t count = 0;
  for (const auto& tag : fields.tags_lower) count += count_bytes(tag, needle);
  return count;
}

void lower_fields_of(const Note& note, LoweredFields& fields) {
  ascii_lowercase_into(fields.body_lower, note.body);
  ascii_lowercase_into(fields.title_lower, note.meta.title);
  ascii_lowercase_into(fields.category_lower, note.meta.category);
  fields.tags_lower.resize(note.meta.tags.size());
  for (std::size_t i = 0; i < note.meta.tags.size(); ++i)
    ascii_lowercase_into(fields.tags_lower[i], note.meta.tags[i]);
}

// A match of the one-shot search, with its place in the index order that a
// full index would give it: workspace, then category and name, then walk.
struct OnceMatch {
  std::uint32_t score;
  std::size_t workspace_index;
  std::size_t walk_index;
  Note note;
};

bool index_order_less(const OnceMatch& a, const OnceMatch& b) {
  if (a.workspace_index != b.workspace_index) return a.workspace_index < b.workspace_index;
  if (const int c = a.note.meta.category.compare(b.note.meta.category); c != 0) return c < 0;
  if (const int c = a.note.meta.name.compare(b.note.meta.name); c != 0) return c < 0;
  return a.walk_index < b.walk_index;
}

// The final order of hits: score, then title, then index order.
bool hit_order_less(const OnceMatch& a, const OnceMatch& b) {
  if (a.score != b.score) return a.score > b.score;
  if (byte_less(a.note.meta.title, b.note.meta.title)) return true;
  if (byte_less(b.note.meta.title, a.note.meta.title)) return false;
  return index_order_less(a, b);
}

// Keeps the best kMaxSearchHits of one thread by `before`; trimmed only now
// and then, so that most matches cost no ordering at all.
template <class Match, class Before>
void keep_best(std::vector<Match>& kept, Match match, const Before& before) {
  kept.push_back(std::move(match));
  if (kept.size() < 2 * kMaxSearchHits) return;
  std::nth_element(kept.begin(), kept.begin() + kMaxSearchHits - 1, kept.end(), before);
  kept.resize(kMaxSearchHits);
}

SearchEntry search_entry_of(const Note& note, Packing packing = Packing::compressed) {
  return SearchEntry{PackedMeta(note.meta), PackedBody(note.body, packing)};
}

}  // namespace

SearchEntry::SearchEntry(PackedMeta note_in, PackedBody body_in)
    : note(std::move(note_in)),
      body(std::move(body_in)),
      path_hash(std::hash<std::string_view>{}(note.path())) {}

SearchIndex search_index_build(std::vector<Note> notes) {
  // Packing the bodies is the cost; it is done on a few threads, each entry
  // in its own place, so the index keeps the notes' order.
  SearchIndex index(notes.size());
  parallel_for(notes.size(), kEntriesPerThread,
               [&](std::size_t i) { index[i] = search_entry_of(std::move(notes[i])); });
  return index;
}

SearchIndex search_index_of_vault(const std::filesystem::path& root, const Vault& kept,
                                  NoteMetaCache& cache, Packing packing) {
  struct Placed {
    std::size_t walk_index;
    SearchEntry entry;
    std::string_view category, name;  // the entry's, for the sort
  };
  SearchIndex index;
  std::vector<std::vector<Placed>> read(kMaxParallelWorkers);
  // A workspace's entries in note order: by category, then name, then walk.
  // The entries are large to move, so their places are sorted, and each
  // entry is moved once, into the index.
  const auto take_workspace = [&] {
    std::vector<Placed*> placed;
    for (auto& list : read)
      for (auto& p : list) placed.push_back(&p);
    std::sort(placed.begin(), placed.end(), [](const Placed* a, const Placed* b) {
      if (const int c = a->category.compare(b->category); c != 0) return c < 0;
      if (const int c = a->name.compare(b->name); c != 0) return c < 0;
      return a->walk_index < b->walk_index;
    });
    for (Placed* p : placed) index.push_back(std::move(p->entry));
    for (auto& list : read) list.clear();
  };
  visit_all_notes(
      root, kept, cache,
      [&](std::size_t workspace_index, const std::string&) {
        if (workspace_index > 0) take_workspace();
      },
      [&](std::size_t worker, std::size_t walk_index, PackedMeta meta, std::string body) {
        const std::string_view category = meta.category(), name = meta.name();
        read[worker].push_back(
            {walk_index, SearchEntry{std::move(meta), PackedBody(body, packing)}, category, name});
      });
  take_workspace();
  return index;
}

void search_index_prepare_packing(const SearchIndex& index) {
  // Some thousand bodies spread over the vault, a few megabytes in all.
  constexpr std::size_t kSamples = 1000;
  constexpr std::size_t kSampleBytes = 8 << 20;
  if (index.size() < 100) return;
  std::vector<std::string> texts;
  std::vector<std::string_view> samples;
  std::size_t bytes = 0;
  const std::size_t step = std::max<std::size_t>(1, index.size() / kSamples);
  for (std::size_t i = 0; i < index.size() && bytes < kSampleBytes; i += step) {
    texts.push_back(index[i].body.text());
    bytes += texts.back().size();
  }
  for (const auto& text : texts) samples.emplace_back(text);
  make_body_dictionary(samples);
}

std::size_t search_index_pack(SearchIndex& index, std::size_t from, std::size_t count) {
  const std::size_t end = std::min(index.size(), std::max(from, from + count));
  if (from >= end) return index.size();
  parallel_for(end - from, kEntriesPerThread, [&](std::size_t i) {
    PackedBody& body = index[from + i].body;
    if (body.waits_for_packing()) body = body.repacked();
  });
  return end;
}

void search_index_add(SearchIndex& index, Note note) {
  index.push_back(search_entry_of(note));
}

namespace {

// Whether an entry is the note's at `path` in `workspace`; most entries
// are told apart by their path's hash alone.
class NoteAt {
 public:
  NoteAt(std::string_view workspace, std::string_view path)
      : workspace_(workspace), path_(path), hash_(std::hash<std::string_view>{}(path)) {}
  bool operator()(const SearchEntry& entry) const {
    return entry.path_hash == hash_ && entry.note.path() == path_ &&
           entry.note.workspace() == workspace_;
  }

 private:
  std::string_view workspace_, path_;
  std::size_t hash_;
};

}  // namespace

void search_index_remove(SearchIndex& index, std::string_view workspace, std::string_view path) {
  std::erase_if(index, NoteAt(workspace, path));
}

void search_index_upsert(SearchIndex& index, Note note) {
  search_index_remove(index, note.meta.workspace, note.meta.path);
  search_index_add(index, std::move(note));
}

void search_index_replace(SearchIndex& index, Note note) {
  const NoteAt same(note.meta.workspace, note.meta.path);
  const auto first = std::find_if(index.begin(), index.end(), same);
  if (first == index.end()) {
    search_index_add(index, std::move(note));
    return;
  }
  const std::size_t at = static_cast<std::size_t>(first - index.begin());
  index.erase(std::remove_if(first + 1, index.end(), same), index.end());
  index[at] = search_entry_of(note);
}

std::vector<SearchHit> search_index_query(const SearchIndex& index, std::string_view query) {
  return search_index_query(index, parse_search_query(query));
}

std::vector<SearchHit> search_index_query(const SearchIndex& index, const SearchQuery& query) {
  if (query.terms.empty() && query.phrases.empty() && query.tag_filters.empty() &&
      query.category_filters.empty() && query.title_filters.empty())
    return {};
  const auto needles = needles_of(query);

  // Score, then title, then index order: a total order, so the hits do not
  // depend on which thread scored which entry.
  const auto hit_before = [&](const Candidate& a, const Candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    const std::string_view a_title = index[a.index].note.title();
    const std::string_view b_title = index[b.index].note.title();
    if (byte_less(a_title, b_title)) return true;
    if (byte_less(b_title, a_title)) return false;
    return a.index < b.index;
  };
  std::vector<WorkerCandidates> kept(kMaxParallelWorkers);
  std::vector<WorkerBuffer> buffers(kMaxParallelWorkers);
  parallel_for_workers(index.size(), kEntriesPerScoringThread,
                       [&](std::size_t worker, std::size_t i) {
                         IndexedNote entry{index[i], buffers[worker].text, std::nullopt};
                         if (!passes_filters(entry, query) || is_excluded(entry, query)) return;
                         std::uint32_t score = 0;
                         if (score_entry(entry, needles, score))
                           keep_best(kept[worker].list, Candidate{i, score}, hit_before);
                       });

  std::vector<Candidate> candidates;
  for (const auto& worker : kept)
    candidates.insert(candidates.end(), worker.list.begin(), worker.list.end());
  const std::size_t count = std::min(candidates.size(), kMaxSearchHits);
  std::partial_sort(candidates.begin(), candidates.begin() + count, candidates.end(), hit_before);
  candidates.resize(count);

  // Excerpts depend on nothing the order uses, so only the hits kept get them.
  std::vector<SearchHit> hits;
  hits.reserve(candidates.size());
  std::string buffer;
  for (const auto& c : candidates) {
    const SearchEntry& entry = index[c.index];
    hits.push_back(
        {entry.note.unpacked(), c.score, build_snippets(entry.body.unpack(buffer), needles)});
  }
  return hits;
}

std::vector<SearchHit> search_vault_once(
    const std::filesystem::path& root, std::string_view query_text,
    const std::function<bool(std::string_view workspace)>& searched) {
  const SearchQuery query = parse_search_query(query_text);
  const bool empty = query.terms.empty() && query.phrases.empty() && query.tag_filters.empty() &&
                     query.category_filters.empty() && query.title_filters.empty();
  const auto needles = needles_of(query);
  std::vector<std::vector<OnceMatch>> kept(kMaxParallelWorkers);
  std::vector<LoweredFields> scratch(kMaxParallelWorkers);
  std::size_t workspace_index = 0;
  bool workspace_searched = false;
  // Every workspace is read even when nothing can match, so that the
  // warnings about unreadable notes stay those of a full listing.
  visit_all_notes(
      root,
      [&](std::size_t index, const std::string& name) {
        workspace_index = index;
        workspace_searched = !empty && searched(name);
      },
      [&](std::size_t worker, std::size_t walk_index, Note note) {
        if (!workspace_searched) return;
        LoweredFields& fields = scratch[worker];
        lower_fields_of(note, fields);
        if (is_excluded(fields, query) || !passes_filters(fields, query)) return;
        std::uint32_t score = 0;
        if (!score_entry(fields, needles, score)) return;
        keep_best(kept[worker], OnceMatch{score, workspace_index, walk_index, std::move(note)},
                  hit_order_less);
      });

  std::vector<OnceMatch> matches;
  for (auto& list : kept)
    for (auto& match : list) matches.push_back(std::move(match));
  std::sort(matches.begin(), matches.end(), hit_order_less);
  if (matches.size() > kMaxSearchHits) matches.resize(kMaxSearchHits);
  std::vector<SearchHit> hits;
  hits.reserve(matches.size());
  for (auto& match : matches) {
    hits.push_back(
        {std::move(match.note.meta), match.score, build_snippets(match.note.body, needles)});
  }
  return hits;
}

std::string excerpt_with_marks(std::string_view excerpt, std::string_view open,
                               std::string_view close) {
  std::string text = replace_all(excerpt, "<mark>", open);
  text = replace_all(text, "</mark>", close);
  text = replace_all(text, "&lt;", "<");
  text = replace_all(text, "&gt;", ">");
  return replace_all(text, "&amp;", "&");
}

Result<std::string> search_hits_to_pretty_json(const std::vector<SearchHit>& hits) {
  return json_pretty(hits_record(hits));
}

Json search_hits_to_record(const std::vector<SearchHit>& hits) {
  return hits_record(hits);
}

JsonValue search_hits_to_value(const std::vector<SearchHit>& hits) {
  return to_value(hits_record(hits));
}

}  // namespace kestro
