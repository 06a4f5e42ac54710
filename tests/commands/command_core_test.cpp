// The command core against a host of the test's own: the no-vault answers,
// self-write marks, index upkeep order, log lines and the table.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include <fmt/format.h>

#include "commands/commands.hpp"
#include "test_support.hpp"

namespace kestro::test {
namespace {

// A host that records what the core asks of it; no vault until one is set.
class RecordingHost final : public CommandHost {
 public:
  // Left empty, this makes with_vault answer false, which is how the tests stand for a host with
  // no vault configured.
  std::optional<Vault> vault;
  SearchIndex index;
  NoteMetaCache listing;
  // Kept in call order with repeats, so a comparison also catches a file marked twice or in the
  // wrong place.
  std::vector<std::filesystem::path> marks;
  std::vector<std::string> logs;
  UpkeepOrder order = UpkeepOrder::relinked_first;

  // fn is not called when there is no vault; the false result is what tells the core to give its
  // no-vault answer.
  bool with_vault(const std::function<void(Vault&)>& fn) override {
    if (!vault) return false;
    fn(*vault);
    return true;
  }
  void with_index(const std::function<void(SearchIndex&)>& fn) override { fn(index); }
  NoteMetaCache& note_listing() override { return listing; }
  void mark_self_write(const std::filesystem::path& file) override { marks.push_back(file); }
  void log(std::string_view level, std::string_view source, std::string_view message) override {
    // Joined as level, source and message, so the tests compare one string such as "info vault
    // refreshed: 0 note(s)".
    logs.push_back(fmt::format("{} {} {}", level, source, message));
  }
  UpkeepOrder upkeep_order() const override { return order; }
};

// Keeps the order of the index entries, which the upkeep test depends on, and copies the paths so
// that they do not refer back to the index.
std::vector<std::string> index_paths(const SearchIndex& index) {
  std::vector<std::string> paths;
  for (const auto& entry : index) paths.emplace_back(entry.note.path());
  return paths;
}

TEST(CommandCore, WithoutAVaultTheTableSaysWhatEachCommandAnswers) {
  RecordingHost host;
  // Listings answer with an empty array and write no log line, while commands that need one note
  // or the active workspace fail with no_vault.
  EXPECT_EQ(commands::note_list(host).value().record(), Json::array());
  EXPECT_EQ(commands::note_list_all(host).value(), Json::array());
  EXPECT_EQ(commands::vault_refresh(host).value(), Json::array());
  EXPECT_TRUE(host.logs.empty());
  const auto read = commands::note_read(host, {"a.md"});
  ASSERT_FALSE(read);
  EXPECT_EQ(read.kind(), ErrorKind::no_vault);
  EXPECT_EQ(read.error(), "no vault is configured yet \u2014 complete the setup wizard first");
  EXPECT_EQ(commands::workspace_active(host).kind(), ErrorKind::no_vault);

  // These counts change whenever a command is added or removed. The set below has to reach the
  // same size, which proves that no name occurs twice; the web count covers the entries whose web
  // flag is set.
  EXPECT_EQ(command_table().size(), 46u);
  std::set<std::string_view> names;
  std::size_t web = 0;
  for (const CommandInfo& info : command_table()) {
    names.insert(info.name);
    web += info.web ? 1 : 0;
  }
  EXPECT_EQ(names.size(), 46u);
  EXPECT_EQ(web, 32u);
  // Names must match in full and in letter case; a shortened or capitalised name gives null.
  EXPECT_EQ(find_command("note_lis"), nullptr);
  EXPECT_EQ(find_command("Note_list"), nullptr);
  EXPECT_EQ(find_command("note_list")->no_vault, NoVault::empty);
}

// A save that renames the note and rewrites a link marks both paths and the
// re-linked note, and leaves one index entry per note; the upkeep order
// decides which comes first in the index.
TEST(CommandCore, NoteSaveMarksAndReindexesInTheHostsOrder) {
  // Each pass gets its own folder and host, because the save renames a file and rewrites a link
  // that the next pass needs in their first state.
  for (const UpkeepOrder order : {UpkeepOrder::relinked_first, UpkeepOrder::note_first}) {
    TempDir tmp;
    RecordingHost host;
    host.order = order;
    host.vault = Vault{tmp.path(), "Default"};
    const auto folder = tmp.path() / "Workspaces" / "Default";
    write_text(folder / "Old.md", "---\ntitle: Old\n---\n\nText.\n");
    write_text(folder / "Linker.md", "---\ntitle: Linker\n---\n\nSee [[Old]].\n");
    // Indexing before the save gives both notes an old entry. Upkeep has to replace these, or more
    // than two paths would be left at the end.
    host.index = search_index_build(load_all_notes(tmp.path()));

    // The new title moves the file from Old.md to New.md, and the answer gives the new path.
    const auto saved = commands::note_save(host, {"Old.md", "---\ntitle: New\n---\n\nText.\n"});
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ((*saved)["path"], "New.md");
    // The marks come in the same order for both settings: old path, new path, then the re-linked
    // note. Only the index order depends on the host.
    EXPECT_EQ(host.marks, (std::vector<std::filesystem::path>{folder / "Old.md", folder / "New.md",
                                                              folder / "Linker.md"}));
    const auto expected = order == UpkeepOrder::relinked_first
                              ? std::vector<std::string>{"Linker.md", "New.md"}
                              : std::vector<std::string>{"New.md", "Linker.md"};
    EXPECT_EQ(index_paths(host.index), expected);
    EXPECT_NE(read_text(folder / "Linker.md").find("[[New]]"), std::string::npos);
  }
}

// A move by the interface (rename, drag or batch move all call note_rename)
// keeps the note's version history: it lists under the new path and
// restores there.
TEST(CommandCore, MovedNoteKeepsItsVersions) {
  TempDir tmp;
  RecordingHost host;
  host.vault = Vault{tmp.path(), "Default"};
  write_text(tmp.path() / "Workspaces" / "Default" / "Plan.md", "---\ntitle: Plan\n---\n\none\n");
  // This save changes "one" to "two" and leaves a copy of the text with "one"; the move then adds
  // a copy of its own.
  ASSERT_TRUE(commands::note_save(host, {"Plan.md", "---\ntitle: Plan\n---\n\ntwo\n"}));
  const auto moved = commands::note_rename(host, {"Plan.md", "Plan", "Projects/Q3"});
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ((*moved)["path"], "Projects/Q3/Plan.md");

  // The old path lists nothing any more, so the history was moved and not duplicated.
  EXPECT_EQ(commands::note_backups(host, {"Plan.md"}).value(), Json::array());
  const Json versions = commands::note_backups(host, {"Projects/Q3/Plan.md"}).value();
  ASSERT_EQ(versions.size(), 2u);  // the save's copy and the move's
  // The list runs from newest to oldest: back() is the copy made by the save, which is why the
  // restored note holds "one" again.
  const auto restored = commands::note_restore_backup(
      host, {"Projects/Q3/Plan.md", versions.back()["fileName"].get<std::string>()});
  ASSERT_TRUE(restored) << restored.error();
  EXPECT_NE(read_text(tmp.path() / "Workspaces/Default/Projects/Q3/Plan.md").find("one"),
            std::string::npos);
}

// The notes a write re-linked are marked when their paths resolve, and
// re-indexed when they still read; a gone note is marked all the same.
TEST(CommandCore, ReLinkedNotesAreMarkedAndReindexed) {
  TempDir tmp;
  RecordingHost host;
  host.vault = Vault{tmp.path(), "Default"};
  const auto folder = tmp.path() / "Workspaces" / "Default";
  write_text(folder / "A.md", "---\ntitle: A\n---\n\nold\n");
  write_text(folder / "W.md", "---\ntitle: W\n---\n\nwritten\n");
  host.index = search_index_build(load_all_notes(tmp.path()));
  // Changed on disk after the index was built, so a search for "fresh" can find A.md only if the
  // note was indexed again.
  write_text(folder / "A.md", "---\ntitle: A\n---\n\nfresh words\n");

  const Note written = load_note(*host.vault, "W.md").value();
  // The empty path and ../x.md do not resolve and leave no mark. Gone.md resolves but has no file,
  // so it is marked without being indexed. W.md is given both as the note and as a path, yet it is
  // marked once, ahead of the others.
  after_note_write(host, *host.vault, written, "W.md", {"", "../x.md", "Gone.md", "A.md"});
  EXPECT_EQ(host.marks, (std::vector<std::filesystem::path>{folder / "W.md", folder / "Gone.md",
                                                            folder / "A.md"}));
  const Json hits = commands::search_query(host, {"fresh"}).value();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]["note"]["path"], "A.md");
}

