// Reading one YAML document into the node tree, and the tree as values.
#include "yaml/yaml_read.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>
#include <yaml.h>

#include "yaml/yaml_schema.hpp"
#include "yaml/yaml_simple.hpp"

namespace kestro {
namespace {

using NodePtr = std::shared_ptr<const YamlNode>;

// Owns libyaml's parser buffers. Copying is deleted because two destructors would free the same
// buffers.
struct Parser {
  yaml_parser_t raw{};
  Parser() { yaml_parser_initialize(&raw); }
  ~Parser() { yaml_parser_delete(&raw); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
};

// Frees the strings libyaml allocated for one event, so whatever the tree keeps must be copied out
// while the event lives.
struct Event {
  yaml_event_t raw{};
  ~Event() { yaml_event_delete(&raw); }
};

// libyaml gives null for a tag or anchor that was not written; here that becomes the empty string,
// which the rest of the code reads as "none".
std::string c_text(const yaml_char_t* text) {
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

std::string parser_error(const yaml_parser_t& parser) {
  const char* problem = parser.problem != nullptr ? parser.problem : "invalid YAML";
  return fmt::format("{} at line {} column {}", problem, parser.problem_mark.line + 1,
                     parser.problem_mark.column + 1);
}

// Builds the tree from the events, counting as it goes so that a crafted
// text is refused before it costs much.
class TreeBuilder {
 public:
  // With the default minimum of 1,048,576 bytes, a text of 3,000,000 bytes gets a budget of
  // 3,000,000 and a short one gets the minimum.
  TreeBuilder(const YamlReadLimits& limits, std::size_t text_size)
      : limits_(limits), alias_byte_budget_(std::max(limits.min_alias_bytes, text_size)) {}

  Status scalar(const yaml_event_t& event) {
    const auto& data = event.data.scalar;
    // The value is copied by its length because an escape in a quoted scalar can put a NUL byte
    // inside it.
    YamlNode node =
        yaml_scalar_node(std::string(reinterpret_cast<const char*>(data.value), data.length),
                         c_text(data.tag), data.style == YAML_PLAIN_SCALAR_STYLE);
    if (Status s = count_nodes(1); !s) return s;
    return attach(std::make_shared<const YamlNode>(std::move(node)), c_text(data.anchor));
  }

  Status start_collection(YamlNode::Kind kind, const yaml_char_t* tag, const yaml_char_t* anchor) {
    // Counts the collection about to open: at a limit of 64, the 65th nested one is refused.
    if (open_.size() + 1 > limits_.max_depth)
      return make_error(fmt::format("nesting deeper than {} levels", limits_.max_depth));
    if (Status s = count_nodes(1); !s) return s;
    Open frame;
    frame.node.kind = kind;
    frame.node.tag = c_text(tag);
    frame.anchor = c_text(anchor);
    open_.push_back(std::move(frame));
    return {};
  }

  // The frame leaves the stack before attach runs, since attach adds to whatever collection is
  // then on top. The anchor is registered only now, so an alias inside a collection cannot reach
  // that same collection and the tree has no cycles.
  Status end_collection() {
    Open frame = std::move(open_.back());
    open_.pop_back();
    return attach(finish_yaml_collection(std::move(frame.node)), frame.anchor);
  }

  // Charges an alias as if its target were written out again, though the node is only shared. Ten
  // aliases to a list of ten scalars cost 110 nodes, which stops small texts that expand
  // enormously.
  Status alias(const yaml_event_t& event) {
    const std::string name = c_text(event.data.alias.anchor);
    const auto found = anchors_.find(name);
    if (found == anchors_.end()) return make_error(fmt::format("unknown alias {}", name));
    NodePtr target = found->second;
    // The target brings its own levels along: under 62 open collections, one of height 3 would
    // reach 65 and fails at a limit of 64.
    if (open_.size() + target->height > limits_.max_depth)
      return make_error(fmt::format("nesting deeper than {} levels", limits_.max_depth));
    if (Status s = count_nodes(target->node_count); !s) return s;
    // Text is charged at each use of an alias; scalars written out directly do not count against
    // this budget.
    alias_bytes_ += target->text_bytes;
    if (alias_bytes_ > alias_byte_budget_) return make_error("aliases expand to too much text");
    return attach(std::move(target), {});
  }

  // Empty when no node was attached. The root is moved out, so call this once, after the last
  // event.
  std::optional<NodePtr> take_root() { return std::move(root_); }

 private:
  // A collection whose end has not been read yet, with its anchor held back until the node is
  // complete.
  struct Open {
    YamlNode node;
    std::string anchor;
  };

  // The total may equal the limit: with the default, 10,000 nodes pass and the next one fails.
  Status count_nodes(std::size_t n) {
    nodes_ += n;
    if (nodes_ > limits_.max_nodes)
      return make_error(fmt::format("more than {} nodes", limits_.max_nodes));
    return {};
  }

  // Puts a finished node into the innermost open collection, or makes it the root when none is
  // open. A reused anchor name replaces the earlier entry for later aliases, while nodes already
  // attached stay as they are.
  Status attach(NodePtr node, const std::string& anchor) {
    if (!anchor.empty()) anchors_[anchor] = node;
    if (open_.empty())
      root_ = std::move(node);
    else
      open_.back().node.children.push_back(std::move(node));
    return {};
  }

  // Held by reference, so the limits must outlive the builder.
  const YamlReadLimits& limits_;
  const std::size_t alias_byte_budget_;
  std::vector<Open> open_;
  std::unordered_map<std::string, NodePtr> anchors_;
  std::optional<NodePtr> root_;
  std::size_t nodes_ = 0;
  std::size_t alias_bytes_ = 0;
};

// `documents` belongs to the caller and counts across events. Stream starts and document ends fall
// to the default case, as they add nothing to the tree.
Status apply_event(TreeBuilder& builder, const yaml_event_t& event, int& documents) {
  switch (event.type) {
    case YAML_DOCUMENT_START_EVENT:
      if (++documents > 1) return make_error("more than one document");
      return {};
    case YAML_SCALAR_EVENT:
      return builder.scalar(event);
    case YAML_SEQUENCE_START_EVENT:
      return builder.start_collection(YamlNode::Kind::Sequence, event.data.sequence_start.tag,
                                      event.data.sequence_start.anchor);
    case YAML_MAPPING_START_EVENT:
      return builder.start_collection(YamlNode::Kind::Mapping, event.data.mapping_start.tag,
                                      event.data.mapping_start.anchor);
    case YAML_SEQUENCE_END_EVENT:
    case YAML_MAPPING_END_EVENT:
      return builder.end_collection();
    case YAML_ALIAS_EVENT:
      return builder.alias(event);
    default:
      return {};
  }
}

}  // namespace

YamlNode yaml_scalar_node(std::string text, std::string tag, bool plain) {
  YamlNode node;
  node.text = std::move(text);
  node.tag = std::move(tag);
  node.plain = plain;
  // Taken from the node, because `text` has already been moved from.
  node.text_bytes = node.text.size();
  return node;
}

// Children must be finished first, as their totals are summed here. For [a, [b, c]] the inner list
// has 3 nodes and height 1, so the outer gets 1 + 1 + 3 = 5 nodes, height 2 and 3 text bytes. An
// empty collection has height 1.
NodePtr finish_yaml_collection(YamlNode node) {
  std::size_t height = 0;
  for (const NodePtr& child : node.children) {
    node.node_count += child->node_count;
    node.text_bytes += child->text_bytes;
    height = std::max(height, child->height);
  }
  node.height = height + 1;
  return std::make_shared<const YamlNode>(std::move(node));
}

std::string core_tag(std::string_view name) {
  return "tag:yaml.org,2002:" + std::string(name);
}

Result<std::optional<NodePtr>> read_yaml_document(std::string_view text,
                                                  const YamlReadLimits& limits) {
  // When the shortcut gives no result, the text goes through libyaml, whose result or error is
  // then the one returned.
  if (auto simple = read_simple_yaml_mapping(text, limits)) return std::optional<NodePtr>(*simple);
  return parse_yaml_document(text, limits);
}

Result<std::optional<NodePtr>> parse_yaml_document(std::string_view text,
                                                   const YamlReadLimits& limits) {
  Parser parser;
  yaml_parser_set_input_string(&parser.raw, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  // Fixed in advance so that libyaml does not guess the encoding from the first bytes.
  yaml_parser_set_encoding(&parser.raw, YAML_UTF8_ENCODING);
  TreeBuilder builder(limits, text.size());
  int documents = 0;
  for (;;) {
    // Declared inside the loop so that each event is freed before the next is parsed, and also on
    // the break and the error returns.
    Event event;
    if (!yaml_parser_parse(&parser.raw, &event.raw)) return make_error(parser_error(parser.raw));
    if (event.raw.type == YAML_STREAM_END_EVENT) break;
    // A limit passed ends the parse at that event; the rest of the text is not read.
    if (Status s = apply_event(builder, event.raw, documents); !s) return s.failure();
  }
  return builder.take_root();
}

namespace {

// A scalar under one of the core tags must have that type.
Result<YamlValue> typed_scalar(const YamlNode& node, std::string_view type) {
  // Answered before any typing, so !!str 12 stays the text "12".
  if (type == "str") return YamlValue::string(node.text);
  YamlValue value = resolve_plain_scalar(node.text);
  // An integer also fits float: !!float 3 is accepted and becomes 3.0 below, whereas !!int 2.5 is
  // an error.
  const bool fits = (type == "null" && value.kind == YamlValue::Kind::Null) ||
                    (type == "bool" && value.kind == YamlValue::Kind::Bool) ||
                    (type == "int" && value.kind == YamlValue::Kind::Int) ||
                    (type == "float" &&
                     (value.kind == YamlValue::Kind::Float || value.kind == YamlValue::Kind::Int));
  if (!fits) return make_error(fmt::format("invalid value for !!{}: {}", type, node.text));
  if (type == "float" && value.kind == YamlValue::Kind::Int)
    return YamlValue::float_value(static_cast<double>(value.integer));
  return value;
}

Result<YamlValue> untagged_value(const YamlNode& node);

Result<YamlValue> scalar_value(const YamlNode& node) {
  if (node.tag.empty()) {
    if (node.plain) return resolve_plain_scalar(node.text);
    return YamlValue::string(node.text);
  }
  // The lone "!" makes a scalar a string even when it is plain, so ! 12 is text and not a number.
  if (node.tag == "!") return YamlValue::string(node.text);
  for (std::string_view type : {"str", "null", "bool", "int", "float"})
    if (node.tag == core_tag(type)) return typed_scalar(node, type);
  // For any other tag, a copy without the tag is typed by the usual rules and then wrapped: !age
  // 12 becomes the integer 12 tagged "!age". The cleared tag ends the recursion after one step.
  YamlNode inner = node;
  inner.tag.clear();
  auto value = scalar_value(inner);
  if (!value) return value;
  return YamlValue::tagged(node.tag, std::move(*value));
}

Result<YamlValue> sequence_value(const YamlNode& node) {
  std::vector<YamlValue> items;
  items.reserve(node.children.size());
  for (const NodePtr& child : node.children) {
    auto item = yaml_node_to_value(*child);
    if (!item) return item;
    items.push_back(std::move(*item));
  }
  return YamlValue::sequence(std::move(items));
}

Result<YamlValue> mapping_value(const YamlNode& node) {
  std::vector<std::pair<YamlValue, YamlValue>> entries;
  entries.reserve(node.children.size() / 2);
  std::unordered_set<std::string> seen;
  // Keys sit at even positions with their values right after them, hence the step of two.
  for (std::size_t i = 0; i + 1 < node.children.size(); i += 2) {
    auto key = yaml_node_to_value(*node.children[i]);
    if (!key) return key;
    // Keys are compared after conversion, by the identity of their value and not by the node's
    // text. The check precedes the value's conversion, so a repeated key fails first.
    if (!seen.insert(yaml_value_identity(*key)).second) return make_error("duplicate key");
    auto value = yaml_node_to_value(*node.children[i + 1]);
    if (!value) return value;
    entries.emplace_back(std::move(*key), std::move(*value));
  }
  return YamlValue::mapping(std::move(entries));
}

// Leaves a collection's own tag aside, since yaml_node_to_value applies it to the result; scalars
// handle their tag themselves.
Result<YamlValue> untagged_value(const YamlNode& node) {
  switch (node.kind) {
    case YamlNode::Kind::Scalar:
      return scalar_value(node);
    case YamlNode::Kind::Sequence:
      return sequence_value(node);
    case YamlNode::Kind::Mapping:
      return mapping_value(node);
  }
  return make_error("unknown node");
}

}  // namespace

// Recurses through the collection functions, and an aliased node is converted anew at each use.
// The work therefore follows the expanded node count, which the reader limits, and not the number
// of shared nodes.
Result<YamlValue> yaml_node_to_value(const YamlNode& node) {
  if (node.kind == YamlNode::Kind::Scalar) return scalar_value(node);
  // Only the core tag of the node's own kind is dropped; !!map on a sequence is kept as a tagged
  // value.
  const bool plain_tag =
      node.tag.empty() || node.tag == "!" ||
      node.tag == core_tag(node.kind == YamlNode::Kind::Sequence ? "seq" : "map");
  auto value = untagged_value(node);
  if (!value || plain_tag) return value;
  return YamlValue::tagged(node.tag, std::move(*value));
}

}  // namespace kestro
