// The link queries over a built graph, and the list of every note's
// resolved wikilinks.
#include "graph/link_queries.hpp"

#include <array>
#include <functional>
#include <span>

#include "base/json_writer.hpp"
#include "base/text.hpp"
#include "base/unicode_case.hpp"
#include "graph/note_scan.hpp"
#include "graph/object_layout.hpp"
#include "graph/place_table.hpp"
#include "markdown/markdown.hpp"
#include "vault/vault.hpp"

namespace kestro {
namespace {

// Edges with another relation are ignored by the queries below.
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
  // The reference is folded once here, while the id and label are folded again for each node
  // tried.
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

// The id is compared exactly, with no case folding, unlike in the two resolvers above.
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
    // Only the line is folded here, so the caller must pass a needle that is already lower-cased.
    // An empty needle is found at once and gives the first line.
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
  // Starting from an explicit array makes an empty list come out as an empty array.
  Json array = Json::array();
  for (const auto& item : items) array.push_back(record(item));
  return array;
}

// What the link list needs of a note, taken on the thread that read it.
struct ScannedLinks {
  NoteMeta meta;
  PackedTexts keys;  // link targets outside code, ASCII lower-cased
};

ScannedLinks scan_links(Note note) {
  // Only the meta is moved out of the note, so its body can still be read below. The body goes
  // away with the note when the function returns, which leaves just the meta and the keys in
  // memory.
  ScannedLinks scanned{std::move(note.meta), {}};
  for (const auto& link : extract_wikilinks(note.body))
    scanned.keys.add(ascii_lowercase(link.target));
  return scanned;
}

// The title table first: a title beats a name even of a later note.
const std::uint32_t* lookup(const PlaceTable& by_title, const PlaceTable& by_name,
                            std::string_view key) {
  if (const std::uint32_t* found = by_title.find(key)) return found;
  return by_name.find(key);
}

// The order is a contract with EntryText::values, which fills its slots by these positions: path
// is 0, tags is 4, workspace is 7. A change here needs the same change there.
constexpr std::array<std::string_view, 8> kMetaKeys = {"path", "name",    "category", "title",
                                                       "tags", "created", "updated",  "workspace"};
constexpr std::array<std::string_view, 2> kEntryKeys = {"meta", "links"};

// One entry {meta, links} (the value form: {links, meta} with the meta's
// keys in byte order), compact, made in scratch buffers that the next
// entry reuses.
class EntryText {
 public:
  // The list is kept by reference and must outlive this object. The paths are prepared once for
  // all entries, since a note that many others link to has its path written many times. The two
  // layouts take the key order from `sorted`, while values() hands over its values in the same
  // order either way.
  EntryText(const NoteLinkList& list, bool sorted)
      : list_(list),
        paths_(list.metas, [](const NoteMeta& meta) -> std::string_view { return meta.path; }),
        meta_layout_(kMetaKeys, sorted, false),
        entry_layout_(kEntryKeys, sorted, false) {}

  void write(std::string& out, std::size_t i) const {
    // One scratch per thread lets several threads write entries through the same const object
    // without sharing buffers.
    thread_local Scratch scratch;
    entry_layout_.write(out, values(i, scratch));
  }
  std::size_t size(std::size_t i) const {
    thread_local Scratch scratch;
    return entry_layout_.size(values(i, scratch));
  }

 private:
  struct Scratch {
    std::string meta;
    std::string fields;
    std::string links;
  };

