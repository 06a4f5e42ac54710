/*
 * Checks search from the query text to the JSON of the hits: parsing, byte search, scoring and
 * order, packed bodies, index updates, excerpts and the stripping of Markdown. Most tests build a
 * small index in memory from make_note, query it and compare titles, scores or snippets, so no
 * vault on disk is needed. The byte searches and the threaded scoring are instead compared with a
 * simpler computation of the same answer. Index order matters throughout, because it breaks ties
 * between hits of equal score and title.
 */
#include "search/search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/byte_find.hpp"
#include "base/text.hpp"

// The parser table names only the lists each case fills.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kestro {
namespace {

Note make_note(std::string title, std::string body, std::vector<std::string> tags = {},
               std::string category = "Notes", std::string path = "",
               std::string workspace = "Default") {
  Note note;
  // The path must be built before category and title are moved from below. With the defaults, the
  // title "Alpha" gives "Notes/Alpha.md".
  note.meta.path = path.empty() ? category + "/" + title + ".md" : path;
  note.meta.name = title;
  note.meta.category = std::move(category);
  note.meta.title = std::move(title);
  note.meta.tags = std::move(tags);
  note.meta.workspace = std::move(workspace);
  note.body = std::move(body);
  return note;
}

std::vector<std::string> titles_of(const std::vector<SearchHit>& hits) {
  std::vector<std::string> titles;
  for (const auto& hit : hits) titles.push_back(hit.note.title);
  return titles;
}

using List = std::vector<std::string>;

// Lists that a case leaves out are empty in the expected query, so the comparison also proves that
// no token landed in a wrong list.
struct ParseCase {
  const char* query;
  SearchQuery expected;
};

TEST(SearchQueryParse, EveryTokenClass) {
  // A closed phrase keeps its outer spaces, while an unclosed one runs to the end and loses the
  // trailing ones; blank phrases and empty filters vanish. A quote inside a word is plain text.
  // Only one leading dash is taken, so "--x" excludes "-x", and "-tag:x" excludes the text "tag:x"
  // instead of filtering by tag. Lower-casing touches ASCII letters alone, which leaves the bytes
  // of É as they are.
  const std::vector<ParseCase> cases = {
      {"foo Bar", {.terms = {"foo", "bar"}}},
      {"\"Hello World\" x", {.terms = {"x"}, .phrases = {"hello world"}}},
      {"\"unclosed Phrase  here   ", {.phrases = {"unclosed phrase  here"}}},
      {"\" spaced \"", {.phrases = {" spaced "}}},
      {"\"a\"\"b\"c", {.terms = {"c"}, .phrases = {"a", "b"}}},
      {"a\"b", {.terms = {"a\"b"}}},
      {"\"\" \"", {}},
      {"tag:", {}},
      {"-", {}},
      {"-tag:x", {.exclusions = {"tag:x"}}},
      {"--x", {.exclusions = {"-x"}}},
      {"-Draft", {.exclusions = {"draft"}}},
      {"TAG:Work Category:Ideas tItLe:Plan category: title:",
       {.tag_filters = {"work"}, .category_filters = {"ideas"}, .title_filters = {"plan"}}},
      {"x x", {.terms = {"x", "x"}}},
      // U+3000 ideographic space, U+00A0 no-break space, U+2028 line separator.
      {"\xE3\x80\x80"
       "a\xC2\xA0"
       "b\xE2\x80\xA8"
       "c\t",
       {.terms = {"a", "b", "c"}}},
      {"Caf\xC3\x89 CAF\xC3\x89", {.terms = {"caf\xC3\x89", "caf\xC3\x89"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_search_query(c.query), c.expected) << c.query;
}

TEST(ByteFind, AgreesWithStdFindAroundBlockEdges) {
  std::string hay;
  // The text repeats "acebd" every 5 bytes, so a needle cut from a late position also occurs
  // earlier, and the first match from a given start is often not the place it was cut from.
  for (int i = 0; i < 200; ++i) hay += static_cast<char>('a' + (i * 7) % 5);
  for (std::size_t len = 1; len <= 20; ++len) {
    for (std::size_t at : {0ul, 13ul, 15ul, 16ul, 17ul, 31ul, 100ul, 199ul}) {
      if (at + len > hay.size()) continue;
      const std::string needle = hay.substr(at, len);
      // Starting at at + 1 skips the copy at that place: the search must find the next repeat or,
      // near the end, report a miss that equals npos.
      for (std::size_t from : {0ul, 1ul, at, at + 1}) {
        EXPECT_EQ(find_bytes(hay, needle, from), std::string_view(hay).find(needle, from))
            << needle << " from " << from;
      }
    }
  }
  EXPECT_EQ(find_bytes("abc", "zz"), kNotFound);
  // Matches are counted without overlap: "aa" is found at 0 and 2, not at 1. An empty needle
  // counts as 0.
  EXPECT_EQ(count_bytes("aaaa", "aa"), 2u);
  EXPECT_EQ(count_bytes("aaa", ""), 0u);
}

// The folded search against the plain one over a lower-cased copy: every
// letter case, the bytes next to 'A' and 'Z', bytes of UTF-8 and others
// from 0x80 on, needles across the 16-byte blocks and at the very end.
TEST(ByteFind, FoldedAgreesWithTheLowerCasedCopy) {
  std::string hay;
  const std::string pieces[] = {"Ab", "@[", "`{", "\xC3\x89", "Z", "z", "\xFF", " ", "aA", "\x80"};
  // Since 7 and 10 share no factor, ten steps visit all ten pieces; i / 13 shifts the cycle after
  // every 13 pieces, so the pieces do not always follow each other in the same order.
  for (int i = 0; i < 260; ++i) hay += pieces[(i * 7 + i / 13) % 10];
  // ASCII lower-casing changes bytes in place and keeps the length, so offsets in the copy can be
  // compared with offsets in the original.
  const std::string lower = ascii_lowercase(hay);
  for (std::size_t len = 1; len <= 20; ++len) {
    // Steps of 5 reach every offset within a 16-byte block, as 5 and 16 share no factor.
    for (std::size_t at = 0; at + len <= lower.size(); at += 5) {
      const std::string needle = lower.substr(at, len);
      for (std::size_t from : {0ul, 1ul, at, at + 1, lower.size()}) {
        EXPECT_EQ(find_folded(hay, needle, from), find_bytes(lower, needle, from))
            << needle << " from " << from;
      }
      EXPECT_EQ(count_folded(hay, needle), count_bytes(lower, needle)) << needle;
    }
  }
  // A needle with an upper-case letter is never found: the haystack reads
  // lower-cased.
  EXPECT_EQ(find_folded("ABC", "Abc"), kNotFound);
  EXPECT_EQ(find_folded("x", "xy"), kNotFound);
  // An empty needle is found right where the search starts.
  EXPECT_EQ(find_folded("abc", "", 2), 2u);
  EXPECT_EQ(count_folded("AaAa", "aa"), 2u);
}

TEST(SearchQuery, QueriesThatFindNothing) {
  // The body holds a literal "" and the note has a tag, so an empty phrase or an empty tag filter
  // that was not dropped would show up as a hit. Exclusions alone select nothing either.
  const SearchIndex index = search_index_build({make_note("Alpha", "alpha \"\" body", {"t"})});
  for (const char* q : {"", "   \t ", "-alpha", "tag:", "\"\"", "- -"})
    EXPECT_TRUE(search_index_query(index, q).empty()) << q;
}

TEST(SearchQuery, ScoresTitleTagCategoryAndBody) {
  const SearchIndex index = search_index_build({
      make_note("Alpha plan", "an alpha and another ALPHA", {"zeta-tag", "other"}, "Work"),
      make_note("Alpha only", "alpha", {}, "Work"),
  });
  auto hits = search_index_query(index, "alpha");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].note.title, "Alpha plan");
  // The title match gives 10 and the two body matches 1 each, whatever their case.
  EXPECT_EQ(hits[0].score, 12u);
  hits = search_index_query(index, "alpha ZETA");
  ASSERT_EQ(hits.size(), 1u);
  // "ZETA" occurs only in the tag "zeta-tag", which adds 6 to the 12. The second note lacks it and
  // drops out, because every term must occur somewhere.
  EXPECT_EQ(hits[0].score, 18u);
  ASSERT_EQ(hits[0].snippets.size(), 1u);
  EXPECT_EQ(hits[0].snippets[0], "an <mark>alpha</mark> and another <mark>ALPHA</mark>");
  EXPECT_EQ(search_index_query(index, "work")[0].score, 4u);  // category only
}

TEST(SearchQuery, FiltersAndExclusions) {
  // Filters match parts of words without regard to case: tag:work also takes "homework", and
  // category:draft takes "Drafts". The notes are added out of title order so that the sorting
  // shows.
  const SearchIndex index = search_index_build({
      make_note("Zed", "text", {"homework"}),
      make_note("Abc", "text", {"Work"}),
      make_note("Mid", "text", {"play"}),
      make_note("Draft", "text", {"work"}, "Drafts"),
  });
  const auto hits = search_index_query(index, "tag:work");
  EXPECT_EQ(titles_of(hits), (List{"Abc", "Draft", "Zed"}));
  for (const auto& hit : hits) {
    // With filters alone there is no text to count or mark, so each hit gets a score of 1 and no
    // snippets.
    EXPECT_EQ(hit.score, 1u);
    EXPECT_TRUE(hit.snippets.empty());
  }
  // An exclusion found only in the category excludes nothing.
  EXPECT_EQ(titles_of(search_index_query(index, "tag:work -drafts")),
            (List{"Abc", "Draft", "Zed"}));
  // "draft" is in the title "Draft", which does exclude, whereas "drafts" above occurs only in the
  // category. The next line excludes by tag.
  EXPECT_EQ(titles_of(search_index_query(index, "tag:work -draft")), (List{"Abc", "Zed"}));
  EXPECT_EQ(titles_of(search_index_query(index, "text -homework -PLAY")), (List{"Abc", "Draft"}));
  EXPECT_EQ(titles_of(search_index_query(index, "category:draft text")), (List{"Draft"}));
  EXPECT_EQ(titles_of(search_index_query(index, "title:a")), (List{"Abc", "Draft"}));
}

TEST(SearchQuery, EveryNeedleMustOccurAndCaseFoldsAsciiOnly) {
  // é is C3 A9 and É is C3 89. Neither is folded, so each spelling finds only its own note,
  // although "CAF" still matches "caf".
  const SearchIndex index = search_index_build({
      make_note("One", "Caf\xC3\xA9 and tea"),
      make_note("Two", "CAF\xC3\x89 and tea"),
      make_note("Three", "tea only"),
  });
  EXPECT_EQ(titles_of(search_index_query(index, "caf\xC3\xA9")), (List{"One"}));
  EXPECT_EQ(titles_of(search_index_query(index, "TEA caf\xC3\xA9")), (List{"One"}));
  EXPECT_EQ(titles_of(search_index_query(index, "caf\xC3\x89")), (List{"Two"}));
  EXPECT_EQ(search_index_query(index, "tea \"and tea\"").size(), 2u);
}

TEST(SearchQuery, OrderTiesAndTheHundredCap) {
  SearchIndex index;
  // Every third note has two hits: 50 notes score 2 and 100 score 1, so the cap of 100 cuts into
  // the second group. Adding 1000 gives the numbers four digits each, which makes byte order agree
  // with number order.
  for (int i = 0; i < 150; ++i) {
    const std::string body = i % 3 == 0 ? "hit hit" : "hit";
    search_index_add(index, make_note(i < 10 ? "Same" : "T" + std::to_string(1000 + i), body, {},
                                      "C", "p" + std::to_string(i) + ".md"));
  }
  const auto hits = search_index_query(index, "hit");
  ASSERT_EQ(hits.size(), 100u);
  EXPECT_EQ(hits[0].score, 2u);
  // Equal score and title keep index order: notes 0, 3, 6, 9 are "Same" with two hits.
  EXPECT_EQ(hits[0].note.path, "p0.md");
  EXPECT_EQ(hits[1].note.path, "p3.md");
  EXPECT_EQ(hits[3].note.path, "p9.md");
  // Note 12 is the first multiple of 3 past the "Same" titles, and "Same" sorts before "T".
  EXPECT_EQ(hits[4].note.title, "T1012");
  for (std::size_t i = 1; i < hits.size(); ++i) {
    const bool ordered =
        hits[i - 1].score > hits[i].score ||
        (hits[i - 1].score == hits[i].score && hits[i - 1].note.title <= hits[i].note.title);
    EXPECT_TRUE(ordered) << i;
  }
  // An upserted note moves to the end of the index, so after its equals.
  search_index_upsert(index, make_note("Same", "hit hit", {}, "C", "p0.md"));
  const auto again = search_index_query(index, "hit");
  EXPECT_EQ(again[0].note.path, "p3.md");
  EXPECT_EQ(again[3].note.path, "p0.md");
}

// The hits of a large index, scored on several threads, against each
// entry scored alone and ordered as one thread orders them: a stable sort
// by score, then title, in index order.
TEST(SearchIndex, ThreadedScoringGivesTheOneThreadAnswer) {
  SearchIndex index;
  for (int i = 0; i < 6000; ++i) {
    // Titles repeat and bodies hold the terms a few different numbers of
    // times, so most scores tie and only the index order breaks them.
    const std::string body = std::string(i % 3 == 0 ? "Hit hit " : "hit ") +
                             (i % 5 == 0 ? "rare word " : "") + (i % 2 ? "and more" : "hit");
    search_index_add(index,
                     make_note("T" + std::to_string(i % 7), body, {"t" + std::to_string(i % 4)},
                               "C" + std::to_string(i % 3), "p" + std::to_string(i) + ".md"));
  }
  for (const char* query :
       {"hit", "rare", "\"rare word\"", "hit -rare", "tag:t1 hit", "title:t3", "missing"}) {
    std::vector<SearchHit> expected;
    // An index of one entry leaves nothing to order or cut, so each entry's score stands on its
    // own. Walking the index in order also puts the hits in index order, which the stable sort
    // below relies on for ties.
    for (const SearchEntry& entry : index) {
      const SearchIndex alone = {entry};
      for (auto& hit : search_index_query(alone, query)) expected.push_back(std::move(hit));
    }
    std::stable_sort(expected.begin(), expected.end(), [](const SearchHit& a, const SearchHit& b) {
      if (a.score != b.score) return a.score > b.score;
      return byte_less(a.note.title, b.note.title);
    });
    // The cut comes after the sort; cutting earlier could lose a high score that stands late in
    // the index.
    if (expected.size() > kMaxSearchHits) expected.resize(kMaxSearchHits);
    const auto hits = search_index_query(index, query);
    EXPECT_EQ(hits, expected) << query;
    EXPECT_EQ(search_hits_to_record(hits), search_hits_to_record(expected)) << query;
  }
}

// The index holds bodies packed: each comes back byte for byte, whether
// it compresses or not.
TEST(PackedBody, GivesBackEveryText) {
  std::string noise;
  std::uint32_t x = 12345;
  for (int i = 0; i < 5000; ++i) {
    // A fixed seed gives the same bytes on each run. The unsigned product wraps modulo 2^32 by
    // definition, and the top byte is taken because the low bits of such a generator repeat after
    // short periods.
    x = x * 1103515245u + 12345u;
    noise += static_cast<char>(x >> 24);
  }
  const std::string cases[] = {"",
                               "short",
                               std::string(63, 'a'),
                               std::string(64, 'a'),
                               "caf\xC3\xA9 " + std::string(10000, 'z') + "\n",
                               noise};
  // One buffer serves all cases and starts with old text, so an unpack that leaves leftovers
  // behind a shorter body would be caught.
  std::string buffer = "left over from an earlier body";
  for (const std::string& text : cases) {
    const PackedBody packed(text);
    EXPECT_EQ(packed.size(), text.size());
    EXPECT_EQ(packed.unpack(buffer), text);
    EXPECT_EQ(packed.text(), text);
  }
}

TEST(SearchIndex, RemovalKeepsOtherWorkspacesNotes) {
  SearchIndex index = search_index_build({
      make_note("x", "old idea", {}, "Ideas", "Ideas/x.md", "Default"),
      make_note("x", "other idea", {}, "Ideas", "Ideas/x.md", "Work"),
      make_note("y", "idea", {}, "Ideas", "Ideas/y.md", "Default"),
  });
  // An entry is identified by workspace and path together. The Default x is taken out and appended
  // again, so the order becomes Work x, Default y, Default x, and the Work note with the same path
  // stays untouched.
  search_index_upsert(index, make_note("x", "new idea", {}, "Ideas", "Ideas/x.md", "Default"));
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(index[0].note.workspace(), "Work");
  EXPECT_EQ(index[2].body.text(), "new idea");
  search_index_remove(index, "Work", "Ideas/x.md");
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index[0].note.path(), "Ideas/y.md");
  // Removing a path that is not indexed changes nothing.
  search_index_remove(index, "Work", "Ideas/none.md");
  EXPECT_EQ(index.size(), 2u);
}

// A rewrite of a note under its own path keeps its place among the
// entries; one of a note not indexed yet is appended.
TEST(SearchIndex, ReplaceKeepsThePlace) {
  SearchIndex index = search_index_build({
      make_note("x", "old idea", {}, "Ideas", "Ideas/x.md", "Default"),
      make_note("x", "other idea", {}, "Ideas", "Ideas/x.md", "Work"),
      make_note("y", "idea", {}, "Ideas", "Ideas/y.md", "Default"),
  });
  search_index_replace(index, make_note("x", "new Idea", {}, "Ideas", "Ideas/x.md", "Default"));
  search_index_replace(index, make_note("z", "idea z", {}, "Ideas", "Ideas/z.md", "Default"));
  std::vector<std::string> order;
  for (const SearchEntry& entry : index)
    order.push_back(std::string(entry.note.workspace()) + ":" + entry.body.text());
  EXPECT_EQ(order, (std::vector<std::string>{"Default:new Idea", "Work:other idea", "Default:idea",
                                             "Default:idea z"}));
  // All four notes match once in the body and once in the category, so they tie on score. Title x
  // sorts first and index order then favours the replaced note, which must show its new text in
  // its original case.
  EXPECT_EQ(search_index_query(index, "IDEA")[0].snippets,
            (std::vector<std::string>{"new <mark>Idea</mark>"}));
}

struct ExcerptCase {
  std::string body;
  const char* query;
  std::vector<std::string> snippets;
};

TEST(SearchExcerpts, WindowsMarksAndMarkdown) {
  // An excerpt reaches 70 bytes to either side of its match. In the second case below the match is
  // at 71, so the window starts at 1, drops one x and gains an ellipsis.
  const std::string x70(70, 'x');
  // For the é case the match is at 72 and the window would start at 2, the second byte of é, so it
  // moves back to 1. Matches of one term that fit a window share an excerpt. Each term marks only
  // itself, excerpts follow the order of the terms, and the fourth term gets none. Text is
  // HTML-escaped inside and outside the marks.
  const std::vector<ExcerptCase> cases = {
      // A match at offset 70 keeps the window at the start; at 71 it moves.
      {x70 + "needle", "needle", {x70 + "<mark>needle</mark>"}},
      {"x" + x70 + "needle", "needle", {"\xE2\x80\xA6" + x70 + "<mark>needle</mark>"}},
      {"needle" + std::string(100, 'y'),
       "needle",
       {"<mark>needle</mark>" + std::string(70, 'y') + "\xE2\x80\xA6"}},
      // Edges inside a two-byte character move outward.
      {"a\xC3\xA9" + std::string(69, 'b') + "needle",
       "needle",
       {"\xE2\x80\xA6\xC3\xA9" + std::string(69, 'b') + "<mark>needle</mark>"}},
      {"needle" + std::string(69, 'c') + "\xC3\xBCzz",
       "needle",
       {"<mark>needle</mark>" + std::string(69, 'c') + "\xC3\xBC\xE2\x80\xA6"}},
      {"foo bar foo baz FOO",
       "foo",
       {"<mark>foo</mark> bar <mark>foo</mark> baz <mark>FOO</mark>"}},
      {"# Title\n\nSome **bold**  text_with `x` Needle",
       "needle",
       {"Title Some bold textwith x <mark>Needle</mark>"}},
      {"a < b & c > \"q\" needle", "needle", {"a &lt; b &amp; c &gt; \"q\" <mark>needle</mark>"}},
      // The text after a mark is stripped on its own: its '#' opens a heading run.
      {"needle# x", "needle", {"<mark>needle</mark>x"}},
      // A needle found only in a tag scores but gives no excerpt.
      {"one two three four",
       "four one zzz-absent-not",
       {"one two three <mark>four</mark>", "<mark>one</mark> two three four"}},
      {"one two three four",
       "four three two one",
       {"one two three <mark>four</mark>", "one two <mark>three</mark> four",
        "one <mark>two</mark> three four"}},
      {"a<b", "<", {"a<mark>&lt;</mark>b"}},
  };
  for (const auto& c : cases) {
    // Every case carries the tag, because a query that names "zzz-absent-not" gives no hit unless
    // that term occurs somewhere in the note.
    const SearchIndex index = search_index_build({make_note("T", c.body, {"zzz-absent-not"})});
    const auto hits = search_index_query(index, c.query);
    ASSERT_EQ(hits.size(), 1u) << c.body;
    EXPECT_EQ(hits[0].snippets, c.snippets) << c.body;
  }
}

struct PlainCase {
  const char* markdown;
  const char* plain;
};

TEST(MarkdownToPlainText, WorkedExamples) {
  // Heading runs and bullets count only at the very start of a line: a bullet leaves its space
  // behind, and an indented one is kept. Stars, backticks and underscores go, but an opening ** at
  // a line start loses only one star, as the first is treated as a possible bullet. Each
  // parenthesis becomes a space, which is why "](" separates link text from target. A "!" is
  // dropped only in front of "[".
  const std::vector<PlainCase> cases = {
      {"## Notes", "Notes"},
      {"#idea here", "idea here"},
      {"- item", " item"},
      {"> text", " text"},
      {"+\titem", "\titem"},
      {"a **word** b", "a word b"},
      {"**word** b", "*word b"},
      {"![alt](img.png)", "alt img.png "},
      {"a_b `c` [l](u) !x", "ab c l u  !x"},
      {"x\n* y\n*", "x\n y\n*"},
      {"  - indented", "  - indented"},
      {"# (x) !![", " x  !"},
      {"#-a", "-a"},
      {"a # b - c", "a # b - c"},
      {"\xC3\xA9# x", "\xC3\xA9# x"},
  };
  for (const auto& c : cases) EXPECT_EQ(markdown_to_plain_text(c.markdown), c.plain) << c.markdown;
}

TEST(SearchHitsJson, FormsKeepKeysAndOrder) {
  SearchHit hit;
  hit.note.path = "a.md";
  hit.note.title = "A";
  hit.score = 3;
  hit.snippets = {"<mark>x</mark>"};
  EXPECT_EQ(search_hits_to_pretty_json({}).value(), "[]");
  const std::string pretty = search_hits_to_pretty_json({hit}).value();
  // Positions in the text are compared because a parsed value would not show the order in which
  // the keys were written.
  EXPECT_LT(pretty.find("\"note\""), pretty.find("\"score\""));
  EXPECT_LT(pretty.find("\"score\""), pretty.find("\"snippets\""));
  // Six spaces are three levels of two: the array, the hit and its note.
  EXPECT_NE(pretty.find("\n      \"path\": \"a.md\""), std::string::npos);
  const JsonValue value = search_hits_to_value({hit});
  EXPECT_EQ(value[0]["score"], 3);
  EXPECT_EQ(value[0]["note"]["title"], "A");
  EXPECT_EQ(value[0]["snippets"][0], "<mark>x</mark>");
}

}  // namespace
}  // namespace kestro
