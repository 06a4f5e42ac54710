// Building the link graph of a workspace from its notes on disk.
#include "graph/note_graph.hpp"

#include <algorithm>

#include "base/parallel_for.hpp"
#include "base/text.hpp"
#include "base/unicode_case.hpp"
#include "graph/note_scan.hpp"
#include "graph/place_table.hpp"
#include "vault/vault.hpp"

namespace kestro {
namespace {

// What the graph needs of a note, taken on the thread that read it: the
// body itself is gone once its tags and links are out.
struct ScannedNote {
  NoteMeta meta;
  std::vector<std::string> tags;  // merged: front matter, then inline
  PackedTexts links;              // the link targets, lower-cased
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
  ScannedNote scanned{{}, merged_tags(note), {}};
  visit_graph_link_targets(
      note.body, [&](std::string_view target) { scanned.links.add(unicode_lower(target)); });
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

// Key to the place of a note: its path, name and title, and its path
// without ".md", lower-cased; a later note replaces an earlier one under the
// same key, whatever the kind.
// The keys are lower-cased and hashed on a few threads, and entered in
// note order on one.
PlaceTable note_keys(const std::vector<ScannedNote>& notes) {
  struct NoteKeys {
    PackedTexts texts;
    std::vector<std::uint32_t> hashes;
  };
  std::vector<NoteKeys> lowered(notes.size());
  parallel_for(notes.size(), 1024, [&](std::size_t i) {
    const NoteMeta& meta = notes[i].meta;
    const std::string& path = meta.path;
    NoteKeys& keys = lowered[i];
    keys.texts.add(unicode_lower(path));
    keys.texts.add(unicode_lower(meta.name));
    keys.texts.add(unicode_lower(meta.title));
    if (path.size() >= 3 && ends_with(path, ".md"))
      keys.texts.add(unicode_lower(std::string_view(path).substr(0, path.size() - 3)));
    for (std::size_t k = 0; k < keys.texts.count(); ++k)
      keys.hashes.push_back(PlaceTable::hash_of(keys.texts[k]));
  });
  PlaceTable keys(notes.size() * 4);
  for (std::uint32_t i = 0; i < notes.size(); ++i) {
    const NoteKeys& note = lowered[i];
    for (std::size_t k = 0; k < note.texts.count(); ++k)
      keys.assign_hashed(note.texts[k], note.hashes[k], i);
  }
  return keys;
}

// The notes each note's links resolve to, in link order, looked up on a few
// threads: the key table is only read.
std::vector<std::vector<std::uint32_t>> resolve_links(const std::vector<ScannedNote>& notes,
                                                      const PlaceTable& keys) {
  std::vector<std::vector<std::uint32_t>> links(notes.size());
  parallel_for(notes.size(), 256, [&](std::size_t i) {
    const PackedTexts& targets = notes[i].links;
    links[i].reserve(targets.count());
    for (std::size_t k = 0; k < targets.count(); ++k) {
      // A listing names each file by one path, so the note itself is the
      // only one with its own path.
      const std::uint32_t* found = keys.find(targets[k]);
      if (found != nullptr && *found != i) links[i].push_back(*found);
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

  graph.nodes.resize(notes.size());
  parallel_for(notes.size(), 1024,
               [&](std::size_t i) { graph.nodes[i] = note_node(notes[i], vault.workspace); });
  const auto links = resolve_links(notes, note_keys(notes));
  std::size_t edge_count = 0;
  for (std::size_t i = 0; i < notes.size(); ++i)
    edge_count += (notes[i].meta.category.empty() ? 0 : 1) + notes[i].tags.size() + links[i].size();
  graph.edges.reserve(edge_count);

  // The first node of each id: a category or tag id may equal a note path.
  PlaceTable node_ids(notes.size() * 2);
  for (std::uint32_t i = 0; i < graph.nodes.size(); ++i) node_ids.emplace(graph.nodes[i].id, i);
  PlaceTable tag_nodes;
  const auto next_place = [&] { return static_cast<std::uint32_t>(graph.nodes.size()); };
  std::string id;
  for (std::uint32_t i = 0; i < notes.size(); ++i) {
    const NoteMeta& meta = notes[i].meta;
    if (!meta.category.empty()) {
      id = "cat:";
      id += meta.category;
      const auto [at, fresh] = node_ids.emplace(id, next_place());
      if (fresh) graph.nodes.push_back(plain_node(id, meta.category, "category", vault.workspace));
      graph.edges.push_back({i, at, EdgeRelation::in_category});
    }
    for (const auto& tag : notes[i].tags) {
      id = tag_id_of(tag);
      const auto [at, fresh] = tag_nodes.emplace(id, next_place());
      if (fresh) {
        node_ids.emplace(id, at);
        graph.nodes.push_back(plain_node(id, id, "tag", vault.workspace));
      }
      graph.edges.push_back({i, at, EdgeRelation::tagged_with});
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
