// The shortcut reader of simple front matter against libyaml: whenever the
// shortcut answers, libyaml reads the same text to the same tree.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "yaml/yaml_read.hpp"
#include "yaml/yaml_simple.hpp"

using namespace kestro;

namespace {

bool same_tree(const YamlNode& a, const YamlNode& b) {
  if (a.kind != b.kind || a.text != b.text || a.tag != b.tag || a.plain != b.plain ||
      a.children.size() != b.children.size())
    return false;
  for (std::size_t i = 0; i < a.children.size(); ++i)
    if (!same_tree(*a.children[i], *b.children[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const auto simple = read_simple_yaml_mapping(text, YamlReadLimits{});
  if (!simple) return 0;
  const auto full = parse_yaml_document(text);
  fuzz::check(full.ok(), "libyaml reads what the shortcut reads");
  fuzz::check(full->has_value(), "libyaml finds the document too");
  fuzz::check(same_tree(***full, **simple), "both give the same tree");
  return 0;
}
