// The one-shot search against a full index of the same vault: same hits in
// the same order, same warnings, with ties that only the index order breaks
// and more matches than are kept.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "search/search.hpp"
#include "vault/vault.hpp"
#include "vault_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

class SearchOnce : public test::VaultTest {
 protected:
  void SetUp() override {
    test::VaultTest::SetUp();
    // 600 notes in three workspaces: titles repeat, so equal scores are
    // ordered by workspace, category, name and walk; bodies differ in
    // how often they hold the terms.
    const char* const workspaces[] = {"Default", "Work", "archive"};
    for (int i = 0; i < 600; ++i) {
      const fs::path folder = vault.root / "Workspaces" / workspaces[i % 3];
      const std::string category = i % 4 == 0 ? "" : fmt::format("Cat{}/", i % 5);
      // Every third body is long enough for the index to hold it packed,
      // with a term only at its end.
      const std::string tail =
          i % 3 == 1 ? fmt::format("{}Stone at the end {}.\n", std::string(400, '~'), i) : "";
      const std::string body =
          fmt::format("River {} and {}.\n{}", i % 7 == 0 ? "river RIVER" : "stone",
                      i % 11 == 0 ? "design review" : "design, review", tail);
      test::write_text(
          folder / fmt::format("{}n{:03}.md", category, (i * 37) % 600),
          fmt::format("---\ntitle: T{}\ntags: [t{}, River]\n---\n{}", i % 9, i % 2, body));
    }
    test::write_text(vault.root / "Workspaces" / "Work" / "bad.md", "river \xff");
  }

  std::vector<SearchHit> indexed(std::string_view query,
                                 const std::function<bool(std::string_view)>& searched) {
    std::vector<Note> notes = load_all_notes(vault.root);
    std::erase_if(notes, [&](const Note& n) { return !searched(n.meta.workspace); });
    return search_index_query(search_index_build(std::move(notes)), query);
  }
};

TEST_F(SearchOnce, SameHitsAndWarningsAsTheIndex) {
  const std::vector<std::function<bool(std::string_view)>> filters = {
      [](std::string_view) { return true; },
      [](std::string_view ws) { return ws != "Work"; },
  };
  for (const char* query : {"river", "RIVER stone", "\"design review\"", "tag:t1 river",
                            "category:cat3 -stone", "title:t4", "nothing-here", "", "-river"}) {
    for (const auto& searched : filters) {
      reset_logger_for_tests();
      const auto expected = indexed(query, searched);
      const auto warnings = logged("vault");
      reset_logger_for_tests();
      const auto got = search_vault_once(vault.root, query, searched);
      EXPECT_EQ(got, expected) << query;
      EXPECT_EQ(logged("vault"), warnings) << query;
    }
  }
  EXPECT_EQ(search_vault_once(vault.root, "river", filters[0]).size(), kMaxSearchHits);
}

// The index folds the letters of each body while it looks; the one-shot
// search lowers a copy first, as the index once kept one. Both give the
// same hits, scores and excerpts, here on bodies made to trip a folding
// search: every letter case, the bytes beside 'A' and 'Z', multi-byte
// characters at window edges, repeats that overlap and matches across
// 16-byte blocks.
TEST_F(SearchOnce, FoldedBodiesGiveTheLoweredCopysHits) {
  const fs::path tricky = vault.root / "Workspaces" / "Tricky";
  const std::string long_pad(67, 'x');
  const std::vector<std::string> bodies = {
      "Caf\xC3\xA9 CAF\xC3\x89 caf\xC3\xA9 Café-au-lait",
      "@[AbAb]` {aBaB} ABABAB abab",
      "AAAA aaaa AaAa " + long_pad + "\xC3\xA9Needle\xC3\xA9 " + long_pad + "NEEDLE",
      "## Heading Needle\n- item NEEDLE\n> quote needle **Bold** [link](Needle)",
      std::string(15, 'z') + "Zz" + std::string(15, 'Z') +
          "zZ\xE2\x80\xA6"
          "end",
      "RIVER river River rIvEr \xF0\x9F\x8C\x8A stone STONE",
      // Held packed: the matches far from the start, one beside a
      // multi-byte character at the very end.
      std::string(3000, 'a') + " Needle " + std::string(2000, 'b') + " CAF\xC3\x89",
  };
  for (std::size_t i = 0; i < bodies.size(); ++i)
    test::write_text(tricky / fmt::format("t{}.md", i),
                     fmt::format("---\ntitle: Tr{}\ntags: [Ab, River]\n---\n{}", i % 2, bodies[i]));
  const auto all = [](std::string_view) { return true; };
  for (const char* query : {"café",
                            "CAFÉ",
                            "é",
                            "ab",
                            "aBAB",
                            "@[",
                            "`",
                            "{ab",
                            "aa",
                            "aaaa",
                            "needle",
                            "\"needle \"",
                            "\"- item\"",
                            "zz",
                            "zzz end",
                            "river stone",
                            "\xF0\x9F\x8C\x8A",
                            "-stone river",
                            "tag:ab needle",
                            "title:tr1 ab",
                            "bold link"}) {
    EXPECT_EQ(search_vault_once(vault.root, query, all), indexed(query, all)) << query;
  }
}

// The start's index, read note by note with the bodies stored as read and
// compressed afterwards, with a dictionary: the same entries in the same order as the index of
// the loaded notes, the same hits before and after the compression, the
// same warnings, and a kept listing that answers as a fresh one.
TEST_F(SearchOnce, TheIndexReadNoteByNoteIsTheLoadedNotesIndex) {
  const Vault kept{vault.root, "Work"};
  reset_logger_for_tests();
  const SearchIndex loaded = search_index_build(load_all_notes(vault.root));
  const auto warnings = logged("vault");
  reset_logger_for_tests();
  NoteMetaCache cache;
  SearchIndex streamed = search_index_of_vault(vault.root, kept, cache, Packing::as_is);
  EXPECT_EQ(logged("vault"), warnings);
  ASSERT_EQ(streamed.size(), loaded.size());
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    EXPECT_EQ(streamed[i].note, loaded[i].note) << i;
    EXPECT_EQ(streamed[i].body.text(), loaded[i].body.text()) << i;
  }
  const char* const queries[] = {"river", "\"design review\"", "stone -river", "tag:t1 end"};
  for (const char* query : queries)
    EXPECT_EQ(search_index_query(streamed, query), search_index_query(loaded, query)) << query;
  // Packed with what a sample of these bodies teaches; the loaded index's
  // bodies, packed before, read as before.
  search_index_prepare_packing(streamed);
  for (std::size_t next = 0; next < streamed.size();) next = search_index_pack(streamed, next, 7);
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    EXPECT_FALSE(streamed[i].body.waits_for_packing()) << i;
    EXPECT_EQ(streamed[i].body.text(), loaded[i].body.text()) << i;
  }
  for (const char* query : queries)
    EXPECT_EQ(search_index_query(streamed, query), search_index_query(loaded, query)) << query;
  EXPECT_EQ(unpack_note_metas(*load_workspace_note_metas(kept, cache)),
            load_workspace_note_metas(kept));
}

}  // namespace
}  // namespace kestro
