/*
 * Checks the graph made from a vault's notes, its nodes and edges in order, and the texts written
 * from it. The graph has two shapes: LinkGraph, whose edges hold places in the node list, and
 * NoteGraph, whose edges hold ids; note_graph_of turns the first into the second. record_of builds
 * a tree of the same content, and the library's text of that tree is the measure for the texts
 * written directly. Link scanning, inline tags and lower-casing are tested on plain strings,
 * without a vault.
 */
#include "graph/note_graph.hpp"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <algorithm>
#include <functional>
#include <span>

#include "base/unicode_case.hpp"
#include "link_fixture.hpp"

namespace kestro {
namespace {

using List = std::vector<std::string>;

class Graph : public test::LinkFixture {};

// The workspace is fixed to Default, and a category left out stays nullopt, as it is for tag and
// category nodes.
GraphNode node(std::string id, std::string label, std::string type,
               std::optional<std::string> category = std::nullopt, List tags = {}) {
  return GraphNode{std::move(id),       std::move(label), std::move(type),
                   std::move(category), std::move(tags),  "Default"};
}

TEST_F(Graph, NodesAndEdgesInOrder) {
  const NoteGraph graph = graph_build(vault);
  EXPECT_EQ(graph.workspace, "Default");
  // Notes come first, by path. Then follow category and tag nodes in the order in which the notes
  // first use them: Projects/plan.md brings cat:Projects and its tags, Root.md then brings
  // cat:Uncategorized. The tags ideas and #ideas share the one node #ideas.
  const std::vector<GraphNode> nodes = {
      node("Projects/plan.md", "Plan", "note", "Projects",
           {"ideas", "#ideas", "#q3", "#a.b", "#later"}),
      node("Root.md", "\xC3\x89t\xC3\xA9", "note", "Uncategorized"),
      node("x/a.md", "Same", "note", "x"),
      node("y/b.md", "Same", "note", "y"),
      node("z/crlf.md", "crlf", "note", "z"),
      node("cat:Projects", "Projects", "category"),
      node("#ideas", "#ideas", "tag"),
      node("#q3", "#q3", "tag"),
      node("#a.b", "#a.b", "tag"),
      node("#later", "#later", "tag"),
      node("cat:Uncategorized", "Uncategorized", "category"),
      node("cat:x", "x", "category"),
      node("cat:y", "y", "category"),
      node("cat:z", "z", "category"),
  };
  EXPECT_EQ(graph.nodes, nodes);
  // Edges are grouped by source note; within a note the category comes first, then tags, then
  // links. Nothing is merged, so ideas and #ideas give two equal edges although they share a node.
  const std::vector<GraphEdge> edges = {
      {"Projects/plan.md", "cat:Projects", "in_category"},
      {"Projects/plan.md", "#ideas", "tagged_with"},
      {"Projects/plan.md", "#ideas", "tagged_with"},
      {"Projects/plan.md", "#q3", "tagged_with"},
      {"Projects/plan.md", "#a.b", "tagged_with"},
      {"Projects/plan.md", "#later", "tagged_with"},
      // "Same" names two notes: the later one wins; the self-link and the
      // unknown title give nothing; the link written twice gives two edges.
      {"Projects/plan.md", "y/b.md", "links_to"},
      {"Projects/plan.md", "y/b.md", "links_to"},
      {"Root.md", "cat:Uncategorized", "in_category"},
      {"Root.md", "y/b.md", "links_to"},
      {"Root.md", "Projects/plan.md", "links_to"},
      {"x/a.md", "cat:x", "in_category"},
      {"x/a.md", "Projects/plan.md", "links_to"},  // inside a code block
      {"y/b.md", "cat:y", "in_category"},
      {"y/b.md", "Projects/plan.md", "links_to"},
      {"y/b.md", "Root.md", "links_to"},  // [[Été]] by Unicode lower-casing
      {"z/crlf.md", "cat:z", "in_category"},
      {"z/crlf.md", "Projects/plan.md", "links_to"},
  };
  EXPECT_EQ(graph.edges, edges);
}

TEST_F(Graph, LaterTitleBeatsEarlierName) {
  note("a/target.md", "first");
  note("b/other.md", "---\ntitle: target\n---\n\nsecond");
  // [[TARGET]] folds to target, the file name of a/target.md and the title of b/other.md, and the
  // title wins even though its note comes later. [[a/target]] is a path without its ending and
  // still reaches a/target.md.
  note("c/linker.md", "[[TARGET]] [[target.md]] [[a/target]]");
  const NoteGraph graph = graph_build(vault);
  List targets;
  for (const auto& e : graph.edges)
    if (e.source == "c/linker.md" && e.relation == "links_to") targets.push_back(e.target);
  // [[target.md]] is no key at all: only paths lose their ".md".
  EXPECT_EQ(targets, (List{"b/other.md", "a/target.md"}));
}

TEST_F(Graph, FileHoldsTheIndentedGraphWithoutFinalLineBreak) {
  Vault empty{vault.root, "Empty"};
  const NoteGraph none = graph_build(empty);
  EXPECT_EQ(none, (NoteGraph{"Empty", {}, {}}));
  graph_file_write(none, empty);
  EXPECT_EQ(test::read_text(workspace_dir(empty) / ".kestro" / "graph.json"),
            "{\n  \"workspace\": \"Empty\",\n  \"nodes\": [],\n  \"edges\": []\n}");

  const NoteGraph graph = graph_build(vault);
  graph_file_write(graph, vault);
  const std::string text = test::read_text(ws() / ".kestro" / "graph.json");
  EXPECT_EQ(text, graph_to_pretty_json(graph));
  EXPECT_NE(text.back(), '\n');
  EXPECT_FALSE(std::filesystem::exists(ws() / ".kestro" / "graph.json.tmp"));
}

// What stands at graph.json is replaced, never written through: the old
// file is gone afterwards and a file a link points to is left alone.
TEST_F(Graph, FileReplacesWhatStandsThere) {
  const std::filesystem::path folder = ws() / ".kestro";
  const std::filesystem::path outside = vault.root / "outside.txt";
  const NoteGraph graph = graph_build(vault);
  // The first old file is 1 << 20 = 1,048,576 bytes, so bytes left over from it would show behind
  // the new text. The second is a link whose target must keep its text.
  const std::function<void()> olds[] = {
      [&] { test::write_text(folder / "graph.json", std::string(1 << 20, 'x')); },
      [&] { std::filesystem::create_symlink(outside, folder / "graph.json"); },
  };
  for (const auto& put_old : olds) {
    test::write_text(outside, "outside");
    std::filesystem::create_directories(folder);
    // create_symlink throws when the name is taken, so the file from the first round has to go.
    // remove acts on the entry itself and gives no error when there is none.
    std::filesystem::remove(folder / "graph.json");
    put_old();
    graph_file_write(graph, vault);
    graph_file_wait_for_removal();
    // Reading the text alone would not tell a replaced link from one written through, as both
    // would read the same.
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "graph.json"));
    EXPECT_EQ(test::read_text(folder / "graph.json"), graph_to_pretty_json(graph));
    EXPECT_FALSE(std::filesystem::exists(folder / "graph.json.tmp"));
    EXPECT_EQ(test::read_text(outside), "outside");
  }
}

