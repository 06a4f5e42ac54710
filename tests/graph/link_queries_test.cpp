/*
 * Checks what can be asked of the links in a vault: who links to a note, where a note's own links
 * go, and how much hangs on it. These queries work on a NoteGraph built beforehand;
 * graph_backlinks also opens the linking notes again to find a snippet. note_links_collect reads
 * the vault itself and resolves by title or file name but not by path, leaving out links in code.
 * The name Été shows which comparisons fold all letters and which only ASCII ones.
 */
#include "graph/link_queries.hpp"

#include <gtest/gtest.h>

#include "link_fixture.hpp"

namespace kestro {
namespace {

using List = std::vector<std::string>;

const std::string kEte = "\xC3\x89t\xC3\xA9";       // Été
const std::string kEteLower = "\xC3\xA9t\xC3\xA9";  // été

// The graph is built once, after the base class has filled the vault. It does not follow later
// changes to the files, so a test that adds notes and wants them in the graph builds it again.
class LinkQueries : public test::LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    graph = graph_build(vault);
  }
  NoteGraph graph;
};

TEST_F(LinkQueries, BacklinksResolveEveryFormOfTheReference) {
  for (const char* ref : {"plan", "PLAN", "Projects/plan.md", "projects/plan"}) {
    const auto links = graph_backlinks(graph, ref, vault);
    // One link each from Root.md, x/a.md, y/b.md and z/crlf.md; the ASSERT guards the indexing
    // that follows.
    ASSERT_EQ(links.size(), 4u) << ref;
    EXPECT_EQ(links[0].sourcePath, "Root.md");
    EXPECT_EQ(links[0].sourceTitle, kEte);
    EXPECT_EQ(links[2].sourceTitle, "Same");
    for (const auto& link : links) EXPECT_EQ(link.targetPath, "Projects/plan.md") << ref;
  }
  // The snippet is the first line holding the reference as given: with a
  // title, the linking line (a "\r" line end left out); with a path, often none.
  const auto by_title = graph_backlinks(graph, "plan", vault);
  // The search for the snippet ignores case too: plan is found in projects/PLAN. Root.md has no
  // line with Projects/plan.md in it, so by path its snippet is empty.
  EXPECT_EQ(by_title[0].snippet, "[[y/b]] [[PLAN|the plan]]");
  EXPECT_EQ(by_title[1].snippet, "#hidden [[Projects/plan.md]]");
  EXPECT_EQ(by_title[2].snippet, "[[ projects/PLAN ]] [[a]b]] [[ ]] [[" + kEte + "]] [[unclosed");
  EXPECT_EQ(by_title[3].snippet, "[[Plan]] here");
  const auto by_path = graph_backlinks(graph, "Projects/plan.md", vault);
  EXPECT_EQ(by_path[0].snippet, "");
  EXPECT_EQ(by_path[1].snippet, "#hidden [[Projects/plan.md]]");
}

TEST_F(LinkQueries, BacklinksFoldFullUnicodeAndRepeatLinks) {
  const auto ete = graph_backlinks(graph, kEteLower, vault);
  ASSERT_EQ(ete.size(), 1u);
  EXPECT_EQ(ete[0], (Backlink{"y/b.md", "Same", "Root.md",
                              "[[ projects/PLAN ]] [[a]b]] [[ ]] [[" + kEte + "]] [[unclosed"}));
  // A front-matter line holding the reference comes first.
  note("q/fm.md", "---\ntitle: " + kEte + " notes\n---\n\nsee [[" + kEteLower + "]]\n");
  const auto with_fm = graph_backlinks(graph_build(vault), kEte, vault);
  ASSERT_EQ(with_fm.size(), 2u);
  EXPECT_EQ(with_fm[0],
            (Backlink{"q/fm.md", kEte + " notes", "Root.md", "title: " + kEte + " notes"}));
  // "Same" resolves to the first note titled Same, which nothing links to.
  EXPECT_TRUE(graph_backlinks(graph, "Same", vault).empty());
  // Links written with the title Same were resolved at build time to the later note, y/b.md, while
  // a question for Same finds the earlier one, x/a.md. The two links from Projects/plan.md stay
  // two entries.
  const auto twice = graph_backlinks(graph, "y/b.md", vault);
  ASSERT_EQ(twice.size(), 3u);
  EXPECT_EQ(twice[0], twice[1]);
  EXPECT_EQ(twice[0], (Backlink{"Projects/plan.md", "Plan", "y/b.md", ""}));
  const auto none = graph_backlinks(graph, "Nobody", vault);
  EXPECT_TRUE(none.empty());
}

