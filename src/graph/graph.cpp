// Building the link graph of a workspace from its notes on disk.
#include "graph/note_graph.hpp"

#include <algorithm>
#include <unordered_map>

#include "base/parallel_for.hpp"
#include "base/text.hpp"
#include "base/unicode_case.hpp"
#include "graph/note_scan.hpp"
#include "vault/vault.hpp"

namespace kestro {
namespace {

// What the graph needs of a note, taken on the thread that read it: the
// body itself is gone once its tags and links are out.
struct ScannedNote {
  NoteMeta meta;
  std::vector<std::string> tags;  // merged: front matter, then inline
  // The link targets, lower-cased, side by side: `key_ends[k]` is where the
  // k-th ends in `keys` (a note has many short links).
  std::string keys;
  std::vector<std::uint32_t> key_ends;

  std::size_t key_count() const { return key_ends.size(); }
  std::string_view key(std::size_t k) const {
    const std::size_t start = k == 0 ? 0 : key_ends[k - 1];
    return std::string_view(keys).substr(start, key_ends[k] - start);
  }
};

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

ScannedNote scan_note(Note note) {
  ScannedNote scanned{{}, merged_tags(note), {}, {}};
  for (const auto& target : graph_link_targets(note.body)) {
    scanned.keys += unicode_lower(target);
    scanned.key_ends.push_back(static_cast<std::uint32_t>(scanned.keys.size()));
  }
  scanned.meta = std::move(note.meta);
  return scanned;
}

GraphNode note_node(const ScannedNote& note, const std::string& workspace) {
  GraphNode node;
  node.id = note.meta.path;
  node.label = note.meta.title.empty() ? note.meta.name : note.meta.title;
  node.nodeType = "note";
  if (!note.meta.category.empty()) node.category = note.meta.category;
  node.workspace = workspace;
  return node;
}

GraphNode plain_node(std::string id, std::string label, const char* type,
                     const std::string& workspace) {
  return GraphNode{std::move(id), std::move(label), type, std::nullopt, {}, workspace};
}

// Key to the place of a note in the list.
using KeyMap = std::unordered_map<std::string, std::uint32_t>;

// Later notes replace earlier ones under the same key, whatever the kind.
void enter_note_keys(KeyMap& keys, const NoteMeta& meta, std::uint32_t place) {
  const std::string& path = meta.path;
  keys[unicode_lower(path)] = place;
  keys[unicode_lower(meta.name)] = place;
  keys[unicode_lower(meta.title)] = place;
  if (path.size() >= 3 && ends_with(path, ".md"))
    keys[unicode_lower(std::string_view(path).substr(0, path.size() - 3))] = place;
}

// The notes each note's links resolve to, in link order, looked up on a few
// threads: the key map is only read.
std::vector<std::vector<std::uint32_t>> resolve_links(const std::vector<ScannedNote>& notes,
                                                      const KeyMap& keys) {
  std::vector<std::vector<std::uint32_t>> links(notes.size());
  parallel_for(notes.size(), 256, [&](std::size_t i) {
    for (std::size_t k = 0; k < notes[i].key_count(); ++k) {
      const auto found = keys.find(std::string(notes[i].key(k)));
      if (found != keys.end() && notes[found->second].meta.path != notes[i].meta.path)
        links[i].push_back(found->second);
    }
  });
  return links;
}

}  // namespace

namespace {

LinkGraph build_from_notes(const Vault& vault) {
  const std::vector<ScannedNote> notes = scan_workspace_notes<ScannedNote>(vault, scan_note);
  LinkGraph graph;
  graph.workspace = vault.workspace;
  graph.nodes.reserve(notes.size());

  KeyMap keys;
  keys.reserve(notes.size() * 4);
  for (std::uint32_t i = 0; i < notes.size(); ++i) {
    graph.nodes.push_back(note_node(notes[i], vault.workspace));
    enter_note_keys(keys, notes[i].meta, i);
  }
  const auto links = resolve_links(notes, keys);
  std::size_t edge_count = 0;
  for (std::size_t i = 0; i < notes.size(); ++i)
    edge_count += (notes[i].meta.category.empty() ? 0 : 1) + notes[i].tags.size() + links[i].size();
  graph.edges.reserve(edge_count);

  // The first node of each id: a category or tag id may equal a note path.
  std::unordered_map<std::string, std::uint32_t> node_ids;
  node_ids.reserve(notes.size() * 2);
  for (std::uint32_t i = 0; i < graph.nodes.size(); ++i) node_ids.try_emplace(graph.nodes[i].id, i);
  std::unordered_map<std::string, std::uint32_t> tag_nodes;
  const auto next_place = [&] { return static_cast<std::uint32_t>(graph.nodes.size()); };
  for (std::uint32_t i = 0; i < notes.size(); ++i) {
    const NoteMeta& meta = notes[i].meta;
    if (!meta.category.empty()) {
      std::string id = "cat:" + meta.category;
      const auto [at, fresh] = node_ids.try_emplace(id, next_place());
      if (fresh)
        graph.nodes.push_back(
            plain_node(std::move(id), meta.category, "category", vault.workspace));
      graph.edges.push_back({i, at->second, EdgeRelation::in_category});
    }
    for (const auto& tag : notes[i].tags) {
      std::string id = tag_id_of(tag);
      const auto [at, fresh] = tag_nodes.try_emplace(id, next_place());
      if (fresh) {
        node_ids.try_emplace(id, at->second);
        graph.nodes.push_back(plain_node(id, id, "tag", vault.workspace));
      }
      graph.edges.push_back({i, at->second, EdgeRelation::tagged_with});
    }
    for (const std::uint32_t target : links[i])
      graph.edges.push_back({i, target, EdgeRelation::links_to});
  }
  // The note nodes take their tags only now (the loop above adds nodes),
  // as copies: the scan's own memory lies in the reading threads' arenas,
  // which can hand it back whole only once nothing of it is kept.
  for (std::uint32_t i = 0; i < notes.size(); ++i) graph.nodes[i].tags = notes[i].tags;
  graph.nodes.shrink_to_fit();
  return graph;
}

}  // namespace

LinkGraph link_graph_build(const Vault& vault) {
  LinkGraph graph = build_from_notes(vault);
  hand_back_free_memory();
  return graph;
}

NoteGraph graph_build(const Vault& vault) {
  return note_graph_of(link_graph_build(vault));
}

}  // namespace kestro
