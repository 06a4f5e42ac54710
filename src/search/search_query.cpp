/*
 * Splits a query into the lists of a SearchQuery in one pass from left to right, taking at each
 * step a space, a quoted phrase or a token that runs to the next space.
 */
#include "search/search_query.hpp"

#include "base/text.hpp"

namespace kestro {
namespace {

// Moves next past the character at pos whether or not it is a space, so callers step by whole
// characters.
bool space_at(std::string_view text, std::size_t pos, std::size_t& next) {
  next = pos;
  return is_unicode_space(decode_utf8(text, next));
}

// The minus is tested first, so -tag:x excludes the text tag:x; a bare tag: adds nothing.
void classify_token(SearchQuery& query, std::string token) {
  const auto take_rest = [&](std::vector<std::string>& list, std::size_t prefix) {
    if (token.size() > prefix) list.push_back(token.substr(prefix));
  };
  if (starts_with(token, "-")) {
    take_rest(query.exclusions, 1);
  } else if (starts_with(token, "tag:")) {
    take_rest(query.tag_filters, 4);
  } else if (starts_with(token, "category:")) {
    take_rest(query.category_filters, 9);
  } else if (starts_with(token, "title:")) {
    take_rest(query.title_filters, 6);
  } else {
    query.terms.push_back(std::move(token));
  }
}

}  // namespace

SearchQuery parse_search_query(std::string_view raw) {
  // A query with broken UTF-8 could otherwise yield needles that begin in
  // the middle of a character.
  std::string valid;
  if (!is_valid_utf8(raw)) {
    valid = lossy_utf8(raw);
    raw = valid;
  }
  const std::string_view text = trim_unicode_space(raw);
  SearchQuery query;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    if (space_at(text, pos, next)) {
      pos = next;
      continue;
    }
    // A quote opens a phrase only where a token would start: a"b c" gives the terms a"b and c".
    if (text[pos] == '"') {
      const std::size_t close = text.find('"', pos + 1);
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      if (end > pos + 1)
        query.phrases.push_back(ascii_lowercase(text.substr(pos + 1, end - pos - 1)));
      pos = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && !space_at(text, end, next)) end = next;
    // Lower-cased before the prefixes are compared, so TAG:Work becomes the tag filter work.
    classify_token(query, ascii_lowercase(text.substr(pos, end - pos)));
    pos = end;
  }
  return query;
}

}  // namespace kestro
