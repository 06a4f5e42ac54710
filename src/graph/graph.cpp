#include "graph/note_graph.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/fs_write.hpp"
#include "base/text.hpp"
#include "base/unicode_case.hpp"
#include "vault/vault.hpp"

namespace kestro {
namespace {

std::string tag_id_of(const std::string& tag) {
  return starts_with(tag, "#") ? tag : "#" + tag;
}

// Front-matter tags as written, then the inline tags not already among them.
std::vector<std::string> merged_tags(const Note& note) {
  std::vector<std::string> tags = note.meta.tags;
  for (auto& tag : extract_inline_tags(note.body))
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(std::move(tag));
  return tags;
}

GraphNode note_node(const Note& note, std::vector<std::string> tags, const std::string& workspace) {
  GraphNode node;
  node.id = note.meta.path;
  node.label = note.meta.title.empty() ? note.meta.name : note.meta.title;
  node.nodeType = "note";
  if (!note.meta.category.empty()) node.category = note.meta.category;
  node.tags = std::move(tags);
  node.workspace = workspace;
  return node;
}

GraphNode plain_node(std::string id, std::string label, const char* type,
                     const std::string& workspace) {
  return GraphNode{std::move(id), std::move(label), type, std::nullopt, {}, workspace};
}

using KeyMap = std::unordered_map<std::string, std::string>;

// Later notes replace earlier ones under the same key, whatever the kind.
void enter_note_keys(KeyMap& keys, const NoteMeta& meta) {
  const std::string& path = meta.path;
  keys[unicode_lower(path)] = path;
  keys[unicode_lower(meta.name)] = path;
  keys[unicode_lower(meta.title)] = path;
  if (path.size() >= 3 && ends_with(path, ".md"))
    keys[unicode_lower(std::string_view(path).substr(0, path.size() - 3))] = path;
}

Json node_record(const GraphNode& node) {
  Json obj = Json::object();
  obj["id"] = node.id;
  obj["label"] = node.label;
  obj["nodeType"] = node.nodeType;
  obj["category"] = node.category ? Json(*node.category) : Json(nullptr);
  obj["tags"] = node.tags;
  obj["workspace"] = node.workspace;
  return obj;
}

Json edge_record(const GraphEdge& edge) {
  Json obj = Json::object();
  obj["source"] = edge.source;
  obj["target"] = edge.target;
  obj["relation"] = edge.relation;
  return obj;
}

}  // namespace

NoteGraph graph_build(const Vault& vault) {
  const std::vector<Note> notes = load_workspace_notes(vault);
  NoteGraph graph;
  graph.workspace = vault.workspace;

  KeyMap keys;
  for (const Note& note : notes) {
    graph.nodes.push_back(note_node(note, merged_tags(note), vault.workspace));
    enter_note_keys(keys, note.meta);
  }

  std::unordered_set<std::string> node_ids;
  for (const auto& node : graph.nodes) node_ids.insert(node.id);
  std::unordered_set<std::string> tag_ids;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const Note& note = notes[i];
    const std::string& path = note.meta.path;
    if (!note.meta.category.empty()) {
      std::string id = "cat:" + note.meta.category;
      if (node_ids.insert(id).second)
        graph.nodes.push_back(plain_node(id, note.meta.category, "category", vault.workspace));
      graph.edges.push_back({path, std::move(id), "in_category"});
    }
    // Copied: pushing nodes may move the note node's tags.
    const std::vector<std::string> tags = graph.nodes[i].tags;
    for (const auto& tag : tags) {
      std::string id = tag_id_of(tag);
      if (tag_ids.insert(id).second) {
        node_ids.insert(id);
        graph.nodes.push_back(plain_node(id, id, "tag", vault.workspace));
      }
      graph.edges.push_back({path, std::move(id), "tagged_with"});
    }
    for (const auto& target : graph_link_targets(note.body)) {
      const auto found = keys.find(unicode_lower(target));
      if (found != keys.end() && found->second != path)
        graph.edges.push_back({path, found->second, "links_to"});
    }
  }
  return graph;
}

void graph_file_write(const NoteGraph& graph, const Vault& vault) {
  const auto folder = workspace_dir(vault) / ".kestro";
  (void)create_dirs(folder);
  const std::string text = graph_to_pretty_json(graph);
  const auto temp = folder / "graph.json.tmp";
  if (replace_file_via(folder / "graph.json", temp, text)) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
  }
}

Json graph_to_record(const NoteGraph& graph) {
  Json nodes = Json::array();
  for (const auto& node : graph.nodes) nodes.push_back(node_record(node));
  Json edges = Json::array();
  for (const auto& edge : graph.edges) edges.push_back(edge_record(edge));
  Json obj = Json::object();
  obj["workspace"] = graph.workspace;
  obj["nodes"] = std::move(nodes);
  obj["edges"] = std::move(edges);
  return obj;
}

std::string graph_to_json(const NoteGraph& graph) {
  return json_compact(graph_to_record(graph));
}
std::string graph_to_pretty_json(const NoteGraph& graph) {
  return json_pretty(graph_to_record(graph));
}
JsonValue graph_to_value(const NoteGraph& graph) { return to_value(graph_to_record(graph)); }

}  // namespace kestro
