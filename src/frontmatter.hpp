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

#include "json.hpp"
#include "result.hpp"

namespace kestro {

// A YAML value as the reader gives it: aliases resolved, layout dropped.
struct YamlValue {
  enum class Kind { Null, Bool, Int, Float, String, Sequence, Mapping, Tagged };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;  // the string, or the tag of a tagged value
  std::vector<YamlValue> items;  // sequence items; the one tagged value
  std::vector<std::pair<YamlValue, YamlValue>> entries;  // mapping, in order

  friend bool operator==(const YamlValue& a, const YamlValue& b);
};

struct Frontmatter {
  std::optional<std::string> title;
  std::vector<std::string> tags;
  std::optional<std::string> created;
  std::optional<std::string> updated;
  std::map<std::string, YamlValue> extra;  // every other key, in byte order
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