TEST_F(LinkQueries, BacklinkFromUnreadableNoteHasEmptySnippet) {
  std::filesystem::remove(ws() / "z/crlf.md");
  // A folder in place of the note makes reading it fail. The edge is still in the graph built
  // before, so the link is reported, only without its snippet.
  std::filesystem::create_directory(ws() / "z/crlf.md");
  const auto links = graph_backlinks(graph, "plan", vault);
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[3], (Backlink{"z/crlf.md", "crlf", "Projects/plan.md", ""}));
}

TEST_F(LinkQueries, ImpactFoldsAsciiOnly) {
  for (const char* ref : {"plan", "PLAN", "Projects/plan.md", "projects/plan"}) {
    const NoteImpact impact = graph_impact(graph, ref);
    EXPECT_EQ(impact.notePath, ref);
    EXPECT_EQ(impact.noteTitle, "Plan");
    EXPECT_EQ(impact.incomingLinks, (List{"Root.md", "x/a.md", "y/b.md", "z/crlf.md"})) << ref;
    EXPECT_EQ(impact.outgoingLinks, (List{"y/b.md", "y/b.md"}));
    EXPECT_EQ(impact.tags, (List{"ideas", "#ideas", "#q3", "#a.b", "#later"}));
    // 4 incoming and 2 outgoing links make 6; a repeated outgoing link counts each time, the tags
    // do not count.
    EXPECT_EQ(impact.totalImpactCount, 6u);
  }
  EXPECT_EQ(graph_impact(graph, kEte).noteTitle, kEte);
  EXPECT_EQ(graph_impact(graph, kEte).incomingLinks, (List{"y/b.md"}));
  // "été" is not "Été" when only ASCII letters fold.
  EXPECT_EQ(graph_impact(graph, kEteLower), (NoteImpact{kEteLower, kEteLower, {}, {}, {}, 0}));
  EXPECT_EQ(graph_impact(graph, "plan.md").noteTitle, "plan.md");
}

TEST(LinkResolution, EachNodeTriesAllTestsBeforeTheNext) {
  NoteGraph graph{"W",
                  {GraphNode{"tag.md", "#t", "tag", std::nullopt, {}, "W"},
                   GraphNode{"a.md", "b.md", "note", "C", {}, "W"},
                   GraphNode{"b.md", "x", "note", "C", {}, "W"}},
                  {GraphEdge{"b.md", "a.md", "links_to"}, GraphEdge{"a.md", "b.md", "links_to"}}};
  // B.md fits a.md by its title b.md and the next note by its path. a.md comes first in the list
  // and wins.
  const NoteImpact impact = graph_impact(graph, "B.md");
  EXPECT_EQ(impact.noteTitle, "b.md");
  EXPECT_EQ(impact.incomingLinks, (List{"b.md"}));
  // Only note nodes count.
  EXPECT_EQ(graph_impact(graph, "tag").noteTitle, "tag");
  const Vault nowhere{"/nonexistent-vault", "W"};
  // The vault folder does not exist: the links come from the graph alone, and only the snippet is
  // lost.
  const auto links = graph_backlinks(graph, "B.MD", nowhere);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0], (Backlink{"b.md", "x", "a.md", ""}));
}

TEST_F(LinkQueries, OutgoingLinksMatchThePathInAnyCase) {
  // Takes edges alone, so a path can match but a title cannot; category and tag edges are left
  // out. sourcePath repeats the reference as given.
  const auto links = graph_outgoing_links(graph.edges, "PROJECTS/PLAN.MD");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0], (OutgoingLink{"PROJECTS/PLAN.MD", "y/b.md", "y/b.md"}));
  EXPECT_TRUE(graph_outgoing_links(graph.edges, "Plan").empty());
  EXPECT_EQ(graph_outgoing_links(graph.edges, "root.md").size(), 2u);
}

