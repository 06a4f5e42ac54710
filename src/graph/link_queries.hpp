// Questions about the links between notes: backlinks with a line of
// context, impact (links in and out, tags), outgoing links, and every
// note's resolved wikilinks. Each query resolves references by its own
// rule on purpose; they are not interchangeable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "graph/note_graph.hpp"
#include "vault/vault.hpp"

namespace kestro {

struct Backlink {
  std::string sourcePath;
  std::string sourceTitle;
  std::string targetPath;
  std::string snippet;

  bool operator==(const Backlink&) const = default;
};

struct OutgoingLink {
  std::string sourcePath;
  std::string targetPath;
  std::string rawLink;

  bool operator==(const OutgoingLink&) const = default;
};

struct NoteImpact {
  std::string notePath;
  std::string noteTitle;
  std::vector<std::string> incomingLinks;
  std::vector<std::string> outgoingLinks;
  std::vector<std::string> tags;
  std::uint64_t totalImpactCount = 0;

  bool operator==(const NoteImpact&) const = default;
};

struct NoteLinks {
  NoteMeta meta;
  std::vector<std::string> links;

  bool operator==(const NoteLinks&) const = default;
};

// The notes linking to the note a path or title names (full Unicode
// lower-casing on both sides), each with the first line of its file that
// contains the reference.
std::vector<Backlink> graph_backlinks(const NoteGraph& graph, std::string_view reference,
                                      const Vault& vault);
// Links in and out of the note a reference names, matched ignoring ASCII
// case only.
NoteImpact graph_impact(const NoteGraph& graph, std::string_view reference);
// The links_to edges leaving `path` (compared after Unicode lower-casing).
std::vector<OutgoingLink> graph_outgoing_links(const std::vector<GraphEdge>& edges,
                                               std::string_view path);
// Every note of the workspace with the notes its wikilinks (outside code)
// name by title, else by name, ignoring ASCII case.
std::vector<NoteLinks> note_links_collect(const Vault& vault);

// The same list as it is collected: each note's links as places in
// `metas`, so that a large workspace keeps one number a link.
struct NoteLinkList {
  std::vector<NoteMeta> metas;
  std::vector<std::vector<std::uint32_t>> links;
};
NoteLinkList note_link_list_collect(const Vault& vault);
// The compact text and the compact text of the value form (keys in byte
// order, when `sorted`), written straight from the list: handed on in
// order, a batch of pieces at a time, never whole in memory; its exact
// size; and the text whole.
void note_links_text_write(const NoteLinkList& list, bool sorted, const TextPieces& take);
std::size_t note_links_text_size(const NoteLinkList& list, bool sorted);
std::string note_links_to_json(const NoteLinkList& list);
std::string note_links_to_sorted_json(const NoteLinkList& list);

std::string backlinks_to_pretty_json(const std::vector<Backlink>& links);
std::string backlinks_to_json(const std::vector<Backlink>& links);
JsonValue backlinks_to_value(const std::vector<Backlink>& links);
std::string outgoing_links_to_pretty_json(const std::vector<OutgoingLink>& links);
std::string outgoing_links_to_json(const std::vector<OutgoingLink>& links);
JsonValue outgoing_links_to_value(const std::vector<OutgoingLink>& links);
std::string impact_to_pretty_json(const NoteImpact& impact);
std::string impact_to_json(const NoteImpact& impact);
JsonValue impact_to_value(const NoteImpact& impact);
std::string note_links_to_json(const std::vector<NoteLinks>& notes);
JsonValue note_links_to_value(const std::vector<NoteLinks>& notes);

}  // namespace kestro
