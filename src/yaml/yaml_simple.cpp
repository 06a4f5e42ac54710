// The shortcut reader of simple front matter, building the tree the full reader builds.
#include "yaml/yaml_simple.hpp"

#include <vector>

namespace kestro {
namespace {

using NodePtr = std::shared_ptr<const YamlNode>;

// libyaml refuses implicit keys of 1024 characters or more; stay well below.
constexpr std::size_t kMaxKeyLength = 128;

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_key_char(char c) {
  return is_ascii_alnum(c) || c == '_' || c == '-';
}

// Characters that mean nothing to YAML inside a plain text in block context.
bool is_quiet_char(char c) {
  switch (c) {
    case ' ':
    case '_':
    case '.':
    case '-':
    case '/':
    case '(':
    case ')':
    case '\'':
    case '!':
    case '?':
    case '+':
      return true;
    default:
      return is_ascii_alnum(c);
  }
}

// A one-line plain text that reads as itself: it starts with a letter or a
// digit, ends without a space and holds only quiet characters.
bool is_simple_text(std::string_view text) {
  if (text.empty() || !is_ascii_alnum(text.front()) || text.back() == ' ') return false;
  for (char c : text)
    if (!is_quiet_char(c)) return false;
  return true;
}

bool is_simple_key(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyLength || !is_ascii_alnum(key.front())) return false;
  for (char c : key)
    if (!is_key_char(c)) return false;
  return true;
}

// The node the full reader builds for an untagged plain scalar.
NodePtr plain_scalar(std::string_view text) {
  return std::make_shared<const YamlNode>(yaml_scalar_node(std::string(text), {}, true));
}

// The lines of the text, each without its "\n"; none when the last line is
// not ended.
std::optional<std::vector<std::string_view>> split_lines(std::string_view text) {
  if (text.empty() || text.back() != '\n') return std::nullopt;
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// "- text" after `indent` spaces: the item's text.
std::optional<std::string_view> list_item(std::string_view line, std::size_t indent) {
  if (line.size() < indent + 2) return std::nullopt;
  for (std::size_t i = 0; i < indent; ++i)
    if (line[i] != ' ') return std::nullopt;
  if (line[indent] != '-' || line[indent + 1] != ' ') return std::nullopt;
  const std::string_view text = line.substr(indent + 2);
  if (!is_simple_text(text)) return std::nullopt;
  return text;
}

std::string_view trim_spaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A one-line flow list "[a, b]" of simple texts (spaces around the items
// and inside the brackets allowed): its items, none for "[]"; nothing for
// anything else, an empty item or a comma at the end included.
std::optional<std::vector<std::string_view>> flow_list_items(std::string_view value) {
  if (value.size() < 2 || value.front() != '[' || value.back() != ']') return std::nullopt;
  const std::string_view inner = trim_spaces(value.substr(1, value.size() - 2));
  std::vector<std::string_view> items;
  if (inner.empty()) return items;
  for (std::size_t pos = 0;;) {
    const std::size_t comma = inner.find(',', pos);
    const std::string_view item = trim_spaces(inner.substr(pos, comma - pos));
    if (!is_simple_text(item)) return std::nullopt;
    items.push_back(item);
    if (comma == std::string_view::npos) return items;
    pos = comma + 1;
  }
}

std::size_t leading_spaces(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

}  // namespace

std::optional<NodePtr> read_simple_yaml_mapping(std::string_view text,
                                                const YamlReadLimits& limits) {
  const auto lines = split_lines(text);
  if (!lines) return std::nullopt;
  YamlNode mapping;
  mapping.kind = YamlNode::Kind::Mapping;
  std::size_t nodes = 1;
  for (std::size_t i = 0; i < lines->size();) {
    const std::string_view line = (*lines)[i++];
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, colon);
    if (!is_simple_key(key)) return std::nullopt;
    mapping.children.push_back(plain_scalar(key));
    ++nodes;
    const std::string_view rest = line.substr(colon + 1);
    if (rest.size() > 1 && rest[0] == ' ' && rest[1] == '[') {
      const auto items = flow_list_items(rest.substr(1));
      if (!items) return std::nullopt;
      YamlNode list;
      list.kind = YamlNode::Kind::Sequence;
      for (const std::string_view item : *items) list.children.push_back(plain_scalar(item));
      nodes += 1 + items->size();
      mapping.children.push_back(finish_yaml_collection(std::move(list)));
      continue;
    }
    if (!rest.empty()) {
      if (rest.front() != ' ' || !is_simple_text(rest.substr(1))) return std::nullopt;
      mapping.children.push_back(plain_scalar(rest.substr(1)));
      ++nodes;
      continue;
    }
    // An empty value: a block list when the next lines are items, else null.
    const bool items_follow =
        i < lines->size() && list_item((*lines)[i], leading_spaces((*lines)[i])).has_value();
    if (!items_follow) {
      mapping.children.push_back(plain_scalar({}));
      ++nodes;
      continue;
    }
    const std::size_t indent = leading_spaces((*lines)[i]);
    YamlNode list;
    list.kind = YamlNode::Kind::Sequence;
    ++nodes;
    while (i < lines->size()) {
      const std::string_view next = (*lines)[i];
      const auto item = list_item(next, indent);
      if (!item) {
        // Only a key line at the mapping's own column may follow a list.
        if (next.empty() || next.front() == ' ' || next.front() == '-') return std::nullopt;
        break;
      }
      list.children.push_back(plain_scalar(*item));
      ++nodes;
      ++i;
    }
    mapping.children.push_back(finish_yaml_collection(std::move(list)));
  }
  if (nodes > limits.max_nodes || limits.max_depth < 2) return std::nullopt;
  return finish_yaml_collection(std::move(mapping));
}

}  // namespace kestro
