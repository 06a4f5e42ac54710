// The note file: an optional YAML front matter between two "---" lines,
// then the markdown body.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"
#include "yaml/yaml.hpp"

namespace kestro {

struct Frontmatter {
  std::optional<std::string> title;
  std::vector<std::string> tags;
  std::optional<std::string> created;
  std::optional<std::string> updated;
  std::map<std::string, YamlValue> extra;  // every other key, in byte order

  friend bool operator==(const Frontmatter&, const Frontmatter&) = default;
};

struct FrontmatterSplit {
  Frontmatter frontmatter;
  std::string body;
  bool hasFrontmatter = false;
  // False when the block between the lines could not be read; its text is
  // then text[0, header_length) and must be kept by writers.
  bool readable = true;
  // Bytes from the start of the text to the end of the closing line
  // (including its line break); 0 without a front matter.
  std::size_t header_length = 0;
};

FrontmatterSplit split_front_matter(std::string_view text);
// Reads the YAML between the two lines; the error says why it cannot be read.
Result<Frontmatter> read_frontmatter_block(std::string_view yaml);
std::string serialize_front_matter(const Frontmatter& frontmatter, std::string_view body);
std::string ensure_front_matter(std::string_view text, std::string_view name);
std::string today_string();

// The compact form's object, keys in field order (title, tags, created,
// updated, then the extra keys). Fails when a nested key has no JSON form.
Result<Json> frontmatter_to_json(const Frontmatter& frontmatter);
// Writes "frontmatter": {...} into an object being built.
Status write_frontmatter_entry(Json& object, const Frontmatter& frontmatter);
// The value form: keys in byte order.
Result<JsonValue> frontmatter_to_value(const Frontmatter& frontmatter);

}  // namespace kestro
