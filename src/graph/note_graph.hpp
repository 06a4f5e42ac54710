// The link graph of one workspace: nodes for notes, categories and tags,
// edges for wikilinks, categories and tags; and its file .kestro/graph.json.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "vault/vault.hpp"

namespace kestro {

struct GraphNode {
  std::string id;
  std::string label;
  std::string nodeType;  // "note", "category" or "tag"
  std::optional<std::string> category;
  std::vector<std::string> tags;
  std::string workspace;

  bool operator==(const GraphNode&) const = default;
};

struct GraphEdge {
  std::string source;
  std::string target;
  std::string relation;  // "links_to", "in_category" or "tagged_with"

  bool operator==(const GraphEdge&) const = default;
};

struct NoteGraph {
  std::string workspace;
  std::vector<GraphNode> nodes;
  std::vector<GraphEdge> edges;

  bool operator==(const NoteGraph&) const = default;
};

// Builds the graph from the notes on disk of the vault's workspace. Links
// resolve through a map of lower-cased paths, names and titles in which a
// later note wins. Never fails.
NoteGraph graph_build(const Vault& vault);
// Writes the indented graph to <workspace>/.kestro/graph.json; failures are
// ignored.
void graph_file_write(const NoteGraph& graph, const Vault& vault);

// The tags written in a body ("#word"), outside fenced blocks, in order of
// first appearance, without duplicates.
std::vector<std::string> extract_inline_tags(std::string_view body);
// The targets of the graph's wikilinks: "[[" to "]]" anywhere, code
// included, trimmed, the part before the first "|".
std::vector<std::string> graph_link_targets(std::string_view body);

Json graph_to_record(const NoteGraph& graph);
std::string graph_to_json(const NoteGraph& graph);
std::string graph_to_pretty_json(const NoteGraph& graph);
JsonValue graph_to_value(const NoteGraph& graph);

}  // namespace kestro
