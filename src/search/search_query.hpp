// The search query language: free terms, "quoted phrases", -exclusions and
// the filters tag:, category: and title:.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestro {

// A parsed query; every list is in query order, ASCII letters lower-cased,
// duplicates kept.
struct SearchQuery {
  std::vector<std::string> terms;
  std::vector<std::string> phrases;
  std::vector<std::string> exclusions;
  std::vector<std::string> tag_filters;
  std::vector<std::string> category_filters;
  std::vector<std::string> title_filters;

  bool operator==(const SearchQuery&) const = default;
};

// Never fails. White space is Unicode's White_Space set; an unclosed quote
// takes the rest of the query as one phrase.
SearchQuery parse_search_query(std::string_view query);

}  // namespace kestro
