// Placeholder until the YAML reader lands: no front matter is ever read.
#include "frontmatter.hpp"

#include "text.hpp"

namespace kestro {

// Every field counts, whatever the kind, so an Int 1 never equals a Float 1.0. Items and entries
// compare recursively and in order. The last test lets two NaNs match, as only a NaN differs from
// itself; a plain == would make such a value unequal to its own copy.
bool operator==(const YamlValue& a, const YamlValue& b) {
  return a.kind == b.kind && a.boolean == b.boolean && a.integer == b.integer &&
         a.text == b.text && a.items == b.items && a.entries == b.entries &&
         (a.real == b.real || (a.real != a.real && b.real != b.real));
}

FrontmatterSplit split_front_matter(std::string_view text) {
  FrontmatterSplit split;
  split.body = std::string(text);
  return split;
}

std::string serialize_front_matter(const Frontmatter&, std::string_view body) {
  return "---\n{}\n---\n\n" + std::string(body);
}

std::string ensure_front_matter(std::string_view text, std::string_view) { return std::string(text); }

std::string today_string() { return format_local_time_now("%Y-%m-%d"); }

Result<Json> frontmatter_to_json(const Frontmatter&) { return Json::object(); }

// Converts before touching the object, so a failed conversion leaves it unchanged.
Status write_frontmatter_entry(Json& object, const Frontmatter& fm) {
  auto value = frontmatter_to_json(fm);
  if (!value) return make_error(value.error());
  object["frontmatter"] = std::move(*value);
  return {};
}

Result<JsonValue> frontmatter_to_value(const Frontmatter&) { return JsonValue::object(); }

}  // namespace kestro