  // The returned views point into `scratch`, so they must be used before the next call that reuses
  // the same scratch.
  std::array<std::string_view, 2> values(std::size_t i, Scratch& scratch) const {
    const NoteMeta& meta = list_.metas[i];
    std::string& fields = scratch.fields;
    fields.clear();
    // Value k lies between ends[k] and ends[k + 1] in `fields`. Path "a.md" takes 6 bytes with its
    // quotes, so ends[1] is 6; name "a" takes 3, so ends[2] is 9 and value 1 is the 3 bytes from
    // offset 6.
    std::array<std::size_t, 9> ends{};
    const auto add = [&](std::size_t k, const std::string& text) {
      append_json_string(fields, text);
      ends[k + 1] = fields.size();
    };
    add(0, meta.path);
    add(1, meta.name);
    add(2, meta.category);
    add(3, meta.title);
    // The tags are an array, so slot 4 is built by hand and its end is set in ends[5], where the
    // next add() expects its own start.
    fields += '[';
    for (std::size_t t = 0; t < meta.tags.size(); ++t) {
      if (t > 0) fields += ',';
      append_json_string(fields, meta.tags[t]);
    }
    fields += ']';
    ends[5] = fields.size();
    add(5, meta.created);
    add(6, meta.updated);
    add(7, meta.workspace);
    // The views are cut only after the last append, because a growing string may move its bytes
    // and leave earlier views dangling.
    std::array<std::string_view, 8> meta_values;
    for (std::size_t k = 0; k < 8; ++k)
      meta_values[k] = std::string_view(fields).substr(ends[k], ends[k + 1] - ends[k]);
    scratch.meta.clear();
    meta_layout_.write(scratch.meta, meta_values);

    std::string& links = scratch.links;
    links = "[";
    const auto& targets = list_.links[i];
    for (std::size_t t = 0; t < targets.size(); ++t) {
      if (t > 0) links += ',';
      // A target is an index into list_.metas, and paths_ was built from the same vector, so the
      // same index finds its path.
      links += paths_[targets[t]];
    }
    links += ']';
    // The order must match kEntryKeys: meta first, then links, whether or not the output is
    // sorted.
    return {scratch.meta, links};
  }

  const NoteLinkList& list_;
  QuotedTexts paths_;
  ObjectLayout<8> meta_layout_;
  ObjectLayout<2> entry_layout_;
};

}  // namespace

std::vector<Backlink> graph_backlinks(const NoteGraph& graph, std::string_view reference,
                                      const Vault& vault) {
  const GraphNode* resolved = resolve_unicode(graph, reference);
  // A reference that matches no note is used as the target itself, so edges that point at a name
  // without a note can still be listed.
  const std::string target = resolved ? resolved->id : std::string(reference);
  const std::string target_lower = unicode_lower(target);
  // Edges are matched by the resolved id, but the snippet is searched by what the caller asked
  // for. With "Plan" resolved to "notes/plan.md", edges must point to "notes/plan.md" while the
  // snippet is the first line that holds "plan".
  const std::string q = unicode_lower(reference);
  std::vector<Backlink> links;
  for (const auto& edge : graph.edges) {
    if (edge.relation != kLinksTo || unicode_lower(edge.target) != target_lower) continue;
    const GraphNode* source = node_with_id(graph, edge.source);
    // An edge whose source is not a node of the graph has no title to show and is left out.
    if (source == nullptr) continue;
    // Each matching edge adds one entry and reads the source note again, so two edges from the
    // same note give two entries.
    links.push_back({source->id, source->label, target, snippet_line(vault, source->id, q)});
  }
  return links;
}

NoteImpact graph_impact(const NoteGraph& graph, std::string_view reference) {
  NoteImpact impact;
  // The path reported is the reference as it was given, even when it resolves to a node with
  // another id. Only the edge matching below uses the node's id.
  impact.notePath = std::string(reference);
  std::string key;
  if (const GraphNode* node = resolve_ascii(graph, reference)) {
    impact.noteTitle = node->label;
    impact.tags = node->tags;
    key = unicode_lower(node->id);
  } else {
    // An unknown reference still gives a result: it serves as its own title, the tags stay empty,
    // and edges are matched against its lower-cased text.
    impact.noteTitle = std::string(reference);
    key = unicode_lower(reference);
  }
  for (const auto& edge : graph.edges) {
    if (edge.relation != kLinksTo) continue;
    // The two tests are independent, so an edge from a note to itself lands in both lists and adds
    // 2 to the total.
    if (unicode_lower(edge.target) == key) impact.incomingLinks.push_back(edge.source);
    if (unicode_lower(edge.source) == key) impact.outgoingLinks.push_back(edge.target);
  }
  impact.totalImpactCount = impact.incomingLinks.size() + impact.outgoingLinks.size();
  return impact;
}