TEST_F(LinkQueries, CollectResolvesTitlesThenNamesOutsideCode) {
  // [[a]] fits both the title of w/plan2.md and the file name of x/a.md; [[root]] has only a name
  // to go by, that of Root.md.
  note("w/late.md", "---\ntitle: Other\n---\n\n[[a]] [[root]]");
  note("w/plan2.md", "---\ntitle: a\n---\n\nx");
  const auto all = note_links_collect(vault);
  ASSERT_EQ(all.size(), 7u);
  std::vector<List> links;
  List paths;
  for (const auto& n : all) {
    paths.push_back(n.meta.path);
    links.push_back(n.links);
  }
  EXPECT_EQ(paths, (List{"Projects/plan.md", "Root.md", "w/late.md", "w/plan2.md", "x/a.md",
                         "y/b.md", "z/crlf.md"}));
  EXPECT_EQ(links[0], (List{"y/b.md", "y/b.md"}));  // later "Same" wins; self and unknown dropped
  EXPECT_EQ(links[1], (List{"Projects/plan.md"}));  // [[y/b]] is no title or name
  // The title "a" beats the later note named a.
  EXPECT_EQ(links[2], (List{"w/plan2.md", "Root.md"}));
  EXPECT_EQ(links[4], List{});             // its only link is in a code block
  EXPECT_EQ(links[5], (List{"Root.md"}));  // "Été" equals the title byte for byte
  EXPECT_EQ(links[6], (List{"Projects/plan.md"}));
  const std::string json = note_links_to_json({all[1]});
  EXPECT_EQ(json.substr(0, 9), "[{\"meta\":");
  EXPECT_NE(json.find(",\"links\":[\"Projects/plan.md\"]}]"), std::string::npos);
}

// The list's texts, written straight from the places of its links, read
// as the records of the collected list (meta, then links; the value form
// with keys in byte order).
TEST_F(LinkQueries, LinkListTextsReadAsTheRecords) {
  note("q/say \"hi\".md", "---\ntitle: \"t\\tab\"\ntags:\n- \"a\\\"b\"\n---\n\n[[Plan]] [[root]]");
  note("w/none.md", "no links");
  // The two collectors hold the same links in different shapes, places here and paths in the
  // entries below, so one can check the other.
  const NoteLinkList list = note_link_list_collect(vault);
  Json records = Json::array();
  for (const auto& entry : note_links_collect(vault))
    records.push_back(Json{{"meta", note_meta_to_record(entry.meta)}, {"links", entry.links}});
  EXPECT_EQ(note_links_to_json(list), json_compact(records));
  EXPECT_EQ(note_links_to_sorted_json(list), json_compact(to_value(records)));
  EXPECT_EQ(note_links_to_json(NoteLinkList{}), "[]");
}

TEST(LinkQueriesEmpty, EmptyWorkspace) {
  test::TempDir dir;
  // The test makes no folder for the workspace None; the queries have to answer with empty results
  // and not throw.
  const Vault vault{dir.path(), "None"};
  const NoteGraph graph = graph_build(vault);
  EXPECT_TRUE(note_links_collect(vault).empty());
  EXPECT_TRUE(graph_backlinks(graph, "x", vault).empty());
  EXPECT_TRUE(graph_outgoing_links(graph.edges, "x").empty());
  EXPECT_EQ(graph_impact(graph, "x"), (NoteImpact{"x", "x", {}, {}, {}, 0}));
  EXPECT_EQ(impact_to_pretty_json(graph_impact(graph, "x")),
            "{\n  \"notePath\": \"x\",\n  \"noteTitle\": \"x\",\n  \"incomingLinks\": [],\n"
            "  \"outgoingLinks\": [],\n  \"tags\": [],\n  \"totalImpactCount\": 0\n}");
  EXPECT_EQ(backlinks_to_pretty_json({}), "[]");
  EXPECT_EQ(outgoing_links_to_json({{"a", "b", "b"}}),
            "[{\"sourcePath\":\"a\",\"targetPath\":\"b\",\"rawLink\":\"b\"}]");
  // In byte order snippet comes before sourcePath, though it is the last member of Backlink.
  EXPECT_EQ(
      json_compact(backlinks_to_value({{"s", "t", "p", "x"}})),
      "[{\"snippet\":\"x\",\"sourcePath\":\"s\",\"sourceTitle\":\"t\",\"targetPath\":\"p\"}]");
}

}  // namespace
}  // namespace kestro
