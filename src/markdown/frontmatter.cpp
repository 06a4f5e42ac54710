/*
 * Splits a note's text into front matter and body, turns the YAML between the marker lines into a
 * Frontmatter record, and writes such a record back as text. Splitting finds both marker lines
 * before it parses, so a YAML error still leaves a body and a header length. Reading walks the
 * mapping pair by pair and stops at the first bad entry. Writing builds a YAML mapping in a fixed
 * key order and puts it between new marker lines.
 */
#include "markdown/frontmatter.hpp"

#include <set>

#include <fmt/format.h>

#include "base/text.hpp"
#include "yaml/yaml.hpp"

namespace kestro {
namespace {

// Reading and writing both go by this list. A name added here also needs a branch in read_entry,
// where a known key other than tags, title and created lands in `updated`, and in
// frontmatter_object, which spells out the names again.
constexpr std::string_view kKnownKeys[] = {"title", "tags", "created", "updated"};

bool is_known_key(std::string_view key) {
  for (std::string_view known : kKnownKeys)
    if (key == known) return true;
  return false;
}

// Where the opening line ends, or 0 when the text has none.
std::size_t opening_line_end(std::string_view text) {
  // 0 is free to mean "none" because a match gives 4 or 5.
  if (text.size() < 4) return 0;
  if (starts_with(text, "---\n")) return 4;
  if (starts_with(text, "---\r\n")) return 5;
  return 0;
}

struct ClosingLine {
  std::size_t start = 0;
  std::size_t end = 0;  // after its line break
};

// Each slice keeps its line break, so the trim has to take that off for the comparison to match.
// White space before the dashes is not trimmed, so an indented "---" does not close the block. A
// last line without a line break can close it.
std::optional<ClosingLine> find_closing_line(std::string_view text, std::size_t from) {
  std::size_t pos = from;
  while (pos < text.size()) {
    const std::size_t newline = text.find('\n', pos);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
    if (trim_unicode_space_end(text.substr(pos, end - pos)) == "---") return ClosingLine{pos, end};
    pos = end;
  }
  return std::nullopt;
}

// Undoes the blank line that serialize_front_matter puts before the body. Spaces stay, so an
// indented first line keeps its indent.
std::string_view without_leading_breaks(std::string_view text) {
  const std::size_t first = text.find_first_not_of("\r\n");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// title, created, updated: null leaves the field unset; any other scalar
// gives its text as written.
Result<std::optional<std::string>> text_field(const YamlNode& node) {
  if (node.kind != YamlNode::Kind::Scalar) return make_error("expected a text");
  const bool forced_text = node.tag == "!" || node.tag == core_tag("str");
  // A quoted null, or one tagged as a string, stays the text "null"; only a plain one unsets the
  // field.
  if (node.plain && !forced_text && is_plain_null(node.text)) return std::optional<std::string>();
  return std::optional<std::string>(node.text);
}

Result<std::vector<std::string>> tags_field(const YamlNode& node) {
  if (node.kind == YamlNode::Kind::Scalar) {
    // "tags:" with nothing after it is an empty list, but a plain "tags: ~" has text and is
    // refused.
    if (node.plain && node.text.empty() && node.tag.empty()) return std::vector<std::string>();
    return make_error("tags must be a sequence");
  }
  if (node.kind != YamlNode::Kind::Sequence) return make_error("tags must be a sequence");
  std::vector<std::string> tags;
  tags.reserve(node.children.size());
  for (const auto& item : node.children) {
    if (item->kind != YamlNode::Kind::Scalar) return make_error("a tag must be a text");
    // Takes the text as written, with no null check: the list [1, null] gives the tags "1" and
    // "null".
    tags.push_back(item->text);
  }
  return tags;
}

Status read_entry(Frontmatter& fm, const std::string& key, const YamlNode& value) {
  if (key == "tags") {
    auto tags = tags_field(value);
    // Passed on without the key in front, since the messages of tags_field already speak of tags.
    if (!tags) return tags.failure();
    fm.tags = std::move(*tags);
    return {};
  }
  if (is_known_key(key)) {
    auto text = text_field(value);
    if (!text) return make_error(fmt::format("{}: {}", key, text.error()));
    (key == "title" ? fm.title : key == "created" ? fm.created : fm.updated) = std::move(*text);
    return {};
  }
  auto extra = yaml_node_to_value(value);
  if (!extra) return make_error(fmt::format("{}: {}", key, extra.error()));
  // Should an extra key come twice, the later value wins; a repeated known key is an error in
  // read_frontmatter_block.
  fm.extra.insert_or_assign(key, std::move(*extra));
  return {};
}

// Frontmatter has no place for the mapping's own tag, so a tag that says more than "a mapping" is
// refused, not dropped.
bool is_mapping_tag(const std::string& tag) {
  return tag.empty() || tag == "!" || tag == core_tag("map");
}

// The front matter as one YAML mapping, in the order it is written.
YamlValue frontmatter_mapping(const Frontmatter& fm) {
  std::vector<std::pair<YamlValue, YamlValue>> entries;
  auto add = [&](std::string_view key, YamlValue value) {
    entries.emplace_back(YamlValue::string(std::string(key)), std::move(value));
  };
  if (fm.title) add("title", YamlValue::string(*fm.title));
  // An absent key reads back as an empty list, so leaving it out loses nothing.
  if (!fm.tags.empty()) {
    std::vector<YamlValue> tags;
    for (const std::string& tag : fm.tags) tags.push_back(YamlValue::string(tag));
    add("tags", YamlValue::sequence(std::move(tags)));
  }
  if (fm.created) add("created", YamlValue::string(*fm.created));
  if (fm.updated) add("updated", YamlValue::string(*fm.updated));
  // A known name among the extra keys would repeat that key and make the
  // note's block unreadable; the field stands for it.
  for (const auto& [key, value] : fm.extra)
    if (!is_known_key(key)) add(key, value);
  return YamlValue::mapping(std::move(entries));
}

}  // namespace

Result<Frontmatter> read_frontmatter_block(std::string_view yaml) {
  auto root = read_yaml_document(yaml);
  if (!root) return root.failure();
  Frontmatter fm;
  if (!*root) return fm;
  // A reference into `root`, which must outlive the loop below.
  const YamlNode& doc = ***root;
  if (doc.kind == YamlNode::Kind::Scalar && doc.plain && doc.text.empty() && doc.tag.empty())
    return fm;
  if (doc.kind != YamlNode::Kind::Mapping || !is_mapping_tag(doc.tag))
    return make_error("the front matter is not a mapping");

  std::set<std::string> known_seen;
  // Keys and values alternate in `children`: with four of them, the keys are at 0 and 2.
  for (std::size_t i = 0; i + 1 < doc.children.size(); i += 2) {
    const YamlNode& key = *doc.children[i];
    if (key.kind != YamlNode::Kind::Scalar) return make_error("a key must be a text");
    // Compares the text alone, so title and "title" in quotes count as the same key.
    if (is_known_key(key.text) && !known_seen.insert(key.text).second)
      return make_error(fmt::format("duplicate key {}", key.text));
    if (Status s = read_entry(fm, key.text, *doc.children[i + 1]); !s) return s.failure();
  }
  return fm;
}

FrontmatterSplit split_front_matter(std::string_view text) {
  FrontmatterSplit split;
  const std::size_t rest = opening_line_end(text);
  const auto closing = rest == 0 ? std::nullopt : find_closing_line(text, rest);
  if (!closing) {
    split.body = std::string(text);
    return split;
  }
  split.hasFrontmatter = true;
  // Set before the YAML is read, so it holds for an unreadable block too. For "---\ntitle:
  // a\n---\nHi", rest is 4 and the closing line spans 13 to 17: the YAML is the 9 bytes from 4,
  // header_length is 17 and the body is "Hi".
  split.header_length = closing->end;
  split.body = std::string(without_leading_breaks(text.substr(closing->end)));
  auto fm = read_frontmatter_block(text.substr(rest, closing->start - rest));
  if (fm)
    split.frontmatter = std::move(*fm);
  else
    split.readable = false;
  return split;
}

std::string serialize_front_matter(const Frontmatter& frontmatter, std::string_view body) {
  auto yaml = write_yaml_document(frontmatter_mapping(frontmatter));
  // The closing dashes follow the YAML directly, so they start a line only if it ends in a line
  // break.
  return fmt::format("---\n{}---\n\n{}", yaml ? *yaml : std::string(), body);
}

std::string ensure_front_matter(std::string_view text, std::string_view name) {
  // An unreadable block counts as present, so the text comes back unchanged and gets no second
  // header.
  if (split_front_matter(text).hasFrontmatter) return std::string(text);
  // Asked for once, so both fields agree even when midnight passes in between.
  const std::string today = today_string();
  Frontmatter fm;
  fm.title = std::string(name);
  fm.created = today;
  fm.updated = today;
  return serialize_front_matter(fm, text);
}

std::string today_string() {
  return format_local_time_now("%Y-%m-%d");
}

}  // namespace kestro
