// The graph's three JSON texts and its file, written straight from the
// graph: at a hundred thousand notes a tree of the whole graph would take
// several times the memory of the text.
#include "graph/note_graph.hpp"

#include "base/free_memory.hpp"
#include "base/json_writer.hpp"
#include "platform/fs_write.hpp"

namespace kestro {
namespace {

using Form = JsonTextWriter::Form;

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

void write_category(JsonTextWriter& out, const GraphNode& node) {
  if (node.category)
    out.string(*node.category);
  else
    out.null();
}

// Members in record order (id, label, nodeType, category, tags, workspace)
// or, for the value form, in byte order of their keys.
void write_node(JsonTextWriter& out, const GraphNode& node, bool sorted) {
  out.begin_object();
  if (sorted) {
    out.key("category");
    write_category(out, node);
  }
  out.key("id");
  out.string(node.id);
  out.key("label");
  out.string(node.label);
  out.key("nodeType");
  out.string(node.nodeType);
  if (!sorted) {
    out.key("category");
    write_category(out, node);
  }
  out.key("tags");
  out.strings(node.tags);
  out.key("workspace");
  out.string(node.workspace);
  out.end_object();
}

void write_edge(JsonTextWriter& out, std::string_view source, std::string_view target,
                std::string_view relation, bool sorted) {
  out.begin_object();
  if (sorted) {
    out.key("relation");
    out.string(relation);
  }
  out.key("source");
  out.string(source);
  out.key("target");
  out.string(target);
  if (!sorted) {
    out.key("relation");
    out.string(relation);
  }
  out.end_object();
}

void write_nodes(JsonTextWriter& out, const std::vector<GraphNode>& nodes, bool sorted) {
  out.key("nodes");
  out.begin_array();
  out.elements(nodes.size(),
               [&](JsonTextWriter& piece, std::size_t i) { write_node(piece, nodes[i], sorted); });
  out.end_array();
}

void write_edges(JsonTextWriter& out, const NoteGraph& graph, bool sorted) {
  out.key("edges");
  out.begin_array();
  out.elements(graph.edges.size(), [&](JsonTextWriter& piece, std::size_t i) {
    const GraphEdge& edge = graph.edges[i];
    write_edge(piece, edge.source, edge.target, edge.relation, sorted);
  });
  out.end_array();
}

// Every node's id as JSON text, side by side in one buffer: the edges name
// the same few ids over and over, and a small buffer stays in the cache.
class QuotedIds {
 public:
  explicit QuotedIds(const std::vector<GraphNode>& nodes) {
    starts_.reserve(nodes.size() + 1);
    for (const auto& node : nodes) {
      starts_.push_back(text_.size());
      append_json_string(text_, node.id);
    }
    starts_.push_back(text_.size());
  }
  std::string_view operator[](std::uint32_t node) const {
    return std::string_view(text_).substr(starts_[node], starts_[node + 1] - starts_[node]);
  }

