#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "base/text.hpp"
#include "config/logger.hpp"
#include "test_support.hpp"
#include "vault/vault.hpp"
#include "vault_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_text;
using ::testing::ElementsAre;

class ListingTest : public test::LogTest {
 protected:
  fs::path ws() const { return workspace_dir(vault_); }
  void note(const std::string& rel, std::string_view text = "body\n") {
    write_text(ws() / rel, text);
  }

  std::vector<std::string> listed_paths() const {
    std::vector<std::string> paths;
    for (const NoteMeta& meta : load_workspace_note_metas(vault_)) paths.push_back(meta.path);
    return paths;
  }

  static std::vector<LogEntry> warnings() { return logged_at("warn"); }

  TempDir dir_;
  Vault vault_{dir_.path(), "Default"};
};

TEST_F(ListingTest, ListsOnlyNoteFilesOutsideHiddenAndUnderscoreFolders) {
  for (const char* rel :
       {"Plan.md", "Projects/Road.md", ".trash/Old.md", "_attachements/x.md", "notes.txt",
        "x.md/Inner.md", ".hidden.md", "_notes.md", "a.b.md", "Plan.MD", "Plan.md.bak",
        "Plan.markdown", ".md", "Deep/er/_skip/N.md", "Deep/er/N.md"})
    note(rel);
  EXPECT_THAT(listed_paths(), ElementsAre("Deep/er/N.md", "Projects/Road.md", ".hidden.md",
                                          "Plan.md", "_notes.md", "a.b.md", "x.md/Inner.md"));
  EXPECT_TRUE(warnings().empty());
}

TEST_F(ListingTest, WalkIsDepthFirst) {
  for (const char* rel : {"a.md", "b.md", "Sub/one.md", "Sub/two.md", "Sub/Inner/three.md", "z.md"})
    note(rel);
  std::vector<NoteMeta> metas;
  walk_note_metas(vault_, ws(), metas);
  ASSERT_EQ(metas.size(), 6u);
  // Whatever order the folder listing gives, a folder's notes come as one block.
  const auto in_sub = [](const NoteMeta& m) { return m.path.starts_with("Sub/"); };
  const auto first = std::find_if(metas.begin(), metas.end(), in_sub);
  const auto past = std::find_if_not(first, metas.end(), in_sub);
  EXPECT_EQ(past - first, 3);
  EXPECT_EQ(std::find_if(past, metas.end(), in_sub), metas.end());
}

TEST_F(ListingTest, NotesCarryBodiesAndMetadata) {
  note("Projects/Road.md", "the road\n");
  const std::vector<Note> notes = load_workspace_notes(vault_);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].meta.path, "Projects/Road.md");
  EXPECT_EQ(notes[0].meta.name, "Road");
  EXPECT_EQ(notes[0].meta.category, "Projects");
  EXPECT_EQ(notes[0].meta.workspace, "Default");
  EXPECT_EQ(notes[0].body, "the road\n");
}

TEST_F(ListingTest, MetadataComesFromTheFrontMatter) {
  note("Projects/Road.md",
       "---\ntitle: The Road\ntags: [a, b]\ncreated: 2024-01-02\nupdated: "
       "2024-03-04\n---\n\nbody\n");
  note("Broken.md", "---\ntitle: [unclosed\n---\n\nkept body\n");
  const std::vector<Note> notes = load_workspace_notes(vault_);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].meta.title, "The Road");
  EXPECT_THAT(notes[0].meta.tags, ElementsAre("a", "b"));
  EXPECT_EQ(notes[0].meta.created, "2024-01-02");
  EXPECT_EQ(notes[0].meta.updated, "2024-03-04");
  EXPECT_EQ(notes[0].body, "body\n");
  // An unreadable front matter is no error: the note lists under its name.
  EXPECT_EQ(notes[1].meta.path, "Broken.md");
  EXPECT_EQ(notes[1].meta.title, "Broken");
  EXPECT_EQ(notes[1].body, "kept body\n");
  // The title plays no part in a lookup.
  EXPECT_EQ(find_note(vault_, "The Road").error(), "no note matches 'The Road'");
}

// Which of `names` the folder lists first: the walk takes its entries in
// the order the folder listing gives them.
std::string first_listed(const fs::path& folder, const std::vector<std::string>& names) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
  }
  return {};
}