// The path is compared with edge sources only by lower-cased text. Labels and ids without ".md"
// are not tried, so the caller has to pass the full id.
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
  // Both tables map a lower-cased key to the note's index in `notes`. They must be complete before
  // any link is looked up, since a note may link to one that comes later in the scan.
  PlaceTable by_title(notes.size());
  PlaceTable by_name(notes.size());
  for (std::uint32_t i = 0; i < notes.size(); ++i)
    by_title.assign(ascii_lowercase(notes[i].meta.title), i);
  for (std::uint32_t i = 0; i < notes.size(); ++i)
    by_name.assign(ascii_lowercase(notes[i].meta.name), i);

  NoteLinkList list;
  // The outer vector gets its full size before the parallel loop, so each iteration writes only
  // its own slot and no lock is needed. The tables and notes are only read there.
  list.links.resize(notes.size());
  parallel_for(notes.size(), 256, [&](std::size_t i) {
    const PackedTexts& keys = notes[i].keys;
    list.links[i].reserve(keys.count());
    for (std::size_t k = 0; k < keys.count(); ++k) {
      const std::uint32_t* place = lookup(by_title, by_name, keys[k]);
      // Links that match no note are dropped, and so are links from a note to itself. Repeats
      // stay: two links to the same note give its index twice.
      if (place == nullptr || notes[*place].meta.path == notes[i].meta.path) continue;
      list.links[i].push_back(*place);
    }
  });
  list.metas.reserve(notes.size());
  // The metas are moved only now because the parallel loop still reads their paths. The order is
  // kept, so metas[i] belongs to links[i] and the stored indexes stay valid.
  for (auto& note : notes) list.metas.push_back(std::move(note.meta));
  return list;
}

}  // namespace

NoteLinkList note_link_list_collect(const Vault& vault) {
  // The scan runs in its own function so that its notes and tables are destroyed before the free
  // memory is handed back on the next line.
  NoteLinkList list = collect_from_notes(vault);
  hand_back_free_memory();
  return list;
}

std::vector<NoteLinks> note_links_collect(const Vault& vault) {
  const NoteLinkList list = note_link_list_collect(vault);
  std::vector<NoteLinks> result;
  result.reserve(list.metas.size());
  for (std::size_t i = 0; i < list.metas.size(); ++i) {
    // The meta is copied rather than moved, because later entries may still need the path of this
    // note.
    NoteLinks entry{list.metas[i], {}};
    for (const std::uint32_t target : list.links[i]) entry.links.push_back(list.metas[target].path);
    result.push_back(std::move(entry));
  }
  return result;
}

// The array goes out in order through `take`: the opening bracket, the entries with commas between
// them, then the closing bracket. An empty list still gives both brackets.
void note_links_text_write(const NoteLinkList& list, bool sorted, const TextPieces& take) {
  const EntryText entries(list, sorted);
  const std::string open = "[";
  take(std::span<const std::string>(&open, 1));
  write_element_pieces(
      list.metas.size(), ",", [&](std::string& out, std::size_t i) { entries.write(out, i); },
      take);
  const std::string close = "]";
  take(std::span<const std::string>(&close, 1));
}

std::size_t note_links_text_size(const NoteLinkList& list, bool sorted) {
  const EntryText entries(list, sorted);
  // This has to count just what note_links_text_write emits: 2 bytes for the brackets and one
  // comma before each entry but the first. Entries of 40 and 50 bytes make 2 + 40 + 1 + 50 = 93.
  std::size_t size = 2;
  for (std::size_t i = 0; i < list.metas.size(); ++i) size += (i > 0 ? 1 : 0) + entries.size(i);
  return size;
}

namespace {

std::string link_list_text(const NoteLinkList& list, bool sorted) {
  std::string text;
  // Measuring first builds each entry twice, but the text can then be appended without the string
  // growing and copying itself.
  text.reserve(note_links_text_size(list, sorted));
  note_links_text_write(list, sorted, [&](std::span<const std::string> pieces) {
    for (const auto& piece : pieces) text += piece;
  });
  return text;
}

}  // namespace

std::string note_links_to_json(const NoteLinkList& list) {
  return link_list_text(list, false);
}
// Same entries as note_links_to_json, with the keys in byte order, so "links" comes before "meta".
std::string note_links_to_sorted_json(const NoteLinkList& list) {
  return link_list_text(list, true);
}

// The pretty, compact and value forms share one record function, so a field added there shows up
// in all three.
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
// This overload takes the expanded form, where links are already paths, and builds the whole Json
// tree first; the NoteLinkList overload writes its text directly.
std::string note_links_to_json(const std::vector<NoteLinks>& notes) {
  return json_compact(array_of(notes, note_links_record));
}
JsonValue note_links_to_value(const std::vector<NoteLinks>& notes) {
  return to_value(array_of(notes, note_links_record));
}

}  // namespace kestro
