// The link graph of one workspace: nodes for notes, categories and tags,
// edges for wikilinks, categories and tags; and its file .kestro/graph.json.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/json_writer.hpp"
#include "platform/fs_write.hpp"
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

// The graph as it is built: an edge names its two nodes by their place in
// `nodes`, so a large vault costs a few bytes an edge. Both ends' texts are
// the nodes' ids: an edge's source is always a note node.
enum class EdgeRelation : std::uint8_t { links_to, in_category, tagged_with };

struct NodeEdge {
  std::uint32_t source = 0;
  std::uint32_t target = 0;
  EdgeRelation relation = EdgeRelation::links_to;
};

struct LinkGraph {
  std::string workspace;
  std::vector<GraphNode> nodes;
  std::vector<NodeEdge> edges;
};

// Builds the graph from the notes on disk of the vault's workspace: each
// note is scanned on the thread that read it and its body let go at once.
// Links resolve through a map of lower-cased paths, names and titles in
// which a later note wins. Never fails.
LinkGraph link_graph_build(const Vault& vault);
// The same graph with each edge written out as its two ids and relation.
NoteGraph graph_build(const Vault& vault);
NoteGraph note_graph_of(const LinkGraph& graph);

// Writes the indented graph to <workspace>/.kestro/graph.json; failures are
// ignored. The LinkGraph form streams the text to the file as it writes it;
// the text form stores a text already written (graph_to_pretty_json).
void graph_file_write(const NoteGraph& graph, const Vault& vault);
void graph_file_write(const LinkGraph& graph, const Vault& vault);
void graph_file_write_text(std::string_view pretty, const Vault& vault);

// Waits until the file that the last graph file write replaced is gone:
// it is removed on a thread of its own. For a process that ends without
// tearing down.
void graph_file_wait_for_removal();

// The graph file written piece by piece by a caller that also sends the
// same text elsewhere: the folder is made at once, and the file replaces
// the old one whole at commit() (or when the writer goes away), or not at
// all; failures are ignored.
class GraphFileWriter {
 public:
  explicit GraphFileWriter(const Vault& vault);
  ~GraphFileWriter();
  GraphFileWriter(const GraphFileWriter&) = delete;
  GraphFileWriter& operator=(const GraphFileWriter&) = delete;
  void write(std::string_view piece);
  void commit();

 private:
  std::filesystem::path folder_;
  ReplacingFile file_;
  bool committed_ = false;
};

// The tags written in a body ("#word"), outside fenced blocks, in order of
// first appearance, without duplicates.
std::vector<std::string> extract_inline_tags(std::string_view body);
// The targets of the graph's wikilinks: "[[" to "]]" anywhere, code
// included, trimmed, the part before the first "|".
std::vector<std::string> graph_link_targets(std::string_view body);
// The same targets handed to `visit` one by one, as views into the body.
void visit_graph_link_targets(std::string_view body,
                              const std::function<void(std::string_view)>& visit);

// The graph's texts: compact and indented in record order, and the
// compact text of the value form (every object's keys in byte order).
enum class GraphForm { compact, pretty, sorted };
// How an edge names its ends: by the nodes' ids, as the records have it;
// or, for the program's own interface, as a flat run of numbers in
// "edges", three an edge: the places of its source and target in "nodes"
// and of its relation in "relations", a member of its own. A graph of
// millions of edges is then a fifth of the text, and read without a
// lookup of each end.
enum class GraphEnds { ids, places };
// The text handed on in order, a batch of pieces at a time; it is never
// whole in memory.
void graph_text_write(const LinkGraph& graph, GraphForm form, const TextPieces& take,
                      GraphEnds ends = GraphEnds::ids);
// Its exact size in bytes, for a receiver that wants it ahead.
std::size_t graph_text_size(const LinkGraph& graph, GraphForm form,
                            GraphEnds ends = GraphEnds::ids);

// The same texts whole, written straight from the graph.
std::string graph_to_json(const NoteGraph& graph);
std::string graph_to_pretty_json(const NoteGraph& graph);
std::string graph_to_sorted_json(const NoteGraph& graph);
std::string graph_to_json(const LinkGraph& graph);
std::string graph_to_pretty_json(const LinkGraph& graph);
std::string graph_to_sorted_json(const LinkGraph& graph);
// The value form itself, for callers that work on values.
JsonValue graph_to_value(const NoteGraph& graph);

}  // namespace kestro
