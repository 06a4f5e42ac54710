// The wikilink scanners and the rename's link rewrite. Input: candidate
// name, NUL, new title, NUL, body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "fuzz_support.hpp"
#include "markdown/wikilinks.hpp"
#include "vault/vault_relink.hpp"

using namespace kestro;

namespace {

// A span covers the target without its brackets: "[[A]] [[B]]" gives 2 to 3 and 8 to 9. The bounds
// are checked first because the substr further down relies on them.
void check_spans(std::string_view body, const std::vector<WikiLink>& links) {
  std::size_t previous_end = 0;
  for (const WikiLink& link : links) {
    fuzz::check(link.start <= link.end && link.end <= body.size(), "span inside the body");
    fuzz::check(link.start >= previous_end, "links in text order, not overlapping");
    fuzz::check(!link.target.empty(), "target not empty");
    fuzz::check(body.substr(link.start, link.end - link.start) == link.target,
                "target is exactly its span");
    previous_end = link.end;
  }
}

bool contains(const std::vector<WikiLink>& links, const WikiLink& wanted) {
  for (const WikiLink& link : links)
    if (link == wanted) return true;
  return false;
}

// The rewrite changes link targets only: between the links every byte is
// the original one, and each target is either kept or the new title.
void check_rewrite(std::string_view body, std::string_view candidate, std::string_view new_title) {
  const LinkRewrite rewrite = rewrite_link_targets(body, {std::string(candidate)}, new_title);
  // An empty body here means "unchanged", not "now empty", so a caller has to look at replaced
  // before using it.
  if (rewrite.replaced == 0) {
    fuzz::check(rewrite.body.empty(), "no rewrite gives no body");
    return;
  }
  const std::string_view out = rewrite.body;
  // in_pos walks the old body and out_pos the new one; they drift apart once a title of another
  // length goes in. With "[[A]] x [[a]]", candidate "A" and title "Long", they stand at 3 and 6
  // after the first link and at 11 and 17 after the second, where both texts end in "]]".
  std::size_t in_pos = 0;
  std::size_t out_pos = 0;
  std::size_t replaced = 0;
  for (const WikiLink& link : extract_wikilinks(body)) {
    // Cannot wrap, because check_spans has already proved that these links are in order and do not
    // overlap; it must run before this function.
    const std::size_t gap = link.start - in_pos;
    fuzz::check(out.substr(out_pos, gap) == body.substr(in_pos, gap), "bytes between links kept");
    out_pos += gap;
    // Case is ignored against the candidate but not against the new title. Renaming "a" to "A"
    // rewrites [[a]], while [[A]] is already right and must not be counted.
    const bool replace = link.target != new_title && ascii_iequals(link.target, candidate);
    const std::string_view expected = replace ? new_title : std::string_view(link.target);
    fuzz::check(out.substr(out_pos, expected.size()) == expected, "target old or new");
    out_pos += expected.size();
    in_pos = link.end;
    if (replace) ++replaced;
  }
  fuzz::check(out.substr(out_pos) == body.substr(in_pos), "bytes after the last link kept");
  fuzz::check(replaced == rewrite.replaced, "every qualifying link rewritten");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::split_parts(fuzz::as_text(data, size), 3);
  const std::string_view candidate = parts[0];
  const std::string_view new_title = parts[1];
  const std::string_view body = parts[2];

  const std::vector<WikiLink> outside_code = extract_wikilinks(body);
  const std::vector<WikiLink> all = scan_wikilinks_ignoring_code(body);
  check_spans(body, outside_code);
  check_spans(body, all);
  // Holds one way only: the scan that ignores code may also report links the extractor leaves out.
  for (const WikiLink& link : outside_code)
    fuzz::check(contains(all, link), "the cheap scan finds every link");

  // The candidate needs something besides white space, but the new title may be empty; a replaced
  // target then takes no bytes in the output.
  if (!trim_unicode_space(candidate).empty()) check_rewrite(body, candidate, new_title);
  return 0;
}