TEST_F(ListingTest, FollowsLinksToFoldersAndNotes) {
  note("Real/N.md");
  write_text(dir_.path() / "outside/Out.md", "x");
  fs::create_directory_symlink(ws() / "Real", ws() / "LinkA");
  fs::create_directory_symlink("Real", ws() / "LinkB");
  fs::create_directory_symlink(dir_.path() / "outside", ws() / "Ext");
  fs::create_symlink(ws() / "Real/N.md", ws() / "Alias.md");
  fs::create_directory_symlink(ws() / "Real", ws() / "_hiddenlink");
  // A folder linked once, out of the vault, lists through the link; a
  // folder reached by three paths lists once, under the first the walk
  // takes; a link to a note file is a note of its own.
  const std::string first = first_listed(ws(), {"LinkA", "LinkB", "Real"});
  EXPECT_THAT(listed_paths(), ElementsAre("Ext/Out.md", first + "/N.md", "Alias.md"));
}

TEST_F(ListingTest, LinkCyclesEnd) {
  note("Projects/Road.md");
  note("A/a.md");
  note("B/b.md");
  fs::create_directory_symlink(ws(), ws() / "Projects/loop");
  fs::create_directory_symlink("..", ws() / "Projects/up");
  fs::create_directory_symlink(ws() / "B", ws() / "A/toB");
  fs::create_directory_symlink(ws() / "A", ws() / "B/toA");
  // A and B each lead to the other: the one walked first lists both.
  if (first_listed(ws(), {"A", "B"}) == "A")
    EXPECT_THAT(listed_paths(), ElementsAre("A/a.md", "A/toB/b.md", "Projects/Road.md"));
  else
    EXPECT_THAT(listed_paths(), ElementsAre("B/b.md", "B/toA/a.md", "Projects/Road.md"));
}

// Each folder holding two links to the next, one note at the end: walked
// path by path, 20 levels would list 2^20 copies of that note and take
// minutes; walking each folder once lists it once, at once.
TEST_F(ListingTest, LatticeOfLinksListsEachFolderOnce) {
  constexpr int kLevels = 20;
  const fs::path lattice = dir_.path() / "lattice";
  for (int level = 0; level < kLevels; ++level) {
    const fs::path here = lattice / std::to_string(level);
    fs::create_directories(here);
    for (const char* link : {"a", "b"})
      fs::create_directory_symlink(lattice / std::to_string(level + 1), here / link);
  }
  write_text(lattice / std::to_string(kLevels) / "End.md", "the end\n");
  fs::create_directories(ws());
  fs::create_directory_symlink(lattice / "0", ws() / "Lattice");
  write_text(ws() / "Top.md", "top\n");

  const auto started = std::chrono::steady_clock::now();
  const std::vector<std::string> paths = listed_paths();
  const std::vector<Note> notes = load_workspace_notes(vault_);
  const std::size_t counted = count_workspace_notes(vault_);
  const auto found = find_note(vault_, "End");
  const auto took = std::chrono::steady_clock::now() - started;
  // Generous for a loaded machine and the sanitizer build; the walk of
  // every path takes over a minute here even on a quiet machine.
  EXPECT_LT(took, std::chrono::seconds(20));

  // The path the walk takes: at each level the link the folder lists first.
  std::string expected = "Lattice";
  for (int level = 0; level < kLevels; ++level)
    expected += "/" + first_listed(lattice / std::to_string(level), {"a", "b"});
  expected += "/End.md";
  EXPECT_THAT(paths, ElementsAre(expected, "Top.md"));
  EXPECT_EQ(notes.size(), 2u);
  EXPECT_EQ(counted, 2u);
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(*found, expected);
  // The other link of the last level leads to a folder walked already:
  // no note is listed there, and the exact lookup agrees.
  std::string other = expected;
  char& last_link = other[other.size() - std::string("/End.md").size() - 1];
  last_link = last_link == 'a' ? 'b' : 'a';
  EXPECT_EQ(find_listed_note_path(vault_, expected), expected);
  EXPECT_EQ(find_listed_note_path(vault_, other), std::nullopt);
  EXPECT_EQ(find_note(vault_, other).error(), "no note matches '" + other + "'");
  // A kept listing lists as a fresh one does.
  NoteMetaCache cache;
  std::vector<std::string> kept;
  for (const PackedMeta& meta : *load_workspace_note_metas(vault_, cache))
    kept.emplace_back(meta.path());
  EXPECT_EQ(kept, paths);
}