 private:
  std::string text_;
  std::vector<std::size_t> starts_;
};

void write_edges(JsonTextWriter& out, const LinkGraph& graph, bool sorted) {
  const QuotedIds ids(graph.nodes);
  const std::string relations[] = {"\"links_to\"", "\"in_category\"", "\"tagged_with\""};
  out.key("edges");
  out.begin_array();
  out.elements(graph.edges.size(), [&](JsonTextWriter& piece, std::size_t i) {
    const NodeEdge& edge = graph.edges[i];
    const std::string& relation = relations[static_cast<std::size_t>(edge.relation)];
    piece.begin_object();
    if (sorted) {
      piece.key("relation");
      piece.quoted(relation);
    }
    piece.key("source");
    piece.quoted(ids[edge.source]);
    piece.key("target");
    piece.quoted(ids[edge.target]);
    if (!sorted) {
      piece.key("relation");
      piece.quoted(relation);
    }
    piece.end_object();
  });
  out.end_array();
}

std::size_t edge_texts_size(const NoteGraph&, const GraphEdge& edge) {
  return edge.source.size() + edge.target.size() + edge.relation.size();
}

std::size_t edge_texts_size(const LinkGraph& graph, const NodeEdge& edge) {
  return graph.nodes[edge.source].id.size() + graph.nodes[edge.target].id.size() +
         relation_text(edge.relation).size();
}

// About the size of the text, a little more unless strings need escapes:
// the texts plus what a node or edge adds around them in this form.
template <class Graph>
std::size_t text_size_hint(const Graph& graph, Form form) {
  const bool pretty = form == Form::pretty;
  std::size_t size = 64 + graph.workspace.size();
  for (const auto& node : graph.nodes) {
    size += (pretty ? 160 : 90) + node.id.size() + node.label.size() + node.nodeType.size() +
            node.workspace.size() + (node.category ? node.category->size() : 0);
    for (const auto& tag : node.tags) size += (pretty ? 12 : 3) + tag.size();
  }
  for (const auto& edge : graph.edges) size += (pretty ? 90 : 40) + edge_texts_size(graph, edge);
  return size;
}

template <class Graph>
void write_graph(JsonTextWriter& out, const Graph& graph, bool sorted) {
  out.begin_object();
  if (sorted) {
    write_edges(out, graph, sorted);
    write_nodes(out, graph.nodes, sorted);
  }
  out.key("workspace");
  out.string(graph.workspace);
  if (!sorted) {
    write_nodes(out, graph.nodes, sorted);
    write_edges(out, graph, sorted);
  }
  out.end_object();
}

template <class Graph>
std::string graph_text(const Graph& graph, Form form, bool sorted) {
  JsonTextWriter out(form);
  out.reserve(text_size_hint(graph, form));
  write_graph(out, graph, sorted);
  return out.finish();
}

std::filesystem::path graph_folder(const Vault& vault) {
  auto folder = workspace_dir(vault) / ".kestro";
  (void)create_dirs(folder);
  return folder;
}

// The file is replaced whole or not at all; a temporary file left by a
// failed write is removed.
template <class Write>
void replace_graph_file(const Vault& vault, Write write) {
  const auto folder = graph_folder(vault);
  const auto temp = folder / "graph.json.tmp";
  ReplacingFile file(folder / "graph.json", temp);
  write(file);
  if (file.commit()) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
  }
}

}  // namespace

NoteGraph note_graph_of(const LinkGraph& graph) {
  NoteGraph out{graph.workspace, graph.nodes, {}};
  out.edges.reserve(graph.edges.size());
  for (const auto& edge : graph.edges)
    out.edges.push_back({graph.nodes[edge.source].id, graph.nodes[edge.target].id,
                         std::string(relation_text(edge.relation))});
  return out;
}

void graph_file_write_text(std::string_view pretty, const Vault& vault) {
  replace_graph_file(vault, [&](ReplacingFile& file) { file.write(pretty); });
}

void graph_file_write(const NoteGraph& graph, const Vault& vault) {
  graph_file_write_text(graph_to_pretty_json(graph), vault);
}

void graph_file_write(const LinkGraph& graph, const Vault& vault) {
  replace_graph_file(vault, [&](ReplacingFile& file) {
    JsonTextWriter out(Form::pretty, [&](std::string_view piece) { file.write(piece); });
    write_graph(out, graph, false);
    (void)out.finish();
  });
  // The text went to the file in pieces made on a few threads.
  hand_back_free_memory();
}

std::string graph_to_json(const NoteGraph& graph) {
  return graph_text(graph, Form::compact, false);
}
std::string graph_to_pretty_json(const NoteGraph& graph) {
  return graph_text(graph, Form::pretty, false);
}
std::string graph_to_sorted_json(const NoteGraph& graph) {
  return graph_text(graph, Form::compact, true);
}
JsonValue graph_to_value(const NoteGraph& graph) {
  return JsonValue::parse(graph_to_sorted_json(graph));
}

std::string graph_to_json(const LinkGraph& graph) {
  return graph_text(graph, Form::compact, false);
}
std::string graph_to_pretty_json(const LinkGraph& graph) {
  return graph_text(graph, Form::pretty, false);
}
std::string graph_to_sorted_json(const LinkGraph& graph) {
  return graph_text(graph, Form::compact, true);
}

}  // namespace kestro
