// Reading one YAML document with libyaml's event API into a node tree that
// keeps what the front matter's rules look at: scalar text, plain or not,
// and tags. Aliases are resolved by sharing the anchored node.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "yaml/yaml_value.hpp"

namespace kestro {

struct YamlNode {
  enum class Kind { Scalar, Sequence, Mapping };
  Kind kind = Kind::Scalar;
  std::string text;    // a scalar's text
  std::string tag;     // as resolved by the parser; empty when none was written
  bool plain = false;  // a scalar written without quotes and not as a block
  // Sequence items, or mapping keys and values in turn.
  std::vector<std::shared_ptr<const YamlNode>> children;
  // Size of the node with every alias inside it expanded.
  std::size_t node_count = 1;
  std::size_t height = 0;  // collections on the longest path down; 0 for a scalar
  std::size_t text_bytes = 0;
};

// A scalar node as the reader builds it from one scalar.
YamlNode yaml_scalar_node(std::string text, std::string tag, bool plain);
// A collection node finished as the reader finishes it: its sizes summed
// from its children's.
std::shared_ptr<const YamlNode> finish_yaml_collection(YamlNode node);

struct YamlReadLimits {
  std::size_t max_depth = 64;      // nested collections
  std::size_t max_nodes = 10'000;  // after alias expansion
  // Scalar text that aliases may add, beyond the text itself: the larger of
  // this and the length of the text read.
  std::size_t min_alias_bytes = 1 << 20;
};

// The document's root node, or nothing when the text holds no document
// (empty, or only comments). Fails on a syntax error, a second document, an
// unknown alias or a limit passed.
Result<std::optional<std::shared_ptr<const YamlNode>>> read_yaml_document(
    std::string_view text, const YamlReadLimits& limits = {});
// The same through libyaml in every case; read_yaml_document takes a
// shortcut for simple front matter (yaml_simple.hpp).
Result<std::optional<std::shared_ptr<const YamlNode>>> parse_yaml_document(
    std::string_view text, const YamlReadLimits& limits = {});

// The node as a YamlValue: plain scalars typed by the core schema, standard
// tags applied, other tags kept as tagged values. Fails on a repeated key in
// a mapping or a scalar that does not fit its standard tag.
Result<YamlValue> yaml_node_to_value(const YamlNode& node);

// The core tag of that name, "tag:yaml.org,2002:" and the name.
std::string core_tag(std::string_view name);

}  // namespace kestro