TEST_F(ListingTest, UnreadableNotesAreLeftOutWithAWarning) {
  note("Good.md");
  note("Plan.md", "bad \xff\xfe bytes");
  fs::create_symlink(ws() / "gone.md", ws() / "Broken.md");
  ASSERT_EQ(::mkfifo((ws() / "Pipe.md").c_str(), 0644), 0);  // must not stall the walk
  EXPECT_THAT(listed_paths(), ElementsAre("Good.md"));
  std::vector<std::string> messages;
  for (const LogEntry& e : warnings()) {
    EXPECT_EQ(e.source, "vault");
    messages.push_back(e.message);
  }
  std::sort(messages.begin(), messages.end());
  EXPECT_THAT(messages, ElementsAre("unreadable note: " + (ws() / "Broken.md").string(),
                                    "unreadable note: " + (ws() / "Pipe.md").string(),
                                    "unreadable note: " + (ws() / "Plan.md").string()));
  EXPECT_EQ(read_note_text(vault_, "Pipe.md").error(), "cannot read Pipe.md: not a regular file");
}

// A kept listing answers what a fresh one answers after every kind of
// change, including a rewrite of the same size right after the last one,
// whose file times may not have moved on.
TEST_F(ListingTest, KeptListingFollowsEveryChange) {
  const auto titled = [](const std::string& title) {
    return "---\ntitle: " + title + "\n---\nbody\n";
  };
  note("A.md", titled("one"));
  note("Sub/B.md", titled("bee"));
  note("C.md", titled("sea"));
  note("Bad.md", "bad \xff bytes");
  // Files changed within the last second are always read again; let these
  // age so that the next listings may keep them.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  NoteMetaCache cache;
  const auto same_as_fresh = [&](const char* step) {
    const std::vector<NoteMeta> kept = unpack_note_metas(*load_workspace_note_metas(vault_, cache));
    const std::vector<NoteMeta> fresh = load_workspace_note_metas(vault_);
    EXPECT_EQ(kept.size(), fresh.size()) << step;
    for (std::size_t i = 0; i < std::min(kept.size(), fresh.size()); ++i)
      EXPECT_EQ(note_meta_to_json(kept[i]), note_meta_to_json(fresh[i])) << step;
    return kept;
  };
  const auto title_of = [](const std::vector<NoteMeta>& metas, const std::string& path) {
    for (const NoteMeta& meta : metas)
      if (meta.path == path) return meta.title;
    return std::string("(not listed)");
  };
  same_as_fresh("first");
  // A note that does not read is warned of at every listing, kept or not.
  const std::size_t warned = warnings().size();
  EXPECT_EQ(title_of(same_as_fresh("unchanged"), "A.md"), "one");
  EXPECT_EQ(warnings().size(), warned + 2) << "one warning from each listing";
  note("A.md", titled("two"));  // same size
  fs::remove(ws() / "Sub" / "B.md");
  note("D.md", titled("dee"));
  note("Bad.md", titled("now good"));
  same_as_fresh("changed");
  note("A.md", titled("six"));  // same size again, at once
  const std::vector<NoteMeta> last = same_as_fresh("changed again");
  EXPECT_EQ(title_of(last, "A.md"), "six");
  EXPECT_EQ(last.size(), 4u);
  // Once every file has aged and is held, the same list is handed out
  // again, until a file changes.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(title_of(same_as_fresh("aged"), "A.md"), "six");
  const auto held = load_workspace_note_metas(vault_, cache);
  EXPECT_EQ(load_workspace_note_metas(vault_, cache), held);
  note("C.md", titled("saw"));  // same size
  EXPECT_EQ(title_of(same_as_fresh("one more change"), "C.md"), "saw");
  fs::rename(ws() / "C.md", ws() / "E.md");
  EXPECT_EQ(title_of(same_as_fresh("renamed"), "E.md"), "saw");
}