TEST_F(Graph, FileWriteIgnoresFailures) {
  // No folder can be made where a file stands; the write has to come back without throwing and
  // leave that file as it was.
  test::write_text(ws() / ".kestro", "a file where the folder belongs");
  graph_file_write(graph_build(vault), vault);
  EXPECT_EQ(test::read_text(ws() / ".kestro"), "a file where the folder belongs");
  // A folder where the file belongs: nothing replaced, no temporary file left.
  Vault other{vault.root, "Other"};
  std::filesystem::create_directories(workspace_dir(other) / ".kestro" / "graph.json");
  graph_file_write(graph_build(other), other);
  EXPECT_TRUE(std::filesystem::is_directory(workspace_dir(other) / ".kestro" / "graph.json"));
  EXPECT_FALSE(std::filesystem::exists(workspace_dir(other) / ".kestro" / "graph.json.tmp"));
}

TEST(GraphJson, FormsKeepKeysAndNullCategory) {
  const NoteGraph graph{"W",
                        {GraphNode{"a.md", "A", "note", "C", {"t"}, "W"},
                         GraphNode{"#t", "#t", "tag", std::nullopt, {}, "W"}},
                        {GraphEdge{"a.md", "#t", "tagged_with"}}};
  // The compact form keeps the members in record order; a missing category is written as null and
  // empty tags as [], so both nodes have the same six members.
  EXPECT_EQ(
      graph_to_json(graph),
      "{\"workspace\":\"W\",\"nodes\":[{\"id\":\"a.md\",\"label\":\"A\",\"nodeType\":\"note\","
      "\"category\":\"C\",\"tags\":[\"t\"],\"workspace\":\"W\"},{\"id\":\"#t\",\"label\":\"#t\","
      "\"nodeType\":\"tag\",\"category\":null,\"tags\":[],\"workspace\":\"W\"}],\"edges\":"
      "[{\"source\":\"a.md\",\"target\":\"#t\",\"relation\":\"tagged_with\"}]}");
  EXPECT_EQ(
      graph_to_sorted_json(graph),
      "{\"edges\":[{\"relation\":\"tagged_with\",\"source\":\"a.md\",\"target\":\"#t\"}],"
      "\"nodes\":[{\"category\":\"C\",\"id\":\"a.md\",\"label\":\"A\",\"nodeType\":\"note\","
      "\"tags\":[\"t\"],\"workspace\":\"W\"},{\"category\":null,\"id\":\"#t\",\"label\":\"#t\","
      "\"nodeType\":\"tag\",\"tags\":[],\"workspace\":\"W\"}],\"workspace\":\"W\"}");
}