TEST(CommandCore, ErrorsCarryTheirKindBesideTheUnchangedText) {
  TempDir tmp;
  RecordingHost host;
  host.vault = Vault{tmp.path(), "Default"};
  write_text(tmp.path() / "Workspaces" / "Default" / "A.md", "---\ntitle: A\n---\n");

  struct Case {
    Result<Json> answer;
    ErrorKind kind;
    std::string text;
  };
  // Every command runs while the array is being filled, against a vault that holds only A.md.
  // Saving to a missing path fails and does not create the note, and "default" does not match the
  // Default folder because workspace names are case-sensitive here.
  const Case cases[] = {
      {commands::note_read(host, {"../x.md"}), ErrorKind::invalid_path,
       "invalid note path: ../x.md"},
      {commands::note_save(host, {"Missing.md", "x"}), ErrorKind::not_found,
       "note not found: Missing.md"},
      {commands::note_create(host, {"A", ""}), ErrorKind::exists, "note already exists: A.md"},
      {commands::workspace_switch(host, {"default"}), ErrorKind::not_found,
       "workspace not found: default"},
  };
  for (const Case& c : cases) {
    // The kind and text are read only once the answer is known to be a failure.
    ASSERT_FALSE(c.answer) << c.text;
    EXPECT_EQ(c.answer.kind(), c.kind) << c.text;
    EXPECT_EQ(c.answer.error(), c.text);
  }
}

TEST(CommandCore, RestoreAndSwitchWriteTheirLogLinesThroughTheHost) {
  TempDir tmp;
  RecordingHost host;
  host.vault = Vault{tmp.path(), "Default"};
  // An empty folder is enough to count as a workspace. No notes are written anywhere, hence the 0
  // in the refresh line.
  std::filesystem::create_directories(tmp.path() / "Workspaces" / "Other");
  ASSERT_TRUE(commands::workspace_switch(host, {"Other"}));
  ASSERT_TRUE(commands::vault_refresh(host));
  EXPECT_EQ(host.logs, (std::vector<std::string>{"info vault switched to workspace Other",
                                                 "info vault refreshed: 0 note(s)"}));
}

}  // namespace
}  // namespace kestro::test