// Reading every note through the cache (as the desktop's start does) gives
// the notes of a plain reading, and the listings through the cache after it
// answer what fresh ones answer, a change after it included.
TEST_F(ListingTest, ReadingEveryNoteFillsTheKeptListing) {
  note("B.md", "---\ntitle: bee\n---\nbody b\n");
  note("Sub/A.md", "---\ntitle: a\n---\nbody a\n");
  note("Bad.md", "bad \xff bytes");
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  NoteMetaCache cache;
  const std::vector<Note> read = load_workspace_notes(vault_, cache);
  const std::vector<Note> plain = load_workspace_notes(vault_);
  ASSERT_EQ(read.size(), plain.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(note_meta_to_json(read[i].meta), note_meta_to_json(plain[i].meta));
    EXPECT_EQ(read[i].body, plain[i].body);
  }
  // A file that does not read keeps the next listing from taking the list
  // as it was; once it reads, the listing is whole again.
  const auto first = load_workspace_note_metas(vault_, cache);
  EXPECT_EQ(first->size(), 2u);
  fs::remove(ws() / "Bad.md");
  std::vector<Note> again = load_workspace_notes(vault_, cache);
  const auto kept = load_workspace_note_metas(vault_, cache);
  EXPECT_EQ(load_workspace_note_metas(vault_, cache), kept) << "every file held: the same list";
  ASSERT_EQ(kept->size(), 2u);
  EXPECT_EQ((*kept)[1].title(), "bee") << "Sub/A.md sorts first";
  note("B.md", "---\ntitle: sea\n---\nbody b\n");  // same size
  const auto changed = load_workspace_note_metas(vault_, cache);
  EXPECT_EQ((*changed)[1].title(), "sea");
  EXPECT_EQ(again.size(), 2u);
}

TEST_F(ListingTest, MissingWorkspaceIsEmptyAndSilent) {
  EXPECT_TRUE(load_workspace_notes(vault_).empty());
  EXPECT_TRUE(load_workspace_note_metas(vault_).empty());
  EXPECT_TRUE(log_history_snapshot().empty());
}

TEST_F(ListingTest, FindNote) {
  note("Projects/Road.md");
  note("Plan.md");
  note("Solo/Unique.md");
  struct Case {
    std::string reference;
    std::string expected;  // the note path, or the error text
  };
  const std::vector<Case> cases = {
      {"Projects/Road", "Projects/Road.md"},
      {"Projects\\Road.md", "Projects/Road.md"},
      {"Projects/Road.md", "Projects/Road.md"},
      {"plan", "Plan.md"},
      {"PLAN.md", "Plan.md"},
      {"unique.md.md", "Solo/Unique.md"},
      {"road.md", "Projects/Road.md"},
      {"road.MD", "no note matches 'road.MD'"},
      {"Projects/road", "no note matches 'Projects/road'"},
      {"", "no note matches ''"},
  };
  for (const Case& c : cases) {
    auto found = find_note(vault_, c.reference);
    EXPECT_EQ(found.ok() ? *found : found.error(), c.expected) << c.reference;
  }
  note("Road.md");
  auto ambiguous = find_note(vault_, "road");
  ASSERT_FALSE(ambiguous.ok());
  EXPECT_EQ(ambiguous.error(), "'road' is ambiguous: Projects/Road.md, Road.md");
  // An exact path match wins over an ambiguous name.
  EXPECT_EQ(*find_note(vault_, "Road"), "Road.md");
  EXPECT_EQ(*find_note(vault_, "Road.md"), "Road.md");
}

TEST_F(ListingTest, ReadNoteText) {
  note("Plan.md", "---\ntitle: T\n---\n\nbody");
  note("Folder/x.md");
  EXPECT_EQ(*read_note_text(vault_, "Plan.md"), "---\ntitle: T\n---\n\nbody");
  EXPECT_EQ(read_note_text(vault_, "../x.md").error(), "invalid note path: ../x.md");
  EXPECT_EQ(read_note_text(vault_, "Missing.md").error(),
            "cannot read Missing.md: No such file or directory (os error 2)");
  EXPECT_EQ(read_note_text(vault_, "Folder").error(),
            "cannot read Folder: Is a directory (os error 21)");
  note("Bad.md", "\xc3(");
  EXPECT_EQ(read_note_text(vault_, "Bad.md").error(),
            "cannot read Bad.md: stream did not contain valid UTF-8");
}

TEST_F(ListingTest, LoadNoteReadsAnyFileBelowTheWorkspace) {
  note("_archive/Old.md", "old body");
  note(".hidden/Notes.txt", "text");
  auto old = load_note(vault_, "_archive\\Old.md");
  ASSERT_TRUE(old.ok()) << old.error();
  EXPECT_EQ(old->meta.path, "_archive/Old.md");
  EXPECT_EQ(old->meta.category, "_archive");
  EXPECT_EQ(old->body, "old body");
  auto txt = load_note(vault_, ".hidden/Notes.txt");
  ASSERT_TRUE(txt.ok()) << txt.error();
  EXPECT_EQ(txt->meta.name, "Notes");
  EXPECT_EQ(load_note(vault_, "/etc/passwd").error(), "invalid note path: /etc/passwd");
  EXPECT_EQ(load_note(vault_, "Nope.md").error(),
            "cannot read Nope.md: No such file or directory (os error 2)");
}

