// The search query parser, and queries over a small index. Input: query,
// NUL, note title, NUL, tag, NUL, category, NUL, body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "fuzz_support.hpp"
#include "search/search.hpp"

using namespace kestro;

namespace {

// Looks at ASCII letters only: the bytes of a non-ASCII capital lie outside A to Z and pass.
bool all_lower(const std::vector<std::string>& words) {
  for (const std::string& word : words)
    for (char c : word)
      if (c >= 'A' && c <= 'Z') return false;
  return true;
}

// An empty tag part gives a note without tags rather than one with an empty tag, and an empty
// category part becomes "Uncategorized".
Note make_note(std::string_view title, std::string_view tag, std::string_view category,
               std::string_view body, std::string path) {
  Note note;
  note.meta.path = std::move(path);
  note.meta.name = "n";
  note.meta.title = std::string(title);
  if (!tag.empty()) note.meta.tags.push_back(std::string(tag));
  note.meta.category = category.empty() ? "Uncategorized" : std::string(category);
  note.meta.workspace = "Default";
  note.body = std::string(body);
  return note;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A short input still gives five parts: "a", NUL, "b" is query "a" and title "b" with the rest
  // empty. NULs after the fourth stay in the body.
  const auto parts = fuzz::split_parts(fuzz::as_text(data, size), 5);
  // Queries and notes reach the index as UTF-8 text only.
  for (std::string_view part : parts)
    if (!is_valid_utf8(part)) return 0;
  // Parsed here only to check the word lists; the index query below is given the raw text again.
  const SearchQuery query = parse_search_query(parts[0]);
  for (const auto* list : {&query.terms, &query.phrases, &query.exclusions, &query.tag_filters,
                           &query.category_filters, &query.title_filters})
    fuzz::check(all_lower(*list), "query words lower-cased");

  std::vector<Note> notes;
  notes.push_back(make_note(parts[1], parts[2], parts[3], parts[4], "a.md"));
  // The second note swaps title with body and tag with category, so the same input words are tried
  // in the other fields too.
  notes.push_back(make_note(parts[4], parts[3], parts[2], parts[1], "b.md"));
  const SearchIndex index = search_index_build(std::move(notes));
  const std::vector<SearchHit> hits = search_index_query(index, parts[0]);
  fuzz::check(hits.size() <= 2, "at most one hit per note");
  for (const SearchHit& hit : hits) {
    fuzz::check(hit.snippets.size() <= 3, "at most three excerpts");
    for (const std::string& snippet : hit.snippets) {
      fuzz::check(is_valid_utf8(snippet), "excerpts are UTF-8");
      std::string text = snippet;
      // The marks are the only markup an excerpt may hold. Once they are erased, a '<' that is
      // left must have come from the note unescaped. Each erase shortens the text, so the search
      // from the start ends.
      for (std::string_view mark : {"<mark>", "</mark>"})
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
          text.erase(at, mark.size());
      fuzz::check(text.find('<') == std::string::npos, "excerpts escape the note's text");
    }
  }
  (void)json_compact(search_hits_to_record(hits));
  return 0;
}
