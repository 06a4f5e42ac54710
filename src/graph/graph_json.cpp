// The graph's three JSON texts and its file, written straight from the
// graph, a piece at a time: at a hundred thousand notes a tree of the whole
// graph, or the whole text, would take several times the memory of the
// graph itself.
#include "graph/note_graph.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <mutex>
#include <thread>

#include "base/free_memory.hpp"
#include "base/json_writer.hpp"
#include "graph/object_layout.hpp"
#include "platform/fs_write.hpp"

namespace kestro {
namespace {

std::string_view relation_text(EdgeRelation relation) {
  switch (relation) {
    case EdgeRelation::links_to:
      return "links_to";
    case EdgeRelation::in_category:
      return "in_category";
    case EdgeRelation::tagged_with:
      break;
  }
  return "tagged_with";
}

std::string quoted(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

constexpr std::array<std::string_view, 6> kNodeKeys = {"id",       "label", "nodeType",
                                                       "category", "tags",  "workspace"};
constexpr std::array<std::string_view, 3> kEdgeKeys = {"source", "target", "relation"};

// The relations' names in the order of EdgeRelation: an edge of the places
// form names its relation by its place in them.
constexpr std::string_view kRelationNames = R"(["links_to","in_category","tagged_with"])";

// One edge of the places form: the places of its source and target in the
// nodes, then of its relation in the names.
void append_edge_places(std::string& out, const NodeEdge& edge) {
  char digits[32];
  const auto number = [&](std::uint32_t value) {
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  };
  number(edge.source);
  out += ',';
  number(edge.target);
  out += ',';
  number(static_cast<std::uint32_t>(edge.relation));
}

std::size_t digit_count(std::uint32_t value) {
  std::size_t count = 1;
  for (; value >= 10; value /= 10) ++count;
  return count;
}

std::size_t edge_places_size(const NodeEdge& edge) {
  return digit_count(edge.source) + digit_count(edge.target) + 3;
}

// A node's values as JSON texts, in record order, made in a scratch buffer
// that the next node reuses.
class NodeValues {
 public:
  std::array<std::string_view, 6> of(const GraphNode& node, GraphForm form) {
    pretty_ = form == GraphForm::pretty;
    scratch_.clear();
    std::array<std::size_t, 7> ends{};
    append_json_string(scratch_, node.id);
    ends[1] = scratch_.size();
    append_json_string(scratch_, node.label);
    ends[2] = scratch_.size();
    append_json_string(scratch_, node.nodeType);
    ends[3] = scratch_.size();
    if (node.category)
      append_json_string(scratch_, *node.category);
    else
      scratch_ += "null";
    ends[4] = scratch_.size();
    append_tags(node.tags);
    ends[5] = scratch_.size();
    append_json_string(scratch_, node.workspace);
    ends[6] = scratch_.size();
    std::array<std::string_view, 6> values;
    for (std::size_t k = 0; k < 6; ++k)
      values[k] = std::string_view(scratch_).substr(ends[k], ends[k + 1] - ends[k]);
    return values;
  }

 private:
  void append_tags(const std::vector<std::string>& tags) {
    if (tags.empty()) {
      scratch_ += "[]";
      return;
    }
    scratch_ += '[';
    for (std::size_t t = 0; t < tags.size(); ++t) {
      if (t > 0) scratch_ += ',';
      if (pretty_) scratch_ += "\n        ";
      append_json_string(scratch_, tags[t]);
    }
    scratch_ += pretty_ ? "\n      ]" : "]";
  }

  bool pretty_ = false;
  std::string scratch_;
};

// An edge's values as JSON texts, in record order.
class LinkGraphEdges {
 public:
  explicit LinkGraphEdges(const LinkGraph& graph)
      : graph_(graph),
        ids_(graph.nodes, [](const GraphNode& node) -> std::string_view { return node.id; }) {}
  std::size_t count() const { return graph_.edges.size(); }
  std::array<std::string_view, 3> of(std::size_t i, std::string&) const {
    const NodeEdge& edge = graph_.edges[i];
    return {ids_[edge.source], ids_[edge.target],
            relations_[static_cast<std::size_t>(edge.relation)]};
  }

 private:
  const LinkGraph& graph_;
  QuotedTexts ids_;
  std::array<std::string, 3> relations_ = {"\"links_to\"", "\"in_category\"", "\"tagged_with\""};
};

class NoteGraphEdges {
 public:
  explicit NoteGraphEdges(const NoteGraph& graph) : graph_(graph) {}
  std::size_t count() const { return graph_.edges.size(); }
  std::array<std::string_view, 3> of(std::size_t i, std::string& scratch) const {
    const GraphEdge& edge = graph_.edges[i];
    scratch.clear();
    append_json_string(scratch, edge.source);
    const std::size_t source_end = scratch.size();
    append_json_string(scratch, edge.target);
    const std::size_t target_end = scratch.size();
    append_json_string(scratch, edge.relation);
    const std::string_view all = scratch;
    return {all.substr(0, source_end), all.substr(source_end, target_end - source_end),
            all.substr(target_end)};
  }

 private:
  const NoteGraph& graph_;
};

// The edges written as records, objects of their ends' ids and relation,
// from `values` (LinkGraphEdges or NoteGraphEdges).
template <class Values>
class EdgeRecords {
 public:
  static constexpr GraphEnds kEnds = GraphEnds::ids;
  EdgeRecords(const Values& values, GraphForm form)
      : values_(values), layout_(kEdgeKeys, form == GraphForm::sorted, form == GraphForm::pretty) {}
  std::size_t count() const { return values_.count(); }
  void write(std::string& out, std::size_t i) const {
    thread_local std::string scratch;
    layout_.write(out, values_.of(i, scratch));
  }
  std::size_t size(std::size_t i) const {
    thread_local std::string scratch;
    return layout_.size(values_.of(i, scratch));
  }

 private:
  const Values& values_;
  ObjectLayout<3> layout_;
};

// The edges written as their places (GraphEnds::places).
class EdgePlaces {
 public:
  static constexpr GraphEnds kEnds = GraphEnds::places;
  explicit EdgePlaces(const LinkGraph& graph) : edges_(graph.edges) {}
  std::size_t count() const { return edges_.size(); }
  void write(std::string& out, std::size_t i) const { append_edge_places(out, edges_[i]); }
  std::size_t size(std::size_t i) const { return edge_places_size(edges_[i]); }

 private:
  const std::vector<NodeEdge>& edges_;
};

// The fixed text around the two arrays, for one form: the record forms
// write workspace, nodes, edges; the value form edges, nodes, workspace.
// Elements stand one to a line in the indented form.
struct GraphFrame {
  explicit GraphFrame(GraphForm form) : pretty(form == GraphForm::pretty) {}
  bool pretty;
  std::string_view separator() const { return pretty ? ",\n    " : ","; }
  std::string open_array(std::string_view key, bool first, bool empty) const {
    std::string out = first ? "{" : ",";
    if (pretty) out += "\n  ";
    out += quoted(key);
    out += pretty ? ": [" : ":[";
    if (pretty && !empty) out += "\n    ";
    return out;
  }
  std::string_view close_array(bool empty) const { return pretty && !empty ? "\n  ]" : "]"; }
  std::string workspace(const std::string& name, bool first) const {
    std::string out = first ? "{" : ",";
    if (pretty) out += "\n  ";
    out += pretty ? "\"workspace\": " : "\"workspace\":";
    append_json_string(out, name);
    return out;
  }
  std::string_view close() const { return pretty ? "\n}" : "}"; }
};

// Runs `fn` over the parts of the text in order: fixed texts through
// `fixed`, the two arrays through `nodes` and `edges`. The places form
// has a third array, the relations' names, after the edges in record
// order and after the nodes in the value form.
template <class Fixed, class Nodes, class Edges>
void graph_parts(const std::string& workspace, std::size_t node_count, std::size_t edge_count,
                 GraphForm form, GraphEnds ends, Fixed fixed, Nodes nodes, Edges edges) {
  const GraphFrame frame(form);
  const auto node_array = [&](bool first) {
    fixed(frame.open_array("nodes", first, node_count == 0));
    nodes(frame.separator());
    fixed(std::string(frame.close_array(node_count == 0)));
  };
  const auto edge_array = [&](bool first) {
    fixed(frame.open_array("edges", first, edge_count == 0));
    edges(ends == GraphEnds::places ? std::string_view(",") : frame.separator());
    fixed(std::string(frame.close_array(edge_count == 0)));
  };
  const auto relation_names = [&] {
    if (ends != GraphEnds::places) return;
    std::string member = frame.pretty ? ",\n  \"relations\": " : ",\"relations\":";
    member += kRelationNames;
    fixed(std::move(member));
  };
  if (form == GraphForm::sorted) {
    edge_array(true);
    node_array(false);
    relation_names();
    fixed(frame.workspace(workspace, false));
  } else {
    fixed(frame.workspace(workspace, true));
    node_array(false);
    edge_array(false);
    relation_names();
  }
  fixed(std::string(frame.close()));
}

template <class Graph, class Edges>
void write_graph_text(const Graph& graph, const Edges& edge_texts, GraphForm form,
                      const TextPieces& take) {
  const ObjectLayout<6> node_layout(kNodeKeys, form == GraphForm::sorted,
                                    form == GraphForm::pretty);
  const auto fixed = [&](std::string text) { take(std::span<const std::string>(&text, 1)); };
  const auto nodes = [&](std::string_view separator) {
    write_element_pieces(
        graph.nodes.size(), separator,
        [&](std::string& out, std::size_t i) {
          thread_local NodeValues values;
          node_layout.write(out, values.of(graph.nodes[i], form));
        },
        take);
  };
  const auto edges = [&](std::string_view separator) {
    write_element_pieces(
        edge_texts.count(), separator,
        [&](std::string& out, std::size_t i) { edge_texts.write(out, i); }, take);
  };
  graph_parts(graph.workspace, graph.nodes.size(), edge_texts.count(), form, Edges::kEnds, fixed,
              nodes, edges);
}

template <class Graph, class Edges>
std::size_t graph_text_size_of(const Graph& graph, const Edges& edge_texts, GraphForm form) {
  const ObjectLayout<6> node_layout(kNodeKeys, form == GraphForm::sorted,
                                    form == GraphForm::pretty);
  std::size_t size = 0;
  const auto fixed = [&](const std::string& text) { size += text.size(); };
  const auto nodes = [&](std::string_view separator) {
    NodeValues values;
    for (std::size_t i = 0; i < graph.nodes.size(); ++i)
      size += (i > 0 ? separator.size() : 0) + node_layout.size(values.of(graph.nodes[i], form));
  };
  const auto edges = [&](std::string_view separator) {
    for (std::size_t i = 0; i < edge_texts.count(); ++i)
      size += (i > 0 ? separator.size() : 0) + edge_texts.size(i);
  };
  graph_parts(graph.workspace, graph.nodes.size(), edge_texts.count(), form, Edges::kEnds, fixed,
              nodes, edges);
  return size;
}

template <class Graph, class Edges>
std::string graph_text(const Graph& graph, const Edges& edge_values, GraphForm form) {
  const EdgeRecords edges(edge_values, form);
  std::string text;
  text.reserve(graph_text_size_of(graph, edges, form));
  write_graph_text(graph, edges, form, [&](std::span<const std::string> pieces) {
    for (const auto& piece : pieces) text += piece;
  });
  return text;
}

// A replaced graph file, removed on a thread of its own: freeing the pages
// of some hundreds of megabytes takes a while, and nothing needs to wait
// for it but the next graph file write, which reuses the temporary name,
// and the end of the process.
class ReplacedFileRemoval {
 public:
  void wait() {
    const std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
  }
  void start(std::filesystem::path file) {
    const std::lock_guard lock(mutex_);
    if (thread_.joinable()) thread_.join();
    thread_ = std::jthread([file = std::move(file)] {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    });
  }

 private:
  std::mutex mutex_;
  std::jthread thread_;
};

ReplacedFileRemoval& replaced_file_removal() {
  static ReplacedFileRemoval removal;
  return removal;
}

std::filesystem::path graph_folder(const Vault& vault) {
  replaced_file_removal().wait();
  auto folder = workspace_dir(vault) / ".kestro";
  (void)create_dirs(folder);
  return folder;
}

}  // namespace

void graph_text_write(const LinkGraph& graph, GraphForm form, const TextPieces& take,
                      GraphEnds ends) {
  if (ends == GraphEnds::places) return write_graph_text(graph, EdgePlaces(graph), form, take);
  const LinkGraphEdges values(graph);
  write_graph_text(graph, EdgeRecords(values, form), form, take);
}

std::size_t graph_text_size(const LinkGraph& graph, GraphForm form, GraphEnds ends) {
  if (ends == GraphEnds::places) return graph_text_size_of(graph, EdgePlaces(graph), form);
  const LinkGraphEdges values(graph);
  return graph_text_size_of(graph, EdgeRecords(values, form), form);
}

NoteGraph note_graph_of(const LinkGraph& graph) {
  NoteGraph out{graph.workspace, graph.nodes, {}};
  out.edges.reserve(graph.edges.size());
  for (const auto& edge : graph.edges)
    out.edges.push_back({graph.nodes[edge.source].id, graph.nodes[edge.target].id,
                         std::string(relation_text(edge.relation))});
  return out;
}

GraphFileWriter::GraphFileWriter(const Vault& vault)
    : folder_(graph_folder(vault)), file_(folder_ / "graph.json", folder_ / "graph.json.tmp") {}

GraphFileWriter::~GraphFileWriter() {
  if (!committed_) commit();
}

void GraphFileWriter::write(std::string_view piece) {
  file_.write(piece);
}

// The file is replaced whole or not at all; a temporary file left by a
// failed write is removed, and so, later, is the file replaced.
void GraphFileWriter::commit() {
  committed_ = true;
  bool replaced_left = false;
  const std::error_code failed = file_.commit_exchanging(replaced_left);
  if (replaced_left) {
    replaced_file_removal().start(folder_ / "graph.json.tmp");
  } else if (failed) {
    std::error_code ignored;
    std::filesystem::remove(folder_ / "graph.json.tmp", ignored);
  }
}

void graph_file_wait_for_removal() {
  replaced_file_removal().wait();
}

void graph_file_write_text(std::string_view pretty, const Vault& vault) {
  GraphFileWriter file(vault);
  file.write(pretty);
}

void graph_file_write(const NoteGraph& graph, const Vault& vault) {
  graph_file_write_text(graph_to_pretty_json(graph), vault);
}

void graph_file_write(const LinkGraph& graph, const Vault& vault) {
  {
    GraphFileWriter file(vault);
    graph_text_write(graph, GraphForm::pretty, [&](std::span<const std::string> pieces) {
      for (const auto& piece : pieces) file.write(piece);
    });
  }
  // The text went to the file in pieces made on a few threads.
  hand_back_free_memory();
}

std::string graph_to_json(const NoteGraph& graph) {
  return graph_text(graph, NoteGraphEdges(graph), GraphForm::compact);
}
std::string graph_to_pretty_json(const NoteGraph& graph) {
  return graph_text(graph, NoteGraphEdges(graph), GraphForm::pretty);
}
std::string graph_to_sorted_json(const NoteGraph& graph) {
  return graph_text(graph, NoteGraphEdges(graph), GraphForm::sorted);
}
JsonValue graph_to_value(const NoteGraph& graph) {
  return JsonValue::parse(graph_to_sorted_json(graph));
}

std::string graph_to_json(const LinkGraph& graph) {
  return graph_text(graph, LinkGraphEdges(graph), GraphForm::compact);
}
std::string graph_to_pretty_json(const LinkGraph& graph) {
  return graph_text(graph, LinkGraphEdges(graph), GraphForm::pretty);
}
std::string graph_to_sorted_json(const LinkGraph& graph) {
  return graph_text(graph, LinkGraphEdges(graph), GraphForm::sorted);
}

}  // namespace kestro
