// The front-matter writer: what it writes for a front matter that was read
// reads back to the same values and the same body.
#include <cstddef>
#include <cstdint>

#include "base/text.hpp"
#include "fuzz_support.hpp"
#include "markdown/frontmatter.hpp"

using namespace kestro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  // Notes are UTF-8; the writer replaces invalid bytes on purpose.
  if (!is_valid_utf8(text)) return 0;
  const FrontmatterSplit first = split_front_matter(text);
  if (!first.hasFrontmatter || !first.readable) return 0;

  const std::string written = serialize_front_matter(first.frontmatter, first.body);
  const FrontmatterSplit second = split_front_matter(written);
  fuzz::check(second.hasFrontmatter, "written front matter is found");
  fuzz::check(second.readable, "written front matter is readable");
  fuzz::check(second.frontmatter == first.frontmatter, "values read back unchanged");
  fuzz::check(second.body == first.body, "body read back unchanged");
  // Writing again changes nothing.
  fuzz::check(serialize_front_matter(second.frontmatter, second.body) == written,
              "second write is the same text");
  return 0;
}
