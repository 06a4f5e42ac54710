/*
 * Checks how a note's listing record is derived from its path, file time and frontmatter, then how
 * such records are sorted, written as JSON and packed. The plain record is the reference
 * throughout: the fast list writer must give the same text as an array built record by record, and
 * the packed form must unpack, compare and sort just like the record it came from. Both key orders
 * of the JSON are covered, since the two forms are separate outputs.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include "test_support.hpp"
#include "vault/vault.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

// Returns nothing because a fatal assertion needs a void function. A failure here ends only this
// helper, and the calling test goes on.
void set_mtime(const fs::path& p, std::time_t when) {
  timeval times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimes(p.c_str(), times), 0);
}

TEST(BuildNoteMeta, DerivesFields) {
  test::TempDir dir;
  const Vault vault{dir.path(), "Default"};
  const fs::path ws = workspace_dir(vault);
  test::write_text(ws / "Plan.md", "x");
  test::write_text(ws / "Projects/2024/a.b.md", "x");
  test::write_text(ws / ".hidden.md", "x");
  set_mtime(ws / "Plan.md", 1714557600);  // 2024-05-01 10:00 UTC

  // Without frontmatter the title falls back to the file name and both dates to the file's
  // modification time. At 10:00 UTC the date is the same in local time from UTC-10 to UTC+13.
  NoteMeta plan = build_note_meta(vault, ws / "Plan.md", {});
  EXPECT_EQ(plan.path, "Plan.md");
  EXPECT_EQ(plan.name, "Plan");
  EXPECT_EQ(plan.category, "Uncategorized");
  EXPECT_EQ(plan.title, "Plan");
  EXPECT_EQ(plan.created, "2024-05-01");
  EXPECT_EQ(plan.updated, "2024-05-01");
  EXPECT_EQ(plan.workspace, "Default");

  NoteMeta deep = build_note_meta(vault, ws / "Projects/2024/a.b.md", {});
  // The category is the whole folder path, not just its last part. Only the last extension is cut
  // from the name, so "a.b.md" gives "a.b".
  EXPECT_EQ(deep.category, "Projects/2024");
  EXPECT_EQ(deep.name, "a.b");
  EXPECT_EQ(build_note_meta(vault, ws / ".hidden.md", {}).name, ".hidden");

  Frontmatter fm;
  // A title that is set but empty counts as given and is not replaced by the file name. The
  // updated date is left unset, so it still comes from the file, and the tags keep their order and
  // duplicates.
  fm.title = "";
  fm.created = "2020-01-01";
  fm.tags = {"b", "a", "b"};
  NoteMeta with_fm = build_note_meta(vault, ws / "Plan.md", fm);
  EXPECT_EQ(with_fm.title, "");
  EXPECT_EQ(with_fm.created, "2020-01-01");
  EXPECT_EQ(with_fm.updated, "2024-05-01");
  EXPECT_EQ(with_fm.tags, (std::vector<std::string>{"b", "a", "b"}));

  // A file that cannot be found is no error: its dates stay empty.
  NoteMeta gone = build_note_meta(vault, ws / "Missing.md", {});
  EXPECT_EQ(gone.created, "");
  EXPECT_EQ(gone.updated, "");
}

TEST(SortNotes, ByteOrderAndStable) {
  auto meta = [](std::string cat, std::string name, std::string path) {
    NoteMeta m;
    m.category = std::move(cat);
    m.name = std::move(name);
    m.path = std::move(path);
    return m;
  };
  std::vector<NoteMeta> list = {meta("Uncategorized", "x", "1"), meta("archive", "x", "2"),
                                meta("Archive", "x", "3"),       meta("A/b", "x", "4"),
                                meta("A b", "x", "5"),           meta("Archive", "Note 9", "6"),
                                meta("Archive", "Note 10", "7"), meta("Uncategorized", "x", "8")};
  sort_note_metas(list);
  std::vector<std::string> order;
  for (const auto& m : list) order.push_back(m.path);
  // Categories compare byte by byte: a space sorts before a slash, and capitals before small
  // letters, so "archive" comes last. Within "Archive", "Note 10" precedes "Note 9" because 1 is
  // less than 9. Records 1 and 8 are equal and must keep their order.
  EXPECT_EQ(order, (std::vector<std::string>{"5", "4", "7", "6", "3", "1", "8", "2"}));
}

TEST(NoteMetaJson, ThreeForms) {
  NoteMeta m{"P/a.md", "a", "P", "A", {"t"}, "c", "u", "W"};
  EXPECT_EQ(
      note_meta_to_json(m),
      R"({"path":"P/a.md","name":"a","category":"P","title":"A","tags":["t"],"created":"c","updated":"u","workspace":"W"})");
  EXPECT_EQ(
      note_meta_to_value(m).dump(),
      R"({"category":"P","created":"c","name":"a","path":"P/a.md","tags":["t"],"title":"A","updated":"u","workspace":"W"})");
  // The first 22 characters are enough to show the two-space indent and that path still comes
  // first.
  EXPECT_EQ(note_meta_to_pretty_json(m).substr(0, 22), "{\n  \"path\": \"P/a.md\",\n");
}

// The listing's text, written straight from the records, is the text of
// the records' array in both key orders: for no notes, for notes whose
// texts need escapes or are not valid UTF-8, and for more notes than one
// writing thread takes.
TEST(NoteMetaJson, ListTextIsTheRecordsText) {
  std::vector<NoteMeta> many;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    // Every third note has tags, so empty and filled lists alternate across the whole text.
    many.push_back({"C/" + n + ".md", n, "C", "T " + n,
                    i % 3 ? std::vector<std::string>{} : std::vector<std::string>{"a", n}, "c", "u",
                    "W"});
  }
  const std::vector<std::vector<NoteMeta>> cases = {
      {},
      {{"a \"q\"\\/\n.md", "a \"q\"", "Uncategorized", "Tab\there \u00e9\u2028", {}, "", "", "W"}},
      {{"x\xff.md",
        "x\xff",
        "\xc3",
        "\x01\x1f",
        {"\xe2\x82", ""},
        "2024-01-01",
        "2024-01-02",
        "\x7f"}},
      many,
  };
  for (const auto& metas : cases) {
    // The expected text takes the slower way, through one JSON value per note. Plain and packed
    // records are each compared with it in both key orders; the flag selects sorted keys.
    Json records = Json::array();
    for (const auto& meta : metas) records.push_back(note_meta_to_record(meta));
    EXPECT_EQ(note_metas_to_json(metas), json_compact(records));
    EXPECT_EQ(note_metas_to_json(metas, true), json_compact_sorted(records));
    std::vector<PackedMeta> packed;
    for (const auto& meta : metas) packed.emplace_back(meta);
    EXPECT_EQ(note_metas_to_json(packed), json_compact(records));
    EXPECT_EQ(note_metas_to_json(packed, true), json_compact_sorted(records));
  }
}

// A packed record gives back every text as it was, whether its texts
// repeat one another, overlap, are empty, hold NUL bytes or are too long
// for a table of one byte per number; and it compares and sorts as the
// record itself.
TEST(PackedMeta, HoldsEveryRecordAsItWas) {
  const std::string nul("a\0b", 3);
  std::vector<std::string> many_tags;
  // 300 tags with only seven different texts: the number of tags outgrows one byte even though the
  // texts themselves repeat.
  for (int i = 0; i < 300; ++i) many_tags.push_back(std::to_string(i % 7));
  // The lengths 300 and 70000 exceed what one and two bytes can count. The last two records differ
  // only in the workspace, so a comparison that stops before that field fails.
  const std::vector<NoteMeta> cases = {
      {},
      {"Projects/Plan.md",
       "Plan",
       "Projects",
       "Plan",
       {"plan", "Plan"},
       "2024-01-01",
       "2024-01-01",
       "Default"},
      {"Plan.md", "Plan", "Uncategorized", "", {"", "x", ""}, "", "2024-02-02", "Default"},
      {"a/a.md", "a", "a", "a.md", {"a/a.md", "a"}, "a", "a", "a"},
      {"a\\b.md", "a\\b", "Uncategorized", nul, {nul}, nul, "", "W"},
      {"P/x.md", "x", "P", std::string(300, 't'), {}, "c", "u", "W"},
      {"P/y.md", "y", "P", "t", {std::string(70000, 'g'), "g"}, "c", "u", "W"},
      {"P/z.md", "z", "P", "z", many_tags, "c", "u", "W"},
      {"P/z.md", "z", "P", "z", many_tags, "c", "u", "V"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const PackedMeta packed(cases[i]);
    EXPECT_EQ(packed.unpacked(), cases[i]) << i;
    EXPECT_EQ(packed.tag_count(), cases[i].tags.size()) << i;
    const PackedMeta copy = packed;
    EXPECT_TRUE(copy == cases[i]) << i;
    // Every pair is tried, 81 in all. A record paired with itself is packed a second time, so
    // equality must rest on the texts and not on shared storage.
    for (std::size_t j = 0; j < cases.size(); ++j) {
      const bool same = cases[i] == cases[j];
      EXPECT_EQ(packed == PackedMeta(cases[j]), same) << i << " " << j;
      EXPECT_EQ(packed == cases[j], same) << i << " " << j;
      EXPECT_EQ(comes_before_in_note_order(packed, PackedMeta(cases[j])),
                comes_before_in_note_order(cases[i], cases[j]))
          << i << " " << j;
    }
  }
  EXPECT_EQ(PackedMeta().unpacked(), NoteMeta{});
}

}  // namespace
}  // namespace kestro
