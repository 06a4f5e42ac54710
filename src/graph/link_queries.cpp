// The link queries over a built graph, and the list of every note's
// resolved wikilinks.
#include "graph/link_queries.hpp"

#include <functional>
#include <unordered_map>

#include "base/json_writer.hpp"
#include "base/text.hpp"
#include "base/unicode_case.hpp"
#include "graph/note_scan.hpp"
#include "markdown/markdown.hpp"
#include "vault/vault.hpp"

namespace kestro {
namespace {

constexpr std::string_view kLinksTo = "links_to";

using NodeTest = std::function<bool(const GraphNode&)>;

// The first note node that passes any test, each node tried with all tests
// before the next one.
const GraphNode* first_note_node(const NoteGraph& graph, const NodeTest& test) {
  for (const auto& node : graph.nodes)
    if (node.nodeType == "note" && test(node)) return &node;
  return nullptr;
}

// Backlinks: id, label or id without ".md", all after full Unicode
// lower-casing.
const GraphNode* resolve_unicode(const NoteGraph& graph, std::string_view reference) {
  const std::string ref = unicode_lower(reference);
  const std::string ref_md = ref + ".md";
  return first_note_node(graph, [&](const GraphNode& node) {
    const std::string id = unicode_lower(node.id);
    return id == ref || unicode_lower(node.label) == ref || id == ref_md;
  });
}

// Impact: the same three tests, folding ASCII letters only; the ".md" test
// wants a lower-case ".md" after exactly the reference.
const GraphNode* resolve_ascii(const NoteGraph& graph, std::string_view reference) {
  return first_note_node(graph, [&](const GraphNode& node) {
    const std::string_view id = node.id;
    return ascii_iequals(id, reference) || ascii_iequals(node.label, reference) ||
           (id.size() == reference.size() + 3 && ends_with(id, ".md") &&
            ascii_iequals(id.substr(0, reference.size()), reference));
  });
}

const GraphNode* node_with_id(const NoteGraph& graph, std::string_view id) {
  for (const auto& node : graph.nodes)
    if (node.id == id) return &node;
  return nullptr;
}

// The first line (without "\r") whose lower-cased form holds `needle`,
// trimmed; empty when the file cannot be read or no line holds it.
std::string snippet_line(const Vault& vault, std::string_view path, std::string_view needle) {
  const auto text = read_note_text(vault, path);
  if (!text) return {};
  for (std::string_view line : split(*text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (unicode_lower(line).find(needle) != std::string::npos)
      return std::string(trim_unicode_space(line));
  }
  return {};
}

Json backlink_record(const Backlink& link) {
  Json obj = Json::object();
  obj["sourcePath"] = link.sourcePath;
  obj["sourceTitle"] = link.sourceTitle;
  obj["targetPath"] = link.targetPath;
  obj["snippet"] = link.snippet;
  return obj;
}

Json outgoing_record(const OutgoingLink& link) {
  Json obj = Json::object();
  obj["sourcePath"] = link.sourcePath;
  obj["targetPath"] = link.targetPath;
  obj["rawLink"] = link.rawLink;
  return obj;
}

Json impact_record(const NoteImpact& impact) {
  Json obj = Json::object();
  obj["notePath"] = impact.notePath;
  obj["noteTitle"] = impact.noteTitle;
  obj["incomingLinks"] = impact.incomingLinks;
  obj["outgoingLinks"] = impact.outgoingLinks;
  obj["tags"] = impact.tags;
  obj["totalImpactCount"] = impact.totalImpactCount;
  return obj;
}

Json note_links_record(const NoteLinks& note) {
  Json obj = Json::object();
  obj["meta"] = note_meta_to_record(note.meta);
  obj["links"] = note.links;
  return obj;
}

template <class T, class F>
Json array_of(const std::vector<T>& items, F record) {
  Json array = Json::array();
  for (const auto& item : items) array.push_back(record(item));
  return array;
}

// What the link list needs of a note, taken on the thread that read it.
struct ScannedLinks {
  NoteMeta meta;
  std::vector<std::string> keys;  // link targets outside code, ASCII lower-cased
};

ScannedLinks scan_links(Note note) {
  ScannedLinks scanned{std::move(note.meta), {}};
  for (const auto& link : extract_wikilinks(note.body))
    scanned.keys.push_back(ascii_lowercase(link.target));
  return scanned;
}

using PlaceMap = std::unordered_map<std::string, std::uint32_t>;

// The title map first: a title beats a name even of a later note.
const std::uint32_t* lookup(const PlaceMap& by_title, const PlaceMap& by_name,
                            const std::string& key) {
  if (auto found = by_title.find(key); found != by_title.end()) return &found->second;
  if (auto found = by_name.find(key); found != by_name.end()) return &found->second;
  return nullptr;
}

void write_meta(JsonTextWriter& out, const NoteMeta& meta, bool sorted) {
  out.begin_object();
  if (sorted) {
    out.key("category");
    out.string(meta.category);
    out.key("created");
    out.string(meta.created);
    out.key("name");
    out.string(meta.name);
    out.key("path");
    out.string(meta.path);
    out.key("tags");
    out.strings(meta.tags);
    out.key("title");
    out.string(meta.title);
    out.key("updated");
    out.string(meta.updated);
  } else {
    out.key("path");
    out.string(meta.path);
    out.key("name");
    out.string(meta.name);
    out.key("category");
    out.string(meta.category);
    out.key("title");
    out.string(meta.title);
    out.key("tags");
    out.strings(meta.tags);
    out.key("created");
    out.string(meta.created);
    out.key("updated");
    out.string(meta.updated);
  }
  out.key("workspace");
  out.string(meta.workspace);
  out.end_object();
}

void write_links(JsonTextWriter& out, const NoteLinkList& list, std::size_t i) {
  out.key("links");
  out.begin_array();
  for (const std::uint32_t target : list.links[i]) out.string(list.metas[target].path);
  out.end_array();
}

// About the size of the compact text, a little more unless strings need
// escapes.
std::size_t link_list_size_hint(const NoteLinkList& list) {
  std::size_t size = 2;
  for (std::size_t i = 0; i < list.metas.size(); ++i) {
    const NoteMeta& meta = list.metas[i];
    size += 120 + meta.path.size() + meta.name.size() + meta.category.size() + meta.title.size() +
            meta.created.size() + meta.updated.size() + meta.workspace.size();
    for (const auto& tag : meta.tags) size += 3 + tag.size();
    for (const std::uint32_t target : list.links[i]) size += 3 + list.metas[target].path.size();
  }
  return size;
}

// {meta, links} in record order, {links, meta} in the value form's.
std::string link_list_text(const NoteLinkList& list, bool sorted) {
  JsonTextWriter out(JsonTextWriter::Form::compact);
  out.reserve(link_list_size_hint(list));
  out.begin_array();
  out.elements(list.metas.size(), [&](JsonTextWriter& piece, std::size_t i) {
    piece.begin_object();
    if (sorted) write_links(piece, list, i);
    piece.key("meta");
    write_meta(piece, list.metas[i], sorted);
    if (!sorted) write_links(piece, list, i);
    piece.end_object();
  });
  out.end_array();
  return out.finish();
}

}  // namespace

std::vector<Backlink> graph_backlinks(const NoteGraph& graph, std::string_view reference,
                                      const Vault& vault) {
  const GraphNode* resolved = resolve_unicode(graph, reference);
  const std::string target = resolved ? resolved->id : std::string(reference);
  const std::string target_lower = unicode_lower(target);
  const std::string q = unicode_lower(reference);
  std::vector<Backlink> links;
  for (const auto& edge : graph.edges) {
    if (edge.relation != kLinksTo || unicode_lower(edge.target) != target_lower) continue;
    const GraphNode* source = node_with_id(graph, edge.source);
    if (source == nullptr) continue;
    links.push_back({source->id, source->label, target, snippet_line(vault, source->id, q)});
  }
  return links;
}

NoteImpact graph_impact(const NoteGraph& graph, std::string_view reference) {
  NoteImpact impact;
  impact.notePath = std::string(reference);
  std::string key;
  if (const GraphNode* node = resolve_ascii(graph, reference)) {
    impact.noteTitle = node->label;
    impact.tags = node->tags;
    key = unicode_lower(node->id);
  } else {
    impact.noteTitle = std::string(reference);
    key = unicode_lower(reference);
  }
  for (const auto& edge : graph.edges) {
    if (edge.relation != kLinksTo) continue;
    if (unicode_lower(edge.target) == key) impact.incomingLinks.push_back(edge.source);
    if (unicode_lower(edge.source) == key) impact.outgoingLinks.push_back(edge.target);
  }
  impact.totalImpactCount = impact.incomingLinks.size() + impact.outgoingLinks.size();
  return impact;
}

std::vector<OutgoingLink> graph_outgoing_links(const std::vector<GraphEdge>& edges,
                                               std::string_view path) {
  const std::string key = unicode_lower(path);
  std::vector<OutgoingLink> links;
  for (const auto& edge : edges)
    if (edge.relation == kLinksTo && unicode_lower(edge.source) == key)
      links.push_back({std::string(path), edge.target, edge.target});
  return links;
}

namespace {

NoteLinkList collect_from_notes(const Vault& vault) {
  std::vector<ScannedLinks> notes = scan_workspace_notes<ScannedLinks>(vault, scan_links);
  PlaceMap by_title;
  PlaceMap by_name;
  for (std::uint32_t i = 0; i < notes.size(); ++i)
    by_title[ascii_lowercase(notes[i].meta.title)] = i;
  for (std::uint32_t i = 0; i < notes.size(); ++i) by_name[ascii_lowercase(notes[i].meta.name)] = i;

  NoteLinkList list;
  list.links.resize(notes.size());
  parallel_for(notes.size(), 256, [&](std::size_t i) {
    for (const auto& key : notes[i].keys) {
      const std::uint32_t* place = lookup(by_title, by_name, key);
      if (place == nullptr || notes[*place].meta.path == notes[i].meta.path) continue;
      list.links[i].push_back(*place);
    }
  });
  list.metas.reserve(notes.size());
  for (auto& note : notes) list.metas.push_back(std::move(note.meta));
  return list;
}

}  // namespace

NoteLinkList note_link_list_collect(const Vault& vault) {
  NoteLinkList list = collect_from_notes(vault);
  hand_back_free_memory();
  return list;
}

std::vector<NoteLinks> note_links_collect(const Vault& vault) {
  const NoteLinkList list = note_link_list_collect(vault);
  std::vector<NoteLinks> result;
  result.reserve(list.metas.size());
  for (std::size_t i = 0; i < list.metas.size(); ++i) {
    NoteLinks entry{list.metas[i], {}};
    for (const std::uint32_t target : list.links[i]) entry.links.push_back(list.metas[target].path);
    result.push_back(std::move(entry));
  }
  return result;
}

std::string note_links_to_json(const NoteLinkList& list) {
  return link_list_text(list, false);
}
std::string note_links_to_sorted_json(const NoteLinkList& list) {
  return link_list_text(list, true);
}

std::string backlinks_to_pretty_json(const std::vector<Backlink>& links) {
  return json_pretty(array_of(links, backlink_record));
}
std::string backlinks_to_json(const std::vector<Backlink>& links) {
  return json_compact(array_of(links, backlink_record));
}
JsonValue backlinks_to_value(const std::vector<Backlink>& links) {
  return to_value(array_of(links, backlink_record));
}
std::string outgoing_links_to_pretty_json(const std::vector<OutgoingLink>& links) {
  return json_pretty(array_of(links, outgoing_record));
}
std::string outgoing_links_to_json(const std::vector<OutgoingLink>& links) {
  return json_compact(array_of(links, outgoing_record));
}
JsonValue outgoing_links_to_value(const std::vector<OutgoingLink>& links) {
  return to_value(array_of(links, outgoing_record));
}
std::string impact_to_pretty_json(const NoteImpact& impact) {
  return json_pretty(impact_record(impact));
}
std::string impact_to_json(const NoteImpact& impact) {
  return json_compact(impact_record(impact));
}
JsonValue impact_to_value(const NoteImpact& impact) {
  return to_value(impact_record(impact));
}
std::string note_links_to_json(const std::vector<NoteLinks>& notes) {
  return json_compact(array_of(notes, note_links_record));
}
JsonValue note_links_to_value(const std::vector<NoteLinks>& notes) {
  return to_value(array_of(notes, note_links_record));
}

}  // namespace kestro
