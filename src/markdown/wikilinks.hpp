// The wikilinks of a note body: "[[target]]" or "[[target|label]]", outside
// code, each with the exact byte span of its target.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestro {

struct WikiLink {
  std::string target;     // trimmed of white space, never empty
  std::size_t start = 0;  // byte offset of the target's first byte
  std::size_t end = 0;    // byte offset just past its last byte

  bool operator==(const WikiLink&) const = default;
};

// The links of `body` in text order; links inside code blocks and inline
// code spans are left out.
std::vector<WikiLink> extract_wikilinks(std::string_view body);
// The same links, the code always found by the markdown parse, where
// extract_wikilinks reads the most common shapes of code without it.
std::vector<WikiLink> extract_wikilinks_parsed(std::string_view body);

// The same scan without the markdown parse: code is not left out, so the
// result holds every link of extract_wikilinks and maybe more. A cheap
// first look for callers that only care whether some link may qualify.
std::vector<WikiLink> scan_wikilinks_ignoring_code(std::string_view body);

}  // namespace kestro