// The graph as a tree of the library's JSON, member by member: what the
// texts written straight from the graph must read as, byte for byte.
Json record_of(const NoteGraph& graph) {
  // Started as an array, since a default Json is null and a graph without nodes would print null
  // in place of [].
  Json nodes = Json::array();
  for (const auto& n : graph.nodes)
    nodes.push_back(Json{{"id", n.id},
                         {"label", n.label},
                         {"nodeType", n.nodeType},
                         {"category", n.category ? Json(*n.category) : Json(nullptr)},
                         {"tags", n.tags},
                         {"workspace", n.workspace}});
  Json edges = Json::array();
  for (const auto& e : graph.edges)
    edges.push_back(Json{{"source", e.source}, {"target", e.target}, {"relation", e.relation}});
  return Json{{"workspace", graph.workspace}, {"nodes", nodes}, {"edges", edges}};
}

TEST_F(Graph, TextsReadAsTheRecordInEveryForm) {
  // Names and tags that need escapes; note paths equal to a tag id and to
  // a category id.
  note("q/say \"hi\" \\ now.md",
       "---\ntitle: \"tab\\there\"\ntags:\n- \"a\\\"b\"\n---\n\n[[Plan]] #x #x.md\n");
  // The path of this note equals the id of the tag #x.md in the note above. The tag still gets a
  // node of its own, so the id occurs twice.
  note("#x.md", "[[say \"hi\" \\ now]]");
  note("cat:c.md", "[[n]]");
  // The folder c.md makes the category id cat:c.md, which is already the path of the note above.
  // No category node is added, and the category edge of this note ends at that note.
  note("c.md/n.md", "[[cat:c]]");
  const LinkGraph built = link_graph_build(vault);
  const NoteGraph graph = note_graph_of(built);
  EXPECT_EQ(graph, graph_build(vault));
  const Json record = record_of(graph);
  const auto with_id = [&](const std::string& id) {
    return std::count_if(graph.nodes.begin(), graph.nodes.end(),
                         [&](const GraphNode& n) { return n.id == id; });
  };
  EXPECT_EQ(with_id("#x.md"), 2) << "the note and the tag";
  EXPECT_EQ(with_id("cat:c.md"), 1) << "the note stands for the category";
  EXPECT_EQ(graph_to_json(built), json_compact(record));
  EXPECT_EQ(graph_to_pretty_json(built), json_pretty(record));
  // to_value puts the keys in byte order, so its compact text is what the sorted form has to
  // equal.
  EXPECT_EQ(graph_to_sorted_json(built), json_compact(to_value(record)));
  EXPECT_EQ(graph_to_json(graph), json_compact(record));
  EXPECT_EQ(graph_to_pretty_json(graph), json_pretty(record));
  EXPECT_EQ(graph_to_sorted_json(graph), json_compact(to_value(record)));
  EXPECT_EQ(graph_to_value(graph), to_value(record));

  graph_file_write(built, vault);
  EXPECT_EQ(test::read_text(ws() / ".kestro" / "graph.json"), json_pretty(record));
  EXPECT_FALSE(std::filesystem::exists(ws() / ".kestro" / "graph.json.tmp"));
}