// The lookup as the full listing gives it, to hold the fast lookup against.
Result<std::string> find_note_in_full_list(const Vault& vault, std::string_view reference) {
  const std::vector<NoteMeta> metas = load_workspace_note_metas(vault);
  const std::string query = replace_all(reference, "\\", "/");
  const std::string file_form = ends_with(query, ".md") ? query : query + ".md";
  for (const NoteMeta& meta : metas)
    if (meta.path == query || meta.path == file_form) return meta.path;
  const std::string stem = strip_md_extension(query);
  std::vector<std::string> matches;
  for (const NoteMeta& meta : metas)
    if (ascii_iequals(meta.name, stem)) matches.push_back(meta.path);
  if (matches.size() == 1) return matches.front();
  if (matches.empty()) return make_error("no note matches '" + std::string(reference) + "'");
  std::string joined;
  for (const std::string& path : matches) joined += (joined.empty() ? "" : ", ") + path;
  return make_error("'" + std::string(reference) + "' is ambiguous: " + joined);
}

// Duplicates across folders (one in a folder named Uncategorized), a
// case-variant name, unreadable notes with matching names, hidden and
// underscore folders, links to folders with a cycle, a name that is not
// UTF-8, and enough filler notes that the listing reads with threads.
class TrickyLookupTest : public ListingTest {
 protected:
  void SetUp() override {
    ListingTest::SetUp();
    for (const char* rel :
         {"Road.md", "Projects/Road.md", "Uncategorized/Road.md", "Archive/road.md",
          "_hidden/Road.md", ".trash/Road.md", "_hidden/Secret.md", "Plan.md",
          "Projects/Plan.md.md", "Solo/Unique.md", "Deep/er/Unique2.md", "x.md/Inner.md",
          "Upper.MD", ".hidden.md", "Case.md", "a/b.md"})
      note(rel);
    note("Bad/Road.md", "bad \xff bytes");
    note("Bad/Only.md", "bad \xff bytes");
    note("N\xff.md");
    note("Back\\slash.md");  // a backslash in a file name reads as "/" in its path
    fs::create_symlink(ws() / "gone.md", ws() / "Dangling.md");
    fs::create_symlink("Plan.md", ws() / "LinkToPlan.md");
    ASSERT_EQ(::mkfifo((ws() / "Pipe.md").c_str(), 0644), 0);
    fs::create_directory_symlink(ws() / "Projects", ws() / "Linked");
    fs::create_directory_symlink(ws(), ws() / "Projects/loop");
    fs::create_directory_symlink("../Solo", ws() / "Archive/Solo");
    for (int i = 0; i < 300; ++i) note("Filler/F" + std::to_string(i) + ".md");
    write_text(workspace_dir(other_) / "Only There.md", "body\n");
  }

  static std::string answer_text(const Result<std::string>& found) {
    return found.ok() ? *found : found.error();
  }

  // Linked leads to Projects and Archive/Solo to Solo: each folder is
  // walked once, under the path the walk takes first.
  bool projects_first() const { return first_listed(ws(), {"Linked", "Projects"}) == "Projects"; }
  bool solo_first() const { return first_listed(ws(), {"Archive", "Solo"}) == "Solo"; }

  Vault other_{dir_.path(), "Other"};
};

