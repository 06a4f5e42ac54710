// The desktop's command entry: names, argument decoding and its texts, the
// no-vault answer of every command, and the answers of the read commands.
#include <algorithm>
#include <future>
#include <mutex>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "commands/commands.hpp"
#include "desktop_fixture.hpp"

namespace kestro {
namespace {

using test::DesktopFixture;
using test::read_text;
using test::write_text;

class DesktopDispatch : public DesktopFixture {};

// Names must match exactly: a shortened one, another letter case and a trailing space are all
// unknown. The name is echoed untouched, so `note_list ` gives a message with two spaces before
// `not found`.
TEST_F(DesktopDispatch, UnknownNamesAreRejectedAsSent) {
  start(false);
  for (const char* name : {"note_lis", "Note_list", "note_list ", "", "nope"}) {
    EXPECT_EQ(fails(name), fmt::format("Command {} not found", name));
  }
}

TEST_F(DesktopDispatch, BadArgumentsAreRejectedBeforeTheCommandRuns) {
  // A vault is open, so none of these errors can come from a missing one.
  start();
  struct Case {
    const char* name;
    const char* args;
    // Null marks a call that must succeed.
    const char* error;
  };
  // Whole messages are compared, since the page receives them as they stand. They name the
  // argument and the command, and for a list the element at fault: `[1, 256]` reports 256, not the
  // sequence.
  const Case cases[] = {
      {"note_read", "{}",
       "invalid args `path` for command `note_read`: command note_read missing required key path"},
      {"note_read", R"({"path": 5})",
       "invalid args `path` for command `note_read`: invalid type: integer `5`, expected a string"},
      {"note_read", R"({"path": null})",
       "invalid args `path` for command `note_read`: invalid type: null, expected a string"},
      // The first key of the table's order is the one reported.
      {"note_save", R"({"content": 1})",
       "invalid args `path` for command `note_save`: command note_save missing required key path"},
      {"note_save", R"({"path": "a.md", "content": [1]})",
       "invalid args `content` for command `note_save`: invalid type: sequence, expected a string"},
      {"plugin_list", R"({"refresh": "yes"})",
       "invalid args `refresh` for command `plugin_list`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"mcp_set_allowed_workspaces", R"({"names": ["a", 2]})",
       "invalid args `names` for command `mcp_set_allowed_workspaces`: invalid type: integer `2`, "
       "expected a string"},
      {"attachment_save", R"({"bytes": [1, 256], "ext": "png"})",
       "invalid args `bytes` for command `attachment_save`: invalid value: integer `256`, expected "
       "u8"},
      {"attachment_save", R"({"bytes": [-1], "ext": "png"})",
       "invalid args `bytes` for command `attachment_save`: invalid value: integer `-1`, expected "
       "u8"},
      {"settings_set", R"({"profile": {"vaultPath": "/x", "theme": "t", "logLevel": "info"}})",
       "invalid args `profile` for command `settings_set`: missing field `editorFontSize`"},
      {"note_list", "[]", nullptr},  // nothing to read: runs
  };
  for (const Case& c : cases) {
    const DesktopAnswer a = call(c.name, c.args);
    if (c.error) {
      EXPECT_FALSE(a.ok) << c.name << " " << c.args;
      EXPECT_EQ(a.body, c.error) << c.name << " " << c.args;
    } else {
      EXPECT_TRUE(a.ok) << c.name << " " << a.body;
    }
  }
  // The `note_save` row with a good path but bad content would have created this file if the
  // command had started before all its arguments were decoded.
  EXPECT_FALSE(std::filesystem::exists(workspace("Default") / "a.md"));
}

// Every row of the command table, called without a vault with arguments
// that decode, answers as the table's no-vault column says.
TEST_F(DesktopDispatch, EveryCommandWithoutAVault) {
  start(false);
  // This exact text tells a no-vault refusal apart from other errors in the checks below.
  const std::string nv = "no vault is configured yet \u2014 complete the setup wizard first";
  struct Case {
    const char* name;
    const char* args;
    // A command that fails without a vault: the answer it gives before it
    // looks for one, null for the no-vault error. One that does not use the
    // vault: its answer, null for any answer but the no-vault error.
    const char* answer;
  };
  // Rows are found by name, so their order does not matter. The arguments have to decode, or the
  // answer would be about them and not about the vault; `settings_set` is the deliberate
  // exception.
  const Case cases[] = {
      {"settings_get", "{}", nullptr},
      // A valid profile would open a vault; the column is about what comes
      // before that.
      {"settings_set", R"({"profile": 1})", nullptr},
      {"setup_status", "{}", nullptr},
      {"pick_vault_directory", "{}", "null"},  // the dialog is cancelled
      {"open_vault_folder", "{}", "Vault directory does not exist or has not been configured yet."},
      {"mcp_set_allowed_workspaces", R"({"names": []})", "null"},
      {"log_history", "{}", nullptr},
      {"note_list", "{}", nullptr},
      {"note_list_all", "{}", nullptr},
      {"vault_refresh", "{}", nullptr},
      {"note_read", R"({"path": "a.md"})", nullptr},
      {"note_backups", R"({"path": "a.md"})", nullptr},
      {"vault_stats", "{}", nullptr},
      {"render_markdown", R"({"content": "# Hi"})", nullptr},
      {"note_save", R"({"path": "a.md", "content": "x"})", nullptr},
      {"note_create", R"({"name": "a", "category": ""})", nullptr},
      {"note_rename", R"({"path": "a.md", "newName": "b", "newCategory": ""})", nullptr},
      {"note_delete", R"({"path": "a.md"})", nullptr},
      {"note_duplicate", R"({"path": "a.md"})", nullptr},
      {"note_restore_backup", R"({"path": "a.md", "fileName": "f"})", nullptr},
      {"note_resolve_or_create", R"({"title": "a"})", nullptr},
      {"workspace_list", "{}", nullptr},
      {"workspace_active", "{}", nullptr},
      {"workspace_create", R"({"name": "W"})", nullptr},
      {"workspace_rename", R"({"oldName": "a", "newName": "b"})", nullptr},
      {"workspace_delete", R"({"name": "W"})", nullptr},
      {"workspace_switch", R"({"name": "W"})", nullptr},
      {"workspace_set_description", R"({"name": "W", "description": ""})", nullptr},
      {"plugin_list", R"({"refresh": true})", "[]"},
      // The plugin is looked for first, and none is known without a vault.
      {"plugin_run", R"({"name": "p"})", "plugin not found: p"},
      // So is the plugin's folder (with one that exists, see below).
      {"plugin_delete", R"({"dir": "p"})", "Plugin directory does not exist."},
      {"plugin_open_folder", R"({"dir": "p"})", "Plugin directory does not exist."},
      {"open_plugins_folder", "{}", nullptr},
      {"search_query", R"({"q": "x"})", "[]"},
      {"get_note_graph", "{}", nullptr},
      {"note_link_graph", "{}", nullptr},
      {"get_note_impact", R"({"path": "a.md"})", nullptr},
      {"get_note_backlinks", R"({"pathOrTitle": "a"})", nullptr},
      {"highlight_css", "{}", nullptr},
      {"open_external_path", R"({"path": "/nonexistent/kestro"})", "path does not exist"},
      {"open_note_in_folder", R"({"path": "a.md"})", nullptr},
      {"reference_pick", R"({"kind": "file"})", "null"},
      {"attachment_save", R"({"bytes": [1], "ext": "png"})", nullptr},
      {"attachment_pick_and_save", "{}", "null"},
      // The clipboard is read first; it holds no image.
      {"clipboard_image_save", "{}", "null"},
      {"import_dropped_paths", R"({"paths": []})", "null"},
  };
  // The loop runs over the command table and not over the cases, so a command added to the table
  // without a case here fails the test by name.
  for (const CommandInfo& row : command_table()) {
    const Case* c = std::find_if(std::begin(cases), std::end(cases),
                                 [&](const Case& c) { return c.name == row.name; });
    ASSERT_NE(c, std::end(cases)) << row.name << " has no case";
    const DesktopAnswer a = call(c->name, c->args);
    switch (row.no_vault) {
      case NoVault::fails:
        // Only the text is compared, because an early answer need not be an error:
        // `clipboard_image_save` succeeds with null when the clipboard is empty.
        if (c->answer) {
          EXPECT_EQ(a.body, c->answer) << c->name;
        } else {
          EXPECT_FALSE(a.ok) << c->name;
          EXPECT_EQ(a.body, nv) << c->name;
        }
        break;
      // These commands treat a missing vault as one with nothing in it, so they succeed with an
      // empty list. The case's own answer is not consulted here.
      case NoVault::empty:
        EXPECT_TRUE(a.ok) << c->name << ": " << a.body;
        EXPECT_EQ(a.body, "[]") << c->name;
        break;
      // A command that does not use the vault may succeed or fail for its own reasons; it just
      // must not give the no-vault error.
      case NoVault::unused:
        EXPECT_NE(a.body, nv) << c->name;
        if (c->answer) {
          EXPECT_EQ(a.body, c->answer) << c->name;
        }
        break;
    }
  }
  // In the whole run over the table, only one read of the clipboard took place.
  EXPECT_EQ(host_.clipboard_reads(), 1);
  // The vault-free commands still answer.
  EXPECT_TRUE(call("render_markdown", R"({"content": "# Hi"})").ok);
  EXPECT_TRUE(call("highlight_css").ok);
  EXPECT_TRUE(call("settings_get").ok);
  EXPECT_TRUE(call("log_history").ok);
  // With an image, or a plugin folder that exists, the no-vault text comes
  // after the look.
  host_.clipboard = ClipboardImage{1, 1, {0, 0, 0, 255}};
  // With an image present the command gets past the early null answer and reaches the check for a
  // vault. The count of 2 shows that the clipboard was read again first.
  EXPECT_EQ(fails("clipboard_image_save"), nv);
  EXPECT_EQ(host_.clipboard_reads(), 2);
  // The temporary folder exists, so the check for a missing directory passes and the vault check
  // is what refuses the deletion.
  EXPECT_EQ(fails("plugin_delete", json_compact(Json{{"dir", tmp_.path().string()}})), nv);
  // None of the calls, including those that create or save notes, may bring the vault folder into
  // being.
  EXPECT_FALSE(std::filesystem::exists(vault_));
}

TEST_F(DesktopDispatch, ReadCommandsAnswerRecordsInTheirOwnKeyOrder) {
  // The notes are on disk before `start`, so they are read as part of opening the vault and not
  // through a save.
  write_text(workspace("Default") / "Plain.md", "no front matter\n");
  write_note("Default", "Ideas/Plan.md", "Plan", "a, b", "2024-05-02", "See [[Plain]].\n");
  start();
  // The unknown key `extra` is ignored. The answer is compared as raw text, since parsing it would
  // hide the order `raw`, `html`, `frontmatter`, `meta`.
  const std::string plain = ok("note_read", R"({"path": "Plain.md", "extra": 1})");
  EXPECT_TRUE(plain.starts_with(R"({"raw":"no front matter\n","html":"<p>no front matter</p>\n",)"
                                R"("frontmatter":{},"meta":{"path":"Plain.md","name":"Plain",)"))
      << plain;
  const std::string plan = ok("note_read", R"({"path": "Ideas/Plan.md"})");
  // The tags were given as the single text `a, b` and must come out as a list of two strings.
  EXPECT_NE(plan.find(R"("frontmatter":{"title":"Plan","tags":["a","b"],"created":"2024-01-01")"),
            std::string::npos)
      << plan;
  EXPECT_NE(plan.find(R"("meta":{"path":"Ideas/Plan.md","name":"Plan","category":"Ideas")"),
            std::string::npos)
      << plan;
  // A path that climbs out of the workspace is refused as invalid, with a different message from
  // that of a valid path whose file is missing.
  EXPECT_EQ(fails("note_read", R"({"path": "../x.md"})"), "invalid note path: ../x.md");
  EXPECT_TRUE(
      fails("note_read", R"({"path": "Missing.md"})").starts_with("cannot read Missing.md: "));
  // The front matter is taken off before rendering, so it shows up as a record and leaves no trace
  // in the HTML.
  EXPECT_EQ(ok("render_markdown", R"({"content": "---\ntitle: T\n---\n# H\n"})"),
            R"({"html":"<h1>H</h1>\n","frontmatter":{"title":"T"}})");
  // The note was written straight to disk and never saved by a command, so it has no backups yet.
  EXPECT_EQ(ok("note_backups", R"({"path": "Plain.md"})"), "[]");
  const std::string hits = ok("search_query", R"({"q": "plain"})");
  EXPECT_TRUE(hits.starts_with(R"([{"note":{"path":)")) << hits;
  EXPECT_NE(hits.find(R"("score":)"), std::string::npos);
  EXPECT_EQ(ok("workspace_active"), "\"Default\"");
  const std::string graph = ok("get_note_graph");
  EXPECT_TRUE(graph.starts_with(R"({"workspace":"Default","nodes":[)")) << graph;
  // Asking for the graph also writes it to a file inside the workspace.
  EXPECT_TRUE(std::filesystem::exists(workspace("Default") / ".kestro" / "graph.json"));
  // `Plan.md` links to `Plain`, so the list holds at least one record; without that link it would
  // be empty and the prefix would not match.
  EXPECT_TRUE(
      ok("get_note_backlinks", R"({"pathOrTitle": "Plain"})").starts_with(R"([{"sourcePath":)"));
  EXPECT_TRUE(ok("get_note_impact", R"({"path": "Plain.md"})").starts_with(R"({"notePath":)"));
  EXPECT_TRUE(ok("highlight_css").starts_with(R"({"light":)"));
}

// The window starts while the notes are read: the page's first commands,
// sent at once, answer from every note all the same.
TEST_F(DesktopDispatch, TheFirstCommandsAnswerFromEveryNote) {
  write_note("Default", "Ideas/Plan.md", "Plan", "a", "2024-05-02", "zebra crossing\n");
  write_note("Default", "Log.md", "Log", "", "2024-05-03", "nothing\n");
  write_note("Work", "Zoo.md", "Zoo", "", "2024-05-04", "a zebra\n");
  // The search goes out right after this, with no wait in between. An index answered from too
  // early would miss notes.
  start(true, false);
  // Both workspaces are searched although only `Default` is active, so the hit in `Work` belongs
  // in the answer.
  const Json hits = Json::parse(ok("search_query", R"({"q": "zebra"})"));
  std::vector<std::string> found;
  for (const auto& hit : hits)
    found.push_back(hit["note"]["workspace"].get<std::string>() + ":" +
                    hit["note"]["path"].get<std::string>());
  // The ranking is not under test here, so the hits are sorted before they are compared.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"Default:Ideas/Plan.md", "Work:Zoo.md"}));
  // The expected listing is read from disk afresh and compared as text, so a missing note, a
  // different order or a changed field would all show.
  Json fresh = Json::array();
  for (const auto& meta : load_workspace_note_metas(Vault{vault_, "Default"}))
    fresh.push_back(note_meta_to_record(meta));
  EXPECT_EQ(ok("note_list"), json_compact(fresh));
}

// Sent while the start still reads the notes: a save is kept on disk and
// in the index, searches answer as an index built afresh answers, and the
// listing holds every note.
TEST_F(DesktopDispatch, CommandsSentAtStartSeeEveryNoteAndKeepEverySave) {
  // The many notes keep the start busy reading while the commands below arrive. The four-digit
  // padding gives names of one length, such as `N0007`.
  for (int i = 0; i < 1500; ++i) {
    write_note("Default", fmt::format("Bulk/N{:04}.md", i), fmt::format("N{:04}", i), "",
               "2024-05-01", fmt::format("walrus number {}\n", i));
  }
  write_note("Default", "Plan.md", "Plan", "", "2024-05-02", "old words\n");
  write_note("Work", "Zoo.md", "Zoo", "", "2024-05-04", "a walrus and a quokka\n");
  start(true, false);
  std::vector<std::future<DesktopAnswer>> answers;
  // Each call is sent without waiting for the one before, and its future is kept in the order of
  // sending.
  const auto send = [&](const char* name, Json args) {
    // The promise is shared because the answer can arrive after `send` has returned, when a local
    // one would be gone.
    auto answer = std::make_shared<std::promise<DesktopAnswer>>();
    answers.push_back(answer->get_future());
    invoke_handler(*app_, name, std::move(args),
                   [answer](DesktopAnswer a) { answer->set_value(std::move(a)); });
  };
  const std::string saved = "---\ntitle: Plan\n---\n\nquokka plans\n";
  // The save goes first and the searches and the listing after it, so they must already see the
  // new text although the start may still be reading the old one.
  send("note_save", Json{{"path", "Plan.md"}, {"content", saved}});
  send("search_query", Json{{"q", "quokka"}});
  send("search_query", Json{{"q", "walrus"}});
  send("note_list", Json::object());
  std::vector<DesktopAnswer> got;
  // The results line up with the calls: 0 is the save, 1 the search for quokka, 2 the search for
  // walrus and 3 the listing.
  for (auto& answer : answers) got.push_back(answer.get());
  for (const DesktopAnswer& a : got) ASSERT_TRUE(a.ok) << a.body;

  const std::string on_disk = read_text(workspace("Default") / "Plan.md");
  EXPECT_NE(on_disk.find("quokka plans"), std::string::npos) << on_disk;
  std::vector<std::string> found;
  for (const auto& hit : Json::parse(got[1].body))
    found.push_back(hit["note"]["workspace"].get<std::string>() + ":" +
                    hit["note"]["path"].get<std::string>());
  std::sort(found.begin(), found.end());
  // `Zoo.md` can only come from the notes read at the start and `Plan.md` only from the save, so
  // neither may overwrite the other's work.
  EXPECT_EQ(found, (std::vector<std::string>{"Default:Plan.md", "Work:Zoo.md"}));
  // After the save, the index answers as one built from the notes on disk.
  const SearchIndex fresh = search_index_build(load_all_notes(vault_));
  for (const char* q : {"walrus", "quokka", "plans", "number 7"}) {
    EXPECT_EQ(ok("search_query", Json{{"q", q}}.dump()),
              json_compact(search_hits_to_record(search_index_query(fresh, q))))
        << q;
  }
  // The word is in 1500 bulk notes and in `Zoo.md`, 1501 in all, so the answer is cut off at the
  // limit.
  EXPECT_EQ(Json::parse(got[2].body).size(), kMaxSearchHits);
  Json listed = Json::array();
  for (const auto& meta : load_workspace_note_metas(Vault{vault_, "Default"}))
    listed.push_back(note_meta_to_record(meta));
  // The listing was asked for after the save, so it must match the saved files, including the new
  // state of `Plan.md`.
  EXPECT_EQ(got[3].body, json_compact(listed));
}

// All twenty commands are sent before any answer is waited for, so the order of the answers shows
// the order in which they ran.
TEST_F(DesktopDispatch, CommandsRunInTheOrderSent) {
  start();
  std::mutex m;
  std::vector<std::string> answers;
  std::promise<void> done;
  for (int i = 0; i < 20; ++i) {
    invoke_handler(*app_, "note_create", Json{{"name", fmt::format("N{:02}", i)}, {"category", ""}},
                   [&, i](DesktopAnswer a) {
                     // The handler may run on another thread than the test, so the list is
                     // guarded.
                     std::lock_guard lock(m);
                     // A failed command leaves its error text in the list, which then shows up in
                     // the comparison below instead of the expected name.
                     answers.push_back(a.ok ? fmt::format("N{:02}", i) : a.body);
                     if (answers.size() == 20) done.set_value();
                   });
  }
  // The handlers hold references to the locals above, so the test may not go on before the
  // twentieth answer. After that nothing writes to the list, and it can be read without the lock.
  done.get_future().wait();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(answers[i], fmt::format("N{:02}", i));
}

}  // namespace
}  // namespace kestro
