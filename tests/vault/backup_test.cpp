/*
 * Exercises the copies kept of a note before it is overwritten, renamed or trashed, against real
 * files in a temporary vault. A backup reads the old bytes and stores them under a time stamp in a
 * folder named after the note; a name already taken gets a counter. The listing then turns those
 * file names back into sort keys and display times, so naming, moving and listing must agree on
 * one form. The tests also cover when no copy is taken, which failures are reported, and what
 * happens when several threads back up the same note.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "base/text.hpp"
#include "test_support.hpp"
#include "vault/backup.hpp"
#include "vault/vault.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;
using test::write_text;
using ::testing::ElementsAre;

// The tests reach the workspace through these helpers, so the copies are looked for in the folder
// the code under test computes itself.
class BackupTest : public ::testing::Test {
 protected:
  // The variable belongs to the whole process. Clearing it here also covers a test that stops
  // early at a failed assertion, which would otherwise leave copies switched off for the tests
  // after it.
  void TearDown() override { ::unsetenv("KESTRO_SKIP_BACKUP"); }

  fs::path ws() const { return workspace_dir(vault_); }
  fs::path backups(std::string_view note_path) const { return note_backups_dir(ws(), note_path); }

  // Writes the note and backs it up before `new_content` would replace it.
  Status backup(const std::string& rel,
                std::optional<std::string_view> new_content = std::nullopt) {
    // The note must already be on disk, as its current bytes are what gets copied. Without new
    // content there is nothing to compare with, so the copy is taken regardless.
    return backup_before_write(ws(), rel, ws() / rel, new_content);
  }

  // Keeps the order of the listing, newest first, which the tests on clashes and moves rely on.
  std::vector<std::string> copy_names(std::string_view note_path) const {
    std::vector<std::string> names;
    for (const BackupEntry& e : list_note_backups(vault_, note_path)) names.push_back(e.fileName);
    return names;
  }

  // Must stay ahead of the vault, whose initialiser uses its path.
  TempDir dir_;
  Vault vault_{dir_.path(), "Default"};
};

// Eight digits, a dash, nine digits, then an optional counter: both 20240102-030405678.md and
// 20240102-030405678-2.md match.
const std::regex kStampName(R"(\d{8}-\d{9}(-\d+)?\.md)");

// The byte \xff is not valid UTF-8, so the test fails if the note passes through a text conversion
// on its way to the copy.
TEST_F(BackupTest, CopiesTheOldBytesUnderAStampedName) {
  write_text(ws() / "Projects/Plan.md", "old \xff bytes");
  ASSERT_TRUE(backup("Projects/Plan.md", "new").ok());
  const auto names = copy_names("Projects/Plan.md");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(std::regex_match(names[0], kStampName)) << names[0];
  EXPECT_EQ(read_text(backups("Projects/Plan.md") / names[0]), "old \xff bytes");
  // Nothing but the copy is left in the backups folders.
  std::vector<std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(ws() / kBackupsFolderName))
    all.push_back(e.path().lexically_relative(ws() / kBackupsFolderName).string());
  // Directory iteration has no defined order, so the paths are sorted before they are compared.
  std::sort(all.begin(), all.end());
  EXPECT_THAT(all, ElementsAre("Projects", "Projects/Plan.md", "Projects/Plan.md/" + names[0]));
}

// The file holds "same" throughout. The first call finds equal content and does not even create
// the folder; the call without content and the one with "changed" each add a copy, which makes
// two.
TEST_F(BackupTest, UnchangedContentTakesNoCopyButMovesAlwaysDo) {
  write_text(ws() / "Plan.md", "same");
  ASSERT_TRUE(backup("Plan.md", "same").ok());
  EXPECT_FALSE(fs::exists(backups("Plan.md")));
  ASSERT_TRUE(backup("Plan.md").ok());  // rename or trash: no new content
  ASSERT_TRUE(backup("Plan.md", "changed").ok());
  EXPECT_EQ(copy_names("Plan.md").size(), 2u);
}

// The variable switches copies off by being set, even to an empty value. The count shows which
// calls took a copy: 0 while it is empty, 1 after the invalid value, still 1 under the plugin
// flag, and 2 after the other thread's call.
TEST_F(BackupTest, SwitchedOffByTheEnvironmentAndThePluginFlag) {
  write_text(ws() / "Plan.md", "old");
  ::setenv("KESTRO_SKIP_BACKUP", "", 1);
  ASSERT_TRUE(backup("Plan.md").ok());
  EXPECT_TRUE(copy_names("Plan.md").empty());
  ::setenv("KESTRO_SKIP_BACKUP", "\xff", 1);  // not UTF-8: does not switch copies off
  ASSERT_TRUE(backup("Plan.md").ok());
  EXPECT_EQ(copy_names("Plan.md").size(), 1u);
  ::unsetenv("KESTRO_SKIP_BACKUP");
  {
    // The flag holds for the life of this object, so it is down again after the closing brace, as
    // the last check confirms.
    PluginRunningScope plugin;
    ASSERT_TRUE(backup("Plan.md").ok());
    EXPECT_EQ(copy_names("Plan.md").size(), 1u);
    // The flag belongs to this thread only.
    std::thread other([&] { EXPECT_TRUE(backup("Plan.md").ok()); });
    // The thread must be finished before its copy is counted.
    other.join();
    EXPECT_EQ(copy_names("Plan.md").size(), 2u);
  }
  EXPECT_FALSE(plugin_running());
}

// A folder that bears a note's name counts as nothing to copy, just like a missing note. Neither
// case may leave an empty backups folder behind.
TEST_F(BackupTest, MissingNoteTakesNoCopyAndSucceeds) {
  EXPECT_TRUE(backup("Gone.md").ok());
  fs::create_directories(ws() / "Folder.md");
  EXPECT_TRUE(backup("Folder.md").ok());
  EXPECT_FALSE(fs::exists(ws() / kBackupsFolderName));
}

// Error 20 is the system's "not a directory": a plain file stands where a folder must be created.
// The failure has to reach the caller, who could otherwise replace the note without a copy of its
// old text.
TEST_F(BackupTest, FolderCreationFailureIsReported) {
  write_text(ws() / "Plan.md", "old");
  write_text(ws() / kBackupsFolderName, "a file where the folder belongs");
  const Status status = backup("Plan.md");
  ASSERT_FALSE(status.ok());
  EXPECT_THAT(status.error(), ::testing::EndsWith("(os error 20)"));
  EXPECT_EQ(read_text(ws() / "Plan.md"), "old");
}

TEST_F(BackupTest, RefusesNotePathsOutsideTheWorkspace) {
  write_text(dir_.path() / "x.md", "outside");
  // The source file exists and is readable, so the refusal can only come from the note path, not
  // from a missing file.
  EXPECT_EQ(backup_before_write(ws(), "../../../x.md", dir_.path() / "x.md", std::nullopt).error(),
            "invalid note path: ../../../x.md");
  EXPECT_FALSE(fs::exists(dir_.path() / kBackupsFolderName));
  // Read up to its NUL, this path names the backups folder's parent.
  const std::string nul_path("..\0", 3);
  // Compared as whole strings, so the NUL must also survive in the message.
  EXPECT_EQ(store_backup_copy(ws(), nul_path, "bytes", "20240102-030405678").error(),
            "invalid note path: " + nul_path);
}

TEST_F(BackupTest, ClashesTakeTheNextCounterAndNeverReplace) {
  const std::string stamp = "20240102-030405678";
  for (const char* bytes : {"first", "second", "third"})
    ASSERT_TRUE(store_backup_copy(ws(), "Plan.md", bytes, stamp).ok());
  // All three copies share one stamp, so the counter alone decides their order: the highest is the
  // latest and comes first.
  EXPECT_THAT(copy_names("Plan.md"), ElementsAre(stamp + "-2.md", stamp + "-1.md", stamp + ".md"));
  EXPECT_EQ(read_text(backups("Plan.md") / (stamp + ".md")), "first");
  EXPECT_EQ(read_text(backups("Plan.md") / (stamp + "-2.md")), "third");
  // A dangling link reads as free but is still not replaced.
  fs::create_symlink("nowhere", backups("Plan.md") / (stamp + "-3.md"));
  // The link holds the name with counter 3 although its target is missing, so the store has to go
  // on to 4 instead of writing through it or replacing it.
  auto name = store_backup_copy(ws(), "Plan.md", "fourth", stamp);
  ASSERT_TRUE(name.ok()) << name.error();
  EXPECT_EQ(*name, stamp + "-4.md");
  EXPECT_TRUE(fs::is_symlink(backups("Plan.md") / (stamp + "-3.md")));
}

// The copies follow a moved note. Where the new folder holds a copy of the
// same name (a note of that name had copies before), both are kept, the
// moved one under the counter rule's next free name; a copy that already
// carries a counter counts on from the stamp. Folders inside the old
// folder hold the copies of other notes (a category folder of that name)
// and stay.
TEST_F(BackupTest, MovedCopiesMergeKeepingBoth) {
  const std::string s = "20240102-030405678";
  struct Copy {
    std::string folder, name, bytes;
  };
  for (const Copy& c : std::vector<Copy>{{"Plan.md", s + ".md", "old first"},
                                         {"Plan.md", s + "-1.md", "old second"},
                                         {"Plan.md", "readme", "stranger"},
                                         {"Plan.md/Inner.md", s + ".md", "another note's"},
                                         {"Road.md", s + ".md", "new first"},
                                         {"Road.md", s + "-1.md", "new second"}})
    write_text(backups(c.folder) / c.name, c.bytes);

  // The expected names depend on the copy with counter 1 moving first. It finds the plain name and
  // 1 taken and becomes 2; the plain copy then finds 1 and 2 taken and becomes 3. The file
  // "readme" meets no clash and keeps its name.
  ASSERT_TRUE(move_note_backups(ws(), "Plan.md", "Road.md").ok());
  std::map<std::string, std::string> road;
  for (const auto& entry : fs::directory_iterator(backups("Road.md")))
    road[entry.path().filename().string()] = read_text(entry.path());
  EXPECT_EQ(road, (std::map<std::string, std::string>{{s + ".md", "new first"},
                                                      {s + "-1.md", "new second"},
                                                      {s + "-2.md", "old second"},
                                                      {s + "-3.md", "old first"},
                                                      {"readme", "stranger"}}));
  EXPECT_EQ(read_text(backups("Plan.md/Inner.md") / (s + ".md")), "another note's");
  // Keys are compared as text in descending order, so "readme" comes before the stamps, which
  // begin with a digit.
  EXPECT_THAT(copy_names("Road.md"),
              ElementsAre("readme", s + "-3.md", s + "-2.md", s + "-1.md", s + ".md"));

  // Into a folder that does not exist yet, into a category; the emptied
  // folder goes. Nothing to move is no error.
  ASSERT_TRUE(move_note_backups(ws(), "Road.md", "Areas/Deep/Road.md").ok());
  EXPECT_EQ(copy_names("Areas/Deep/Road.md").size(), 5u);
  EXPECT_FALSE(fs::exists(backups("Road.md")));
  EXPECT_TRUE(move_note_backups(ws(), "Never.md", "Other.md").ok());
  EXPECT_FALSE(fs::exists(backups("Other.md")));
  // A target outside the workspace is refused before anything moves, so the five copies must still
  // be in their old place.
  EXPECT_FALSE(move_note_backups(ws(), "Areas/Deep/Road.md", "../Out.md").ok());
  EXPECT_EQ(copy_names("Areas/Deep/Road.md").size(), 5u);
}

// Four threads with five calls each must give 20 copies. The content is the same every time, but
// no new content is passed, so no call is skipped; calls that get the same stamp must end up with
// different counters. Comparing sizes reveals a copy that was cut short.
TEST_F(BackupTest, ConcurrentCopiesAllSurviveComplete) {
  const std::string content(100000, 'x');
  write_text(ws() / "Plan.md", content);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) EXPECT_TRUE(backup("Plan.md").ok());
    });
  for (auto& t : threads) t.join();
  const auto entries = list_note_backups(vault_, "Plan.md");
  ASSERT_EQ(entries.size(), 20u);
  for (const BackupEntry& e : entries) EXPECT_EQ(e.size, content.size()) << e.fileName;
}

// Only a dot in the last path part counts, and not when it is that part's first character:
// "a.b/README" and ".hidden" fall back to md, while "..a" gives "a" from its second dot. An
// extension that is not valid UTF-8 falls back to md too.
TEST(BackupExtension, Table) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Plan.md", "md"},    {"Notes/list.txt", "txt"}, {"README", "md"},
      {"a.b/README", "md"}, {".hidden", "md"},         {"..a", "a"},
      {"x.tar.gz", "gz"},   {"bad.\xff", "md"},
  };
  for (const auto& [path, ext] : cases) EXPECT_EQ(backup_extension(path), ext) << path;
}

// kStampName accepts only md, so the ending is checked by itself here.
TEST_F(BackupTest, CopyOfATextNoteKeepsItsExtension) {
  write_text(ws() / "Notes/list.txt", "old");
  ASSERT_TRUE(backup("Notes/list.txt").ok());
  const auto names = copy_names("Notes/list.txt");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(ends_with(names[0], ".txt")) << names[0];
}

// An empty text gives the hash's starting value, as no byte has been mixed in. The other two are
// well-known results of 64-bit FNV-1a, so a change to the constants or to the order of the steps
// shows up.
TEST(Fnv1a, KnownValues) {
  EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ULL);
}

TEST(BackupEntryKeys, Table) {
  struct Case {
    std::string name;
    std::string key;
    std::uint32_t suffix;
    std::string ts;
  };
  // The time is cut out by position: in 123456789012345 the ninth character is skipped and 012345
  // becomes 01:23:45, with no check that month 56 exists. A key too short for that is shown as it
  // is. The counter accepts a plus sign or a second dash before its digits; text that is no
  // number, or one beyond 32 bits such as 4294967296, counts as 0.
  const std::vector<Case> cases = {
      {"20240102-030405678.md", "20240102-030405678", 0, "2024-01-02 03:04:05"},
      {"20240102-030405678-12.md", "20240102-030405678", 12, "2024-01-02 03:04:05"},
      {"20240102-030405678--3.md", "20240102-030405678", 3, "2024-01-02 03:04:05"},
      {"20240102-030405678-+4.md", "20240102-030405678", 4, "2024-01-02 03:04:05"},
      {"20240102-030405678-x.md", "20240102-030405678", 0, "2024-01-02 03:04:05"},
      {"20240102-030405678-4294967295.md", "20240102-030405678", 4294967295u,
       "2024-01-02 03:04:05"},
      {"20240102-030405678-4294967296.md", "20240102-030405678", 0, "2024-01-02 03:04:05"},
      {"123456789012345.md", "123456789012345", 0, "1234-56-78 01:23:45"},
      {"readme.txt", "readme", 0, "readme"},
      {".dotfile", "", 0, ""},
      {"nodot", "nodot", 0, "nodot"},
  };
  for (const Case& c : cases) {
    const KeyedBackupEntry k = backup_entry_keys(c.name);
    EXPECT_EQ(k.entry.fileName, c.name);
    EXPECT_EQ(k.sort_key, c.key) << c.name;
    EXPECT_EQ(k.suffix, c.suffix) << c.name;
    EXPECT_EQ(k.entry.ts, c.ts) << c.name;
  }
  // A name cut inside a multi-byte character still shows as UTF-8.
  EXPECT_TRUE(is_valid_utf8(backup_entry_keys("20240\xC3\xA9"
                                              "102-030405.md")
                                .entry.ts));
}

// Entries sort by key and then by counter, both descending. That puts "readme" first and ".dot",
// whose key is empty, last. A folder with a stamped name is listed like a file.
TEST_F(BackupTest, ListingIsNewestFirst) {
  const fs::path folder = backups("Plan.md");
  for (const char* name : {"20240101-120000000.md", "20240101-120000000-1.md", ".dot",
                           "20231231-235959999.md", "20240101-120000000-2.md", "readme.txt"})
    write_text(folder / name, name);
  fs::create_directories(folder / "20250101-000000000.md");
  const auto entries = list_note_backups(vault_, "Plan.md");
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.fileName);
  EXPECT_THAT(names, ElementsAre("readme.txt", "20250101-000000000.md", "20240101-120000000-2.md",
                                 "20240101-120000000-1.md", "20240101-120000000.md",
                                 "20231231-235959999.md", ".dot"));
  EXPECT_EQ(entries[2].ts, "2024-01-01 12:00:00");
  // Each file holds its own name as content, so its size must be the length of that name, 23 bytes
  // here.
  EXPECT_EQ(entries[2].size, std::string("20240101-120000000-2.md").size());
  struct stat st {};
  // The size of a folder depends on the file system, so the expected value is read from the system
  // instead of being written down.
  ASSERT_EQ(::lstat((folder / "20250101-000000000.md").c_str(), &st), 0);
  EXPECT_EQ(entries[1].size, static_cast<std::uint64_t>(st.st_size));
}

// A missing folder, a refused note path and a plain file in place of the folder all give an empty
// list, so callers cannot tell these from a note without copies.
TEST_F(BackupTest, ListingNeverFails) {
  EXPECT_TRUE(list_note_backups(vault_, "Never.md").empty());
  EXPECT_TRUE(list_note_backups(vault_, "../Plan.md").empty());
  write_text(backups("Plan.md"), "a file, not a folder");
  EXPECT_TRUE(list_note_backups(vault_, "Plan.md").empty());
}

// The direct text keeps the record's order with size last, while the value form sorts its keys and
// puts size before ts. Readers may compare the text, so the two are pinned separately.
TEST(BackupEntryForms, KeyOrders) {
  const std::vector<BackupEntry> list = {{"20240101-120000000.md", "2024-01-01 12:00:00", 42}};
  EXPECT_EQ(backup_entries_to_json(list),
            R"([{"fileName":"20240101-120000000.md","ts":"2024-01-01 12:00:00","size":42}])");
  EXPECT_EQ(json_compact(backup_entries_to_value(list)),
            R"([{"fileName":"20240101-120000000.md","size":42,"ts":"2024-01-01 12:00:00"}])");
}

}  // namespace
}  // namespace kestro