TEST_F(TrickyLookupTest, FindNoteAgreesWithTheFullList) {
  for (const char* reference : {"Road",
                                "road",
                                "ROAD.md",
                                "Road.md",
                                "Road.md.md",
                                "Projects/Road",
                                "Projects\\Road.md",
                                "projects/road",
                                "Linked/Road",
                                "Linked\\Road.md",
                                "Linked/loop/Road.md",
                                "Archive/Solo/Unique",
                                "Uncategorized/Road.md",
                                "Bad/Road.md",
                                "Bad/Only.md",
                                "Only",
                                "_hidden/Road.md",
                                "Secret",
                                ".trash/Road",
                                "Pipe",
                                "Pipe.md",
                                "Dangling",
                                "Plan",
                                "plan.md",
                                "Plan.md.md",
                                "Projects/Plan.md",
                                "Unique",
                                "unique.MD",
                                "Unique2",
                                "Deep/er/Unique2",
                                "N\xef\xbf\xbd",
                                "Back/slash",
                                "Back\\slash.md",
                                "slash",
                                "Back\\slash",
                                "F17",
                                "Filler/F299.md",
                                "",
                                ".md",
                                "Nothing"}) {
    auto fast = find_note(vault_, reference);
    auto full = find_note_in_full_list(vault_, reference);
    EXPECT_EQ(fast.ok(), full.ok()) << reference;
    EXPECT_EQ(answer_text(fast), answer_text(full)) << reference;
  }
  // The fixture holds each case it is meant to.
  const auto text_of = [&](std::string_view reference) {
    return answer_text(find_note(vault_, reference));
  };
  // Projects is listed under the first of its two paths the walk takes;
  // the two in category Uncategorized come in walk order.
  const std::string projects = projects_first() ? "Projects" : "Linked";
  EXPECT_THAT(text_of("road"),
              ::testing::AnyOf("'road' is ambiguous: Archive/road.md, " + projects +
                                   "/Road.md, Road.md, Uncategorized/Road.md",
                               "'road' is ambiguous: Archive/road.md, " + projects +
                                   "/Road.md, Uncategorized/Road.md, Road.md"));
  EXPECT_EQ(text_of("Only"), "no note matches 'Only'");
  // Solo and the link to it are one folder, listed once.
  EXPECT_EQ(text_of("Unique"), solo_first() ? "Solo/Unique.md" : "Archive/Solo/Unique.md");
  EXPECT_EQ(text_of("Archive\\Solo\\Unique"),
            solo_first() ? "no note matches 'Archive\\Solo\\Unique'" : "Archive/Solo/Unique.md");
  EXPECT_EQ(text_of("Back\\slash"), "Back/slash.md");
}

// The quick answer for an exact path: taken only where the walk would list
// the note at that path, and then the full rule's answer.
TEST_F(TrickyLookupTest, ExactPathAnswersWithoutTheWalkOnlyWhereTheWalkListsIt) {
  struct Case {
    const char* reference;
    bool quick;  // answered without the walk
  };
  const std::vector<Case> cases = {
      {"Road.md", true},
      {"Road", true},
      // One folder by two paths, the link's and its own; the walk lists it
      // under the first it takes.
      {"Projects/Road", projects_first()},
      {"Projects\\Road.md", projects_first()},
      {"Linked/Road.md", !projects_first()},      // through a link to a folder
      {"Archive/Solo/Unique.md", !solo_first()},  // a relative link
      {"Solo/Unique.md", solo_first()},
      {"LinkToPlan.md", true},  // a link to a note file
      {"x.md/Inner.md", true},
      {"Deep/er/Unique2.md", true},
      {"Filler/F299.md", true},
      {"Back\\slash.md", false},  // the file name holds the backslash
      {"road.md", false},         // only Road.md exists
      {"case", false},            // only Case.md exists
      {"ROAD.md", false},
      {"Upper.MD", false},  // an upper-case extension
      {"Upper", false},
      {"_hidden/Road.md", false},
      {".trash/Road.md", false},
      {".hidden.md", false},  // listed, but left to the full rule
      {"a//b.md", false},
      {"/Road.md", false},
      {"./Road.md", false},
      {"Projects/../Road.md", false},
      {"Projects/./Road.md", false},
      {"..", false},
      {"Linked/loop/Road.md", false},  // a link back to a folder being walked
      {"Projects/loop/Plan.md", false},
      {"Bad/Road.md", false},    // not UTF-8 inside
      {"N\xff", false},          // a reference that is not UTF-8
      {"N\xef\xbf\xbd", false},  // its name as the listing shows it
      {"Pipe.md", false},
      {"Dangling.md", false},
      {"x.md", false},  // a folder
      {".md", false},
      {"Only There", false},  // in the other workspace
      {"", false},
  };
  for (const Case& c : cases) {
    const std::string query = replace_all(c.reference, "\\", "/");
    const std::string file_form = ends_with(query, ".md") ? query : query + ".md";
    const auto quick = find_listed_note_path(vault_, file_form);
    EXPECT_EQ(quick.has_value(), c.quick) << c.reference;
    const std::string full = answer_text(find_note_in_full_list(vault_, c.reference));
    if (quick) {
      EXPECT_EQ(*quick, full) << c.reference;
    }
    EXPECT_EQ(answer_text(find_note(vault_, c.reference)), full) << c.reference;
  }
  // Each workspace answers for its own notes only.
  EXPECT_EQ(find_listed_note_path(other_, "Only There.md"), "Only There.md");
  EXPECT_EQ(answer_text(find_note(other_, "Only There")), "Only There.md");
  EXPECT_EQ(find_listed_note_path(other_, "Road.md"), std::nullopt);
  EXPECT_EQ(answer_text(find_note(other_, "Road.md")), "no note matches 'Road.md'");
}

