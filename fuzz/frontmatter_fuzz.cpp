// The front-matter split and the YAML reading behind it.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "markdown/frontmatter.hpp"
#include "yaml/yaml_read.hpp"

using namespace kestro;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const FrontmatterSplit split = split_front_matter(text);
  fuzz::check(split.header_length <= text.size(), "header inside the text");
  fuzz::check(split.body.size() <= text.size() - split.header_length, "body after the header");
  fuzz::check(text.ends_with(split.body), "body is the end of the text");
  if (!split.hasFrontmatter) fuzz::check(split.body == text, "no front matter keeps the text");

  // The block reader on the whole input as well, and the generic node reader.
  (void)read_frontmatter_block(text);
  if (auto root = read_yaml_document(text); root && *root) (void)yaml_node_to_value(***root);
  return 0;
}