// Names that need every kind of escape, in a graph made by hand: each form
// written piece by piece reads as the library's text of the same record,
// with its size known ahead, and the graph file holds the indented one.
TEST_F(Graph, AwkwardNamesInEveryForm) {
  const std::vector<std::string> names = {
      "plain",
      "q\"uote\"",
      "back\\slash",
      "tab\tline\nfeed\r",
      "\b\f\x01\x1f",
      "del\x7f",
      "\xC3\xA9t\xC3\xA9",
      "\xF0\x9F\x98\x80 \xE2\x80\xA8",
      "cat:x\"",
      "#t\\",
      "",
      "bad\xff",
  };
  LinkGraph built{"W\"s", {}, {}};
  for (const auto& name : names) {
    built.nodes.push_back(GraphNode{name + ".md", name, "note", name, {name, "#" + name}, "W\"s"});
  }
  // Both the number of notes, 12, and the place of the category node added next.
  const auto first_plain = static_cast<std::uint32_t>(built.nodes.size());
  built.nodes.push_back(
      GraphNode{"cat:" + names[1], names[1], "category", std::nullopt, {}, "W\"s"});
  // Each note gets three edges, 36 in all. The link goes to the next note and wraps at the end:
  // from place 11, (11 + 1) % 12 gives 0. The tag edge points back at its own note, which is
  // enough here, where only the texts count.
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    built.edges.push_back({i, first_plain, EdgeRelation::in_category});
    built.edges.push_back({i, (i + 1) % first_plain, EdgeRelation::links_to});
    built.edges.push_back({i, i, EdgeRelation::tagged_with});
  }
  const NoteGraph graph = note_graph_of(built);
  const Json record = record_of(graph);
  const std::pair<GraphForm, std::string> forms[] = {
      {GraphForm::compact, json_compact(record)},
      {GraphForm::pretty, json_pretty(record)},
      {GraphForm::sorted, json_compact(to_value(record))},
  };
  for (const auto& [form, expected] : forms) {
    std::string pieces;
    // The writer hands over the text in batches of pieces; joined in order they must be the whole
    // text, whose length in bytes graph_text_size has to name exactly.
    graph_text_write(built, form, [&](std::span<const std::string> batch) {
      for (const auto& piece : batch) pieces += piece;
    });
    EXPECT_EQ(pieces, expected);
    EXPECT_EQ(graph_text_size(built, form), expected.size());
  }
  // The places form: the same nodes, and each edge three numbers that name
  // the record's ends and relation; the members in record or byte order.
  for (const auto& [form, keys] :
       {std::pair{GraphForm::compact, List{"workspace", "nodes", "edges", "relations"}},
        std::pair{GraphForm::sorted, List{"edges", "nodes", "relations", "workspace"}}}) {
    std::string text;
    graph_text_write(
        built, form,
        [&](std::span<const std::string> batch) {
          for (const auto& piece : batch) text += piece;
        },
        GraphEnds::places);
    EXPECT_EQ(graph_text_size(built, form, GraphEnds::places), text.size());
    const Json read = Json::parse(text);
    List read_keys;
    // This check relies on Json keeping members in the order read.
    for (const auto& [key, value] : read.items()) read_keys.push_back(key);
    EXPECT_EQ(read_keys, keys);
    // Compared as texts: a name that is no UTF-8 reads back replaced.
    const auto same = [](const Json& a, const Json& b) {
      return json_compact(a) == json_compact(b);
    };
    EXPECT_TRUE(same(read["workspace"], record["workspace"]));
    EXPECT_TRUE(same(to_value(read["nodes"]), to_value(record["nodes"])));
    const Json& numbers = read["edges"];
    // Source, target and relation take one number each, so 36 edges make 108. The loop below reads
    // up to 3 * k + 2, hence the ASSERT.
    ASSERT_EQ(numbers.size(), 3 * record["edges"].size());
    for (std::size_t k = 0; k < record["edges"].size(); ++k) {
      const Json& edge = record["edges"][k];
      // A number is a place in the nodes list. For k = 0 the source is 0, the id plain.md, and the
      // target is 12, the category node.
      const auto end = [&](std::size_t at) {
        return read["nodes"][numbers[at].get<std::size_t>()]["id"];
      };
      EXPECT_TRUE(same(end(3 * k), edge["source"])) << k;
      EXPECT_TRUE(same(end(3 * k + 1), edge["target"])) << k;
      EXPECT_TRUE(same(read["relations"][numbers[3 * k + 2].get<std::size_t>()], edge["relation"]))
          << k;
    }
    // Parsed and written again by the library, the text must come out the same, so spacing and
    // escapes are checked as well.
    EXPECT_EQ(text, form == GraphForm::sorted ? json_compact(to_value(read)) : json_compact(read));
  }
  EXPECT_EQ(graph_to_json(graph), json_compact(record));
  EXPECT_EQ(graph_to_pretty_json(graph), json_pretty(record));
  EXPECT_EQ(graph_to_sorted_json(graph), json_compact(to_value(record)));
  graph_file_write(built, vault);
  EXPECT_EQ(test::read_text(ws() / ".kestro" / "graph.json"), json_pretty(record));
}