// An exact path reads its own note only: the unreadable notes of the
// workspace are not reported; a path match that does not read is, and the
// name match takes over.
TEST_F(TrickyLookupTest, ExactPathWarnsOnlyForTheNoteItNames) {
  reset_logger_for_tests();
  EXPECT_EQ(answer_text(find_note(vault_, "Projects/Road.md")), "Projects/Road.md");
  EXPECT_TRUE(warnings().empty());
  EXPECT_EQ(answer_text(find_note(vault_, "Bad/Only.md")), "no note matches 'Bad/Only.md'");
  ASSERT_FALSE(warnings().empty());
  for (const LogEntry& warning : warnings())
    EXPECT_EQ(warning.message, "unreadable note: " + path_to_text(ws() / "Bad/Only.md"));
}

TEST_F(ListingTest, ThreadedListingKeepsWalkOrderAndWarnings) {
  // More files than one thread takes, in two folders, with equal category
  // and name pairs whose order only the walk decides.
  for (int i = 0; i < 400; ++i) {
    const std::string name = "N" + std::to_string(i % 50) + ".md";
    const std::string folder = i < 200 ? "" : "Uncategorized/";
    note(folder + std::to_string(i / 50) + "/" + name,
         "---\ntitle: T" + std::to_string(i) + "\n---\n\nbody " + std::to_string(i));
  }
  std::vector<fs::path> bad;
  for (int i = 0; i < 20; ++i) {
    bad.push_back(ws() / ("Bad" + std::to_string(i) + ".md"));
    write_text(bad.back(), "\xff");
  }
  note("Uncategorized/Same.md", "first");
  note("Same.md", "second");

  // The order a one-thread walk would give: the folder listing's order.
  std::vector<fs::path> walk_order;
  for (auto it = fs::recursive_directory_iterator(ws()); it != fs::recursive_directory_iterator();
       ++it)
    if (it->is_regular_file()) walk_order.push_back(it->path());
  std::vector<std::string> expected_warnings;
  std::vector<std::string> expected_same;
  for (const fs::path& file : walk_order) {
    if (std::find(bad.begin(), bad.end(), file) != bad.end())
      expected_warnings.push_back("unreadable note: " + file.string());
    if (file.filename() == "Same.md") expected_same.push_back(test::read_text(file));
  }

  const std::vector<Note> notes = load_workspace_notes(vault_);
  ASSERT_EQ(notes.size(), 402u);
  std::vector<std::string> same;
  for (const Note& n : notes) {
    if (n.meta.name == "Same") {
      same.push_back(n.body);
      continue;
    }
    // Each note carries its own file's text.
    EXPECT_EQ("body " + n.meta.title.substr(1), n.body) << n.meta.path;
  }
  EXPECT_EQ(same, expected_same);
  std::vector<std::string> messages;
  for (const LogEntry& e : warnings()) messages.push_back(e.message);
  EXPECT_EQ(messages, expected_warnings);
  EXPECT_EQ(load_workspace_note_metas(vault_).size(), 402u);
  EXPECT_EQ(count_workspace_notes(vault_), 402u);
}

TEST_F(ListingTest, HasNotesStopsAtTheFirstListedNote) {
  EXPECT_FALSE(workspace_has_notes(vault_));
  note("_attachements/x.md");
  note(".trash/y.md");
  note("notes.txt");
  write_text(ws() / "Bad.md", "\xff");
  EXPECT_FALSE(workspace_has_notes(vault_));
  EXPECT_EQ(warnings().size(), 1u);
  note("Deep/Good.md");
  EXPECT_TRUE(workspace_has_notes(vault_));
  EXPECT_EQ(count_workspace_notes(vault_), 1u);
}

}  // namespace
}  // namespace kestro
