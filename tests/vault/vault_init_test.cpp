/*
 * Runs init_vault on folders in various states and checks what it creates, moves, seeds, leaves
 * alone and refuses. The expected texts are literals here, and seeded() wraps a body in the front
 * matter a seeded note carries. The fixture gives each test a temporary folder and reads the
 * outcome from disk and from the log entries of the vault. Log checks depend on resetting the
 * logger between runs, since entries otherwise add up within a test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "base/text.hpp"
#include "config/logger.hpp"
#include "vault/vault.hpp"
#include "vault_fixture.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::TempDir;
using test::write_text;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A full copy of the page body, compared byte for byte, so a change to the shipped page has to be
// repeated here along with its size check.
constexpr std::string_view kKeyboardBody =
    "# Keyboard Shortcuts\n\n| Shortcut | Action |\n|---|---|\n| Ctrl/Cmd + N | New note |\n"
    "| Ctrl/Cmd + S | Save |\n| Ctrl/Cmd + R | Refresh vault |\n| Ctrl/Cmd + B | Toggle sidebar |\n"
    "| Ctrl/Cmd + F | Find & replace (in editor) |\n| Ctrl/Cmd + Z | Undo |\n"
    "| Ctrl/Cmd + Shift+Z or Y | Redo |\n| Shift + Click (sidebar) | Select a range of notes |\n"
    "| Escape | Close dialog / search / clear selection |\n\nThese are handled by the app itself "
    "rather than native OS menu shortcuts, so they behave consistently across Windows, macOS, "
    "and Linux.\n";

// Characters outside ASCII are spelled as UTF-8 bytes, and the size check counts bytes. A hex
// escape takes in every hex digit that follows it, so a letter from a to f or a digit must not
// come directly after one.
constexpr std::string_view kWelcomeBody =
    "# Welcome to Kestro\n\nKestro is your vault-based markdown editor for the LLM era.\n\n"
    "## Quick tour\n\n- **Notes** live as plain `.md` files; every folder is a **category**.\n"
    "- Paste an image straight into the editor \xE2\x80\x94 it lands in `_attachements/`.\n"
    "- Drop tools into `_plugins/<Name>/` with a `plugin.json` and run them from the **Plugins** "
    "menu. Portable `.js` plugins run on the built-in engine on every OS \xE2\x80\x94 no "
    "dependencies needed.\n"
    "- Search from the top-right box: `\"exact phrase\"`, `tag:dev`, `category:Projects`, "
    "`-excluded`.\n"
    "- Everything also works from the terminal: `kestro list`, `kestro search \"query\"`, "
    "`kestro run WordCount`\xE2\x80\xA6\n\n| Shortcut | Action |\n|---|---|\n"
    "| Ctrl+N | New note |\n| Ctrl+S | Save |\n| Ctrl+R | Refresh vault |\n\n"
    "Happy writing! \xE2\x9C\x8D\xEF\xB8\x8F\n";

constexpr std::string_view kManifest =
    "{\n  \"name\": \"WordCount\",\n  \"description\": \"Counts words across the active "
    "workspace\",\n  \"version\": \"2.0.0\",\n  \"entrypoint\": \"main.js\",\n  \"args\": []\n}\n";

// The doubled backslash is C++ escaping: the file on disk holds /\s+/.
constexpr std::string_view kScript =
    "// Kestro sample plugin: counts words per note in the active workspace.\n"
    "// Runs on the embedded engine \xE2\x80\x94 works on every OS, no dependencies.\n"
    "kestro.log(\"Word count for workspace: \" + kestro.workspaceName);\n"
    "for (const n of kestro.notes()) {\n"
    "  const words = kestro.read(n.rel).split(/\\s+/).filter(Boolean).length;\n"
    "  kestro.log(String(words).padStart(6) + \"  \" + n.rel);\n"
    "}\n"
    "if (kestro.noteRel) kestro.log(\"Current note: \" + kestro.noteRel);\n";

// Builds the expectation with the program's own serializer, so comparing against it checks title,
// tags, dates and body but not the front matter format itself. Both dates are the current day, as
// for a note created just now.
std::string seeded(std::string_view title, std::vector<std::string> tags, std::string_view body) {
  Frontmatter fm;
  fm.title = std::string(title);
  fm.tags = std::move(tags);
  fm.created = today_string();
  fm.updated = today_string();
  return serialize_front_matter(fm, body);
}

// Every file below a folder with its bytes and modification time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const fs::path& root) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(entry.path(), root).string();
    // Folders are recorded too: their modification time shows a file added or removed inside them,
    // even if the set of files ends up the same.
    if (entry.is_regular_file())
      files[rel] = {read_text(entry.path()), entry.last_write_time()};
    else
      files[rel] = {"<dir>", entry.last_write_time()};
  }
  return files;
}

class InitVaultTest : public test::LogTest {
 protected:
  // Entries become "level: message", so one string comparison covers both; other log sources are
  // dropped to keep exact lists possible.
  std::vector<std::string> vault_log() const {
    std::vector<std::string> out;
    for (const LogEntry& e : log_history_snapshot())
      if (e.source == "vault") out.push_back(e.level + ": " + e.message);
    return out;
  }

  // Uses EXPECT because an ASSERT cannot be used in a function that returns a value. After a
  // failure the caller goes on with an empty Vault, and the test is already marked as failed.
  Vault init(const fs::path& root, std::string_view workspace = "Default") {
    auto vault = init_vault(root.string(), workspace);
    EXPECT_TRUE(vault.ok()) << vault.error();
    return vault.ok() ? *vault : Vault{};
  }

  TempDir dir_;
  // Must stay below dir_, as members are initialized in declaration order. The folder is only
  // named here, not created, so a test can start with it missing, empty, filled or even as a plain
  // file.
  fs::path root_ = dir_.path() / "vault";
};

TEST_F(InitVaultTest, EmptyFolderGetsTheFullLayoutWithExactSeededFiles) {
  fs::create_directories(root_);
  const Vault vault = init(root_);
  EXPECT_EQ(vault.root, root_);
  EXPECT_EQ(vault.workspace, "Default");

  const fs::path ws = root_ / "Workspaces" / "Default";
  EXPECT_TRUE(fs::is_directory(ws / "_attachements"));
  // The guide pages already count as notes, so the workspace is not empty and gets no welcome
  // note.
  EXPECT_FALSE(fs::exists(ws / "Welcome.md"));

  const fs::path plugin = root_ / "_plugins" / "WordCount";
  EXPECT_EQ(read_text(plugin / "plugin.json"), kManifest);
  EXPECT_EQ(read_text(plugin / "main.js"), kScript);
  // The sizes are pinned separately, so changing the shipped text and the copy above together
  // still fails until the number is updated too.
  EXPECT_EQ(kManifest.size(), 150u);
  EXPECT_EQ(kScript.size(), 439u);

  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(ws / "Kestro")) names.insert(e.path().filename());
  EXPECT_THAT(names, ::testing::UnorderedElementsAre(
                         "Home.md", "Getting-Started.md", "Notes-and-Editing.md",
                         "Organization-and-Search.md", "Links-and-Graph.md",
                         "Workspaces-and-Vault.md", "Plugins.md", "Command-Line-and-MCP.md",
                         "Keyboard-Shortcuts.md", "Philosophy.md"));
  // Takes the bodies from guide_pages() itself, so this proves that each page is written whole
  // with the right front matter; the wording is checked by the outline test and the literal below.
  for (const GuidePage& page : guide_pages())
    EXPECT_EQ(read_text(ws / "Kestro" / std::string(page.file_name)),
              seeded(page.title, {"kestro", "docs"}, page.body))
        << page.file_name;
  EXPECT_EQ(read_text(ws / "Kestro" / "Keyboard-Shortcuts.md"),
            seeded("Keyboard Shortcuts", {"kestro", "docs"}, kKeyboardBody));
  EXPECT_EQ(kKeyboardBody.size(), 522u);

  // The pages read back as ordinary notes of the category "Kestro".
  const auto notes = load_workspace_notes(vault);
  ASSERT_EQ(notes.size(), 10u);
  for (const Note& note : notes) {
    EXPECT_EQ(note.meta.category, "Kestro");
    EXPECT_EQ(note.meta.tags, (std::vector<std::string>{"kestro", "docs"}));
    EXPECT_EQ(note.meta.created, today_string());
  }
  // Index 3 follows from the sorted listing: Command-Line-and-MCP, Getting-Started and Home come
  // before it.
  EXPECT_EQ(notes[3].meta.path, "Kestro/Keyboard-Shortcuts.md");
  EXPECT_EQ(notes[3].meta.title, "Keyboard Shortcuts");
  EXPECT_EQ(notes[3].body, kKeyboardBody);

  // An exact list: an empty folder must log neither a migration nor a welcome note.
  EXPECT_THAT(vault_log(), ElementsAre("info: seeded Documentation pages",
                                       "info: seeded WordCount sample plugin"));
}

TEST_F(InitVaultTest, GuidePagesFollowTheirOutlines) {
  // Fragments that must occur somewhere in each page; their order is not checked.
  // Keyboard-Shortcuts.md has no entry because its body is compared in full elsewhere.
  const std::map<std::string, std::vector<std::string>> sections{
      {"Home.md", {"## Guide index", "## The short version", "[[Getting Started]]"}},
      {"Getting-Started.md",
       {"## Your vault", "## Creating your first note", "## Saving", "## The basic loop",
        "[[Notes & Editing]]"}},
      {"Notes-and-Editing.md",
       {"## Markdown, rendered live", "## Frontmatter", "## Diagrams and charts",
        "## Images & attachments", "## Find & Replace", "## History", "## Undo/redo"}},
      {"Organization-and-Search.md",
       {"## Categories", "## Batch actions", "## Tags", "## Search syntax", "## Favorites",
        "`tag:", "`category:", "`title:", "`-"}},
      {"Links-and-Graph.md", {"## Wikilinks", "## Graph view", "## Why this matters"}},
      {"Workspaces-and-Vault.md",
       {"## One vault, multiple workspaces", "## Choosing your vault location",
        "## Safety by construction", "## Import"}},
      {"Plugins.md",
       {"## Installing a plugin", "## Two kinds of plugins", "## Running a plugin",
        "## Managing plugins", "## Trust model", "WordCount", "TagCloud", "VaultStats",
        "LinkChecker", "OrphanFinder", "MarkdownRepair", "TemplateInserter", "ExportHTML",
        "DailyDigest", "VaultBackup"}},
      {"Command-Line-and-MCP.md",
       {"## Command line", "## MCP \xE2\x80\x94 connecting an AI assistant", "### Privacy first",
        "### Example: Claude Desktop config", "\"command\": \"kestro\"", "--read-write", "--json",
        "list_notes", "read_note", "search_notes", "write_note", "delete_note"}},
      {"Philosophy.md",
       {"## Your notes are files, full stop", "## Local-first, private by default",
        "## Plain text, but not primitive", "## Automate without giving up control",
        "## Built for the AI era, without surrendering to it",
        "## Small, calm, and a little bit cute"}},
  };
  // Collected before the main loop because a page may link to one that comes later in the list.
  std::set<std::string> titles;
  for (const GuidePage& page : guide_pages()) titles.insert(std::string(page.title));
  ASSERT_EQ(guide_pages().size(), 10u);
  for (const GuidePage& page : guide_pages()) {
    const std::string body(page.body);
    const std::string heading = page.file_name == "Home.md"
                                    ? "# \xF0\x9F\x8D\x8B " + std::string(page.title)
                                    : "# " + std::string(page.title);
    EXPECT_TRUE(body.starts_with(heading + "\n")) << page.file_name;
    EXPECT_TRUE(body.ends_with("\n")) << page.file_name;
    EXPECT_EQ(page.tags, (std::vector<std::string>{"kestro", "docs"}));
    if (auto it = sections.find(std::string(page.file_name)); it != sections.end()) {
      for (const std::string& part : it->second)
        EXPECT_THAT(body, HasSubstr(part)) << page.file_name;
    }
    // Every wikilink names another guide page.
    static const std::regex link(R"(\[\[([^\]|]+)(\|[^\]]*)?\]\])");
    // Group 1 is the link target without its label: [[Home|start]] would give "Home". It has to
    // equal a page title exactly, case included.
    for (std::sregex_iterator m(body.begin(), body.end(), link), end; m != end; ++m)
      EXPECT_TRUE(titles.count((*m)[1].str())) << page.file_name << ": " << (*m)[1];
  }
  EXPECT_EQ(welcome_note_body(), kWelcomeBody);
  EXPECT_EQ(kWelcomeBody.size(), 760u);
}

TEST_F(InitVaultTest, SecondRunChangesNothing) {
  fs::create_directories(root_);
  init(root_);
  // Holds modification times as well as bytes, so rewriting a file with the same content counts as
  // a change.
  const auto before = snapshot(root_);
  reset_logger_for_tests();
  init(root_);
  EXPECT_EQ(snapshot(root_), before);
  // The documentation line appears on every successful pass, even when no page had to be written.
  // The plugin line is missing because _plugins is no longer empty.
  EXPECT_THAT(vault_log(), ElementsAre("info: seeded Documentation pages"));
}

// Seeding works page by page: a missing file is written again, while an existing one is left as it
// is, whatever it contains.
TEST_F(InitVaultTest, DeletedGuidePageComesBackAndEditedOneKeepsItsText) {
  init(root_);
  const fs::path guide = root_ / "Workspaces" / "Default" / "Kestro";
  fs::remove(guide / "Plugins.md");
  write_text(guide / "Home.md", "my own home\n");
  init(root_);
  EXPECT_EQ(read_text(guide / "Plugins.md"),
            seeded("Plugins", {"kestro", "docs"}, guide_plugins_body()));
  EXPECT_EQ(read_text(guide / "Home.md"), "my own home\n");
}

TEST_F(InitVaultTest, MigratesLooseRootItemsButKeepsDotEntries) {
  write_text(root_ / "Loose.md", "loose\n");
  write_text(root_ / "Projects" / "Plan.md", "plan\n");
  write_text(root_ / "_attachements" / "pic.png", "png");
  write_text(root_ / ".git" / "HEAD", "ref\n");
  // The same name on both sides: neither copy may be overwritten, so the root file stays where it
  // is and a warning is logged.
  write_text(root_ / "Taken.md", "root copy\n");
  write_text(root_ / "Workspaces" / "Default" / "Taken.md", "default copy\n");
  init(root_);
  const fs::path ws = root_ / "Workspaces" / "Default";
  EXPECT_EQ(read_text(ws / "Loose.md"), "loose\n");
  EXPECT_EQ(read_text(ws / "Projects" / "Plan.md"), "plan\n");
  EXPECT_EQ(read_text(ws / "_attachements" / "pic.png"), "png");
  EXPECT_EQ(read_text(root_ / ".git" / "HEAD"), "ref\n");
  EXPECT_EQ(read_text(root_ / "Taken.md"), "root copy\n");
  EXPECT_EQ(read_text(ws / "Taken.md"), "default copy\n");
  EXPECT_FALSE(fs::exists(root_ / "Loose.md"));
  // The three items are Loose.md, Projects and _attachements; a folder counts once however much it
  // holds. Taken.md and .git are not counted. The superset match leaves room for the seeding
  // lines.
  EXPECT_THAT(vault_log(), ::testing::IsSupersetOf(
                               {"warn: migration: Taken.md already exists at destination, skipping",
                                "info: migrated 3 item(s) into Workspaces/Default"}));
}

TEST_F(InitVaultTest, HomeLikeFoldersAreNeverEmptied) {
  // This test writes into the home folder and the folder above it: only ever
  // inside the private home that tests/isolated.sh provides.
  const char* test_root = std::getenv("KESTRO_TEST_ROOT");
  // These two checks must come before the first write: the cases below put files into the real
  // value of the home folder and its parent.
  ASSERT_TRUE(test_root != nullptr && *test_root != '\0') << "run under tests/isolated.sh";
  const fs::path home = *home_dir();
  ASSERT_EQ(home.parent_path(), fs::path(test_root)) << "run under tests/isolated.sh";
  const fs::path saved_cwd = fs::current_path();
  fs::create_directories(root_);
  struct Case {
    std::string vault_path;
    fs::path folder;
  };
  // Each path is paired with the folder it stands for. The empty path means the current folder,
  // which is why the working directory is switched to root_ before the loop.
  const std::vector<Case> cases{{"~", home},
                                {home.string(), home},
                                {home.parent_path().string(), home.parent_path()},
                                {"", root_}};
  fs::current_path(root_);
  for (const Case& c : cases) {
    // Without the reset, a warning left by an earlier case would satisfy the check for this one.
    reset_logger_for_tests();
    write_text(c.folder / "Loose.md", "stays\n");
    auto vault = init_vault(c.vault_path, "Default");
    ASSERT_TRUE(vault.ok()) << vault.error();
    EXPECT_EQ(read_text(c.folder / "Loose.md"), "stays\n") << c.vault_path;
    EXPECT_FALSE(fs::exists(c.folder / "Workspaces" / "Default" / "Loose.md")) << c.vault_path;
    bool warned = false;
    for (const LogEntry& e : log_history_snapshot())
      warned |= e.level == "warn" && e.message.starts_with("migration: skipped");
    EXPECT_TRUE(warned) << c.vault_path;
  }
  fs::current_path(saved_cwd);
  // The file system root is refused as well, but only asked about here, never used as a vault. An
  // ordinary temporary folder shows that the rule does not refuse everything.
  EXPECT_FALSE(migration_allowed("/"));
  EXPECT_TRUE(migration_allowed(dir_.path()));
}

TEST_F(InitVaultTest, RefusesAWorkspaceNameThatIsNotOneFolderBeforeCreatingAnything) {
  // The last name needs its explicit length to keep the NUL and the b after it; otherwise it would
  // be the valid name "a".
  const std::vector<std::string> names{
      "", ".", "..", "../../outside", "a/b", std::string("a\0b", 3)};
  for (const std::string& name : names) {
    auto vault = init_vault(root_.string(), name);
    ASSERT_FALSE(vault.ok()) << name;
    EXPECT_EQ(vault.error(), "invalid workspace name: " + name);
    EXPECT_FALSE(fs::exists(root_));
    // Where "../../outside" would land: from vault/Workspaces, two steps up lead to the temporary
    // folder.
    EXPECT_FALSE(fs::exists(dir_.path() / "outside"));
  }
}

TEST_F(InitVaultTest, ExpandsTildeToTheHomeFolder) {
  EXPECT_EQ(expand_vault_path("~/Notes"), *home_dir() / "Notes");
  // All separators after the tilde are dropped, of either kind. Joining a path that still began
  // with a slash would replace the home folder instead of extending it.
  EXPECT_EQ(expand_vault_path("~//\\Notes"), *home_dir() / "Notes");
  EXPECT_EQ(expand_vault_path("~"), *home_dir());
  // A tilde counts only at the start of the path.
  EXPECT_EQ(expand_vault_path("rel/~x"), fs::path("rel/~x"));
  Profile profile = default_profile();
  profile.vaultPath = root_.string();
  profile.activeWorkspace = "Work";
  auto vault = init_vault(profile);
  ASSERT_TRUE(vault.ok()) << vault.error();
  EXPECT_EQ(vault->root, root_);
  EXPECT_EQ(vault->workspace, "Work");
  EXPECT_TRUE(fs::is_directory(root_ / "Workspaces" / "Work" / "_attachements"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "Workspaces" / "Work" / "Kestro" / "Home.md"));
  // The Default workspace is created even when another one is active.
  EXPECT_TRUE(fs::is_directory(root_ / "Workspaces" / "Default" / "_attachements"));
}

TEST_F(InitVaultTest, ReportsFoldersThatCannotBeCreated) {
  write_text(root_, "a file");
  auto as_file = init_vault(root_.string(), "Default");
  ASSERT_FALSE(as_file.ok());
  // Only the start is compared, since the rest is the reason given by the system.
  EXPECT_THAT(as_file.error(),
              ::testing::StartsWith("cannot create vault at " + root_.string() + ": "));

  const fs::path other = dir_.path() / "other";
  // The vault folder and Workspaces can be created here, so the failure comes one step later and
  // names the workspace instead of the vault path.
  write_text(other / "Workspaces" / "Work", "a file where the workspace belongs");
  auto blocked = init_vault(other.string(), "Work");
  ASSERT_FALSE(blocked.ok());
  EXPECT_THAT(blocked.error(), ::testing::StartsWith("cannot create workspace Work: "));
}

TEST_F(InitVaultTest, WelcomeNoteOnlyInAWorkspaceWithoutNotes) {
  // With a plain file at the folder's path no guide page can be written, which leaves the
  // workspace without notes. That failure does not fail init_vault; it falls back to the welcome
  // note.
  write_text(root_ / "Workspaces" / "Default" / "Kestro", "a file blocks the guide folder");
  init(root_);
  EXPECT_EQ(read_text(root_ / "Workspaces" / "Default" / "Welcome.md"),
            seeded("Welcome to Kestro", {"welcome"}, kWelcomeBody));
  EXPECT_THAT(vault_log(), ::testing::Contains("info: seeded Welcome note"));
  const auto notes = load_workspace_notes(Vault{root_, "Default"});
  // The blocking file has no .md extension, so the listing holds the welcome note alone.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].meta.title, "Welcome to Kestro");
  EXPECT_EQ(notes[0].meta.tags, std::vector<std::string>{"welcome"});
  EXPECT_EQ(notes[0].body, kWelcomeBody);
  EXPECT_THAT(vault_log(), ::testing::Not(::testing::Contains("info: seeded Documentation pages")));
}

TEST_F(InitVaultTest, SamplePluginOnlyWhenThePluginsFolderIsEmpty) {
  // A hidden, empty file is enough to make the folder count as not empty.
  write_text(root_ / "_plugins" / ".keep", "");
  init(root_);
  EXPECT_FALSE(fs::exists(root_ / "_plugins" / "WordCount"));
}

}  // namespace
}  // namespace kestro