// A note that does not read as text is left out, as a listing leaves it
// out: no node, and links to it resolve to nothing.
TEST_F(Graph, UnreadableNoteIsLeftOut) {
  // The front matter is readable, but the bytes 0xff 0xfe in the body are no UTF-8, and that drops
  // the whole note. Its title and its file name must both lead nowhere.
  test::write_text(ws() / "w" / "broken.md", "---\ntitle: Broken\n---\n\xff\xfe [[Plan]]");
  note("w/linker.md", "[[Broken]] [[broken]]");
  const NoteGraph graph = graph_build(vault);
  for (const auto& n : graph.nodes) EXPECT_NE(n.id, "w/broken.md");
  for (const auto& e : graph.edges) {
    EXPECT_NE(e.source, "w/broken.md");
    EXPECT_NE(e.target, "w/broken.md");
  }
  EXPECT_TRUE(std::any_of(graph.nodes.begin(), graph.nodes.end(),
                          [](const GraphNode& n) { return n.id == "w/linker.md"; }));
}

TEST(GraphLinkTargets, ScannerCases) {
  // The label after | is dropped and blanks around the target are cut; a target that is then empty
  // gives nothing. A single ] and a line break may stand inside, and code marks do not hide a
  // link.
  EXPECT_EQ(graph_link_targets("[[Plan|the plan]] [[ plan ]] [[a]b]] [[ ]] [[x\ny]] `[[code]]`"),
            (List{"Plan", "plan", "a]b", "x\ny", "code"}));
  // A link runs from its [[ to the next ]], so the second [[ becomes part of the target; [[c is
  // not closed and gives nothing.
  EXPECT_EQ(graph_link_targets("[[a [[b]] [x] [[c"), (List{"a [[b"}));
  EXPECT_EQ(graph_link_targets("[[\xC2\xA0t\xC2\xA0|l]]"), (List{"t"}));
}

struct TagCase {
  const char* body;
  List tags;
};

TEST(InlineTags, Words) {
  // A tag is a word that starts with #: (#x) gives none, #x, loses its comma, #2024 has only
  // digits and is dropped, #q3 stays. A code block opened with backticks is closed by tildes and
  // the other way round, so #after and #out count. Repeats are listed once.
  const std::vector<TagCase> cases = {
      {"# Title\n#Title ##Title (#x) #x, #2024 #q3 #a.b", {"#Title", "#x", "#q3", "#a.b"}},
      {"```js\n#later\n~~~\n#after", {"#after"}},
      {"~~~\n#in\n```\n#out\r\n  ```\n#fenced", {"#out"}},
      {"#a-b_c/d/ #-x- #_ #dup #dup", {"#a-b_c/d/", "#-x-", "#_", "#dup"}},
      // Indic vowel signs are Alphabetic and stay inside a tag; other
      // scripts' digits are numbers.
      {"#\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80, "
       "#\xE0\xA5\xA8\xE0\xA5\xA6 #\xC2\xBD #caf\xC3\xA9\xE2\x80\x9D",
       {"#\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82\xE0\xA4\xA6\xE0\xA5\x80", "#caf\xC3\xA9"}},
      {"a\xE3\x80\x80#wide\xC2\xA0#nbsp", {"#wide", "#nbsp"}},
  };
  for (const auto& c : cases) EXPECT_EQ(extract_inline_tags(c.body), c.tags) << c.body;
}

TEST(UnicodeLower, RootLocaleWhateverTheDefault) {
  const std::string before = uloc_getDefault();
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault("tr_TR", &status);
  EXPECT_EQ(unicode_lower("I"), "i");
  EXPECT_EQ(unicode_lower("\xC4\xB0"
                          "X"),
            "i\xCC\x87x");  // İ becomes i + U+0307
  // The Greek capital sigma stands alone after a space, so it becomes U+03C3 and not the final
  // form U+03C2.
  EXPECT_EQ(unicode_lower("\xC3\x89T\xC3\x89 \xCE\xA3"), "\xC3\xA9t\xC3\xA9 \xCF\x83");
  // The default locale holds for the whole process, so later tests would see tr_TR without this.
  uloc_setDefault(before.c_str(), &status);
}

}  // namespace
}  // namespace kestro
