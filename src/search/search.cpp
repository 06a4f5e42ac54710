#include "search/search.hpp"

#include <algorithm>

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

bool any_contains(const std::vector<std::string>& fields, std::string_view needle) {
  return std::any_of(fields.begin(), fields.end(),
                     [&](const std::string& field) { return contains_bytes(field, needle); });
}

bool is_excluded(const SearchEntry& entry, const SearchQuery& query) {
  return std::any_of(query.exclusions.begin(), query.exclusions.end(), [&](const std::string& x) {
    return contains_bytes(entry.body_lower, x) || contains_bytes(entry.title_lower, x) ||
           any_contains(entry.tags_lower, x);
  });
}

bool passes_filters(const SearchEntry& entry, const SearchQuery& query) {
  for (const auto& f : query.tag_filters)
    if (!any_contains(entry.tags_lower, f)) return false;
  for (const auto& f : query.category_filters)
    if (!contains_bytes(entry.category_lower, f)) return false;
  for (const auto& f : query.title_filters)
    if (!contains_bytes(entry.title_lower, f)) return false;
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
bool score_entry(const SearchEntry& entry, const std::vector<std::string_view>& needles,
                 std::uint32_t& score) {
  score = 0;
  for (const auto needle : needles) {
    const std::uint32_t t = count_bytes(entry.title_lower, needle);
    std::uint32_t g = 0;
    for (const auto& tag : entry.tags_lower) g += count_bytes(tag, needle);
    const std::uint32_t c = count_bytes(entry.category_lower, needle);
    const std::uint32_t b = count_bytes(entry.body_lower, needle);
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
std::string build_excerpt(const SearchEntry& entry, std::string_view needle, std::size_t p) {
  const std::string_view body = entry.body;
  const std::size_t n = body.size();
  std::size_t start = p > kExcerptContext ? p - kExcerptContext : 0;
  while (start > 0 && is_continuation_byte(body[start])) --start;
  std::size_t end = std::min(p + needle.size() + kExcerptContext, n);
  while (end < n && is_continuation_byte(body[end])) ++end;
  const std::string_view window = body.substr(start, end - start);
  const std::string_view window_lower =
      std::string_view(entry.body_lower).substr(start, end - start);

  std::string s;
  if (start > 0) s += kEllipsis;
  std::size_t last = 0;
  for (std::size_t m = find_bytes(window_lower, needle, last); m != kNotFound;
       m = find_bytes(window_lower, needle, last)) {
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

std::vector<std::string> build_snippets(const SearchEntry& entry,
                                        const std::vector<std::string_view>& needles) {
  std::vector<std::string> snippets;
  for (const auto needle : needles) {
    if (snippets.size() == kMaxSnippets) break;
    if (needle.empty()) continue;
    const std::size_t p = find_bytes(entry.body_lower, needle);
    if (p != kNotFound) snippets.push_back(build_excerpt(entry, needle, p));
  }
  return snippets;
}

struct Candidate {
  std::size_t index;
  std::uint32_t score;
};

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

SearchEntry search_entry_of(Note note) {
  SearchEntry entry;
  entry.body_lower = ascii_lowercase(note.body);
  entry.title_lower = ascii_lowercase(note.meta.title);
  entry.tags_lower.reserve(note.meta.tags.size());
  for (const auto& tag : note.meta.tags) entry.tags_lower.push_back(ascii_lowercase(tag));
  entry.category_lower = ascii_lowercase(note.meta.category);
  entry.note = std::move(note.meta);
  entry.body = std::move(note.body);
  return entry;
}

}  // namespace

SearchIndex search_index_build(std::vector<Note> notes) {
  // The lower-cased copies are the cost; they are made on a few threads,
  // each entry in its own place, so the index keeps the notes' order.
  SearchIndex index(notes.size());
  parallel_for(notes.size(), kEntriesPerThread,
               [&](std::size_t i) { index[i] = search_entry_of(std::move(notes[i])); });
  return index;
}

void search_index_add(SearchIndex& index, Note note) {
  index.push_back(search_entry_of(std::move(note)));
}

void search_index_remove(SearchIndex& index, std::string_view workspace, std::string_view path) {
  std::erase_if(index, [&](const SearchEntry& entry) {
    return entry.note.path == path && entry.note.workspace == workspace;
  });
}

void search_index_upsert(SearchIndex& index, Note note) {
  search_index_remove(index, note.meta.workspace, note.meta.path);
  search_index_add(index, std::move(note));
}

std::vector<SearchHit> search_index_query(const SearchIndex& index, std::string_view query) {
  return search_index_query(index, parse_search_query(query));
}

std::vector<SearchHit> search_index_query(const SearchIndex& index, const SearchQuery& query) {
  if (query.terms.empty() && query.phrases.empty() && query.tag_filters.empty() &&
      query.category_filters.empty() && query.title_filters.empty())
    return {};
  const auto needles = needles_of(query);

  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < index.size(); ++i) {
    const SearchEntry& entry = index[i];
    if (is_excluded(entry, query) || !passes_filters(entry, query)) continue;
    std::uint32_t score = 0;
    if (score_entry(entry, needles, score)) candidates.push_back({i, score});
  }

  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](const Candidate& a, const Candidate& b) {
                     if (a.score != b.score) return a.score > b.score;
                     return byte_less(index[a.index].note.title, index[b.index].note.title);
                   });
  if (candidates.size() > kMaxSearchHits) candidates.resize(kMaxSearchHits);

  // Excerpts depend on nothing the order uses, so only the hits kept get them.
  std::vector<SearchHit> hits;
  hits.reserve(candidates.size());
  for (const auto& c : candidates) {
    const SearchEntry& entry = index[c.index];
    hits.push_back({entry.note, c.score, build_snippets(entry, needles)});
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

std::string search_hits_to_json(const std::vector<SearchHit>& hits) {
  return json_compact(hits_record(hits));
}

JsonValue search_hits_to_value(const std::vector<SearchHit>& hits) {
  return to_value(hits_record(hits));
}

}  // namespace kestro
