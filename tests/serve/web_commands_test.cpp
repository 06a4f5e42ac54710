// The web mode's commands over HTTP against the real executable: dispatch
// and argument errors, each command's answer, index upkeep, settings,
// workspaces and attachments.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "base/json.hpp"
#include "serve_fixture.hpp"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;

// Sends commands to a running server and checks the answers together with the files they leave in
// the vault. SetUp lays out two workspaces and starts the server; after that ok and fails wrap a
// command in a request body, check the status and hand back the value or the error text. Tests
// that write then ask search_paths, so a stale or missing index entry shows up as a wrong list.
// Files a test writes behind the server's back reach the search index only after vault_refresh.
class WebCommands : public ServeVault {
 protected:
  // The notes must be on disk before start_server, as tests search for them without a refresh.
  // Plan.md exists in both workspaces, so an answer that mixes up equal paths is noticed. The
  // counts used below follow from here: two user notes in Default, one in Work, three in all.
  void SetUp() override {
    ServeVault::SetUp();
    write_note("Default", "Plan.md", "Plan", "dev", "2024-05-02", "Ship the [[Notes]] plan.\n");
    write_note("Default", "Ideas/Notes.md", "Notes", "", "2024-05-03", "Loose ideas.\n");
    write_note("Work", "Plan.md", "Plan", "", "2024-05-04", "The work plan.\n");
    fs::create_directories(workspace("Default") / "_attachements");
    start_server();
  }

  // The guide notes every new vault is seeded with.
  static bool is_guide(const JsonValue& meta) {
    // rfind with position 0 can match only at the start, so this is a prefix test: a note such as
    // "Ideas/Kestro/a.md" is not a guide.
    return meta["path"].get<std::string>().rfind("Kestro/", 0) == 0;
  }
  // Leaves the guide notes out, so that expected counts do not depend on how many of them a vault
  // is seeded with.
  static std::size_t user_notes(const JsonValue& list) {
    std::size_t n = 0;
    for (const auto& meta : list) n += is_guide(meta) ? 0 : 1;
    return n;
  }

  // 200 with the value, or the error text of a 400.
  JsonValue ok(const std::string& cmd, const std::string& args = "{}") {
    // args is pasted in as JSON text, not as a string, so callers can pass arrays or null too. A
    // status other than 200 is recorded as a failure, but the body is still parsed and returned.
    const auto [status, body] = invoke(R"({"cmd":")" + cmd + R"(","args":)" + args + "}");
    EXPECT_EQ(status, 200) << cmd << " " << body;
    return JsonValue::parse(body);
  }
  std::string fails(const std::string& body) {
    const auto [status, text] = invoke(body);
    EXPECT_EQ(status, 400) << body;
    // An answer without an error member gives "<no error>", which then fails the caller's
    // comparison with a readable text.
    return JsonValue::parse(text).value("error", std::string("<no error>"));
  }
  // With two strings the first is a command name and the second its args; the overload with one
  // string takes a whole request body, which may be malformed.
  std::string fails(const std::string& cmd, const std::string& args) {
    return fails(R"({"cmd":")" + cmd + R"(","args":)" + args + "}");
  }
  // Gives "workspace:path" for each hit in the order of the answer, so comparisons pin the order
  // as well. q is pasted into a JSON string unescaped and must hold no quote or backslash.
  std::vector<std::string> search_paths(const std::string& q) {
    std::vector<std::string> paths;
    for (const auto& hit : ok("search_query", R"({"q":")" + q + R"("})")) {
      if (is_guide(hit["note"])) continue;
      paths.push_back(hit["note"]["workspace"].get<std::string>() + ":" +
                      hit["note"]["path"].get<std::string>());
    }
    return paths;
  }
};

TEST_F(WebCommands, DispatchAndArgumentErrors) {
  struct Case {
    std::string body;
    std::string error;
  };
  // An argument of the wrong type is reported like an absent one: path as 3, args as an array and
  // bytes as a string all give "missing arg". Commands that web mode does not offer answer the
  // same way as the made-up "nope". Workspace names are case-sensitive: "work" is not found
  // although "Work" exists.
  const std::vector<Case> cases = {
      {"{}", "missing cmd"},
      {"[]", "missing cmd"},
      {R"({"cmd":5})", "missing cmd"},
      {R"({"cmd":"get_note_impact"})", "unsupported command in web mode: get_note_impact"},
      {R"({"cmd":"clipboard_image_save"})",
       "unsupported command in web mode: clipboard_image_save"},
      {R"({"cmd":"nope"})", "unsupported command in web mode: nope"},
      {R"({"cmd":"note_read"})", "missing arg: path"},
      {R"({"cmd":"note_read","args":{"path":3}})", "missing arg: path"},
      {R"({"cmd":"note_read","args":["Plan.md"]})", "missing arg: path"},
      {R"({"cmd":"note_save","args":{"path":"Plan.md"}})", "missing arg: content"},
      {R"({"cmd":"note_rename","args":{"newName":"x"}})", "missing arg: path"},
      {R"({"cmd":"attachment_save","args":{"bytes":"abc","ext":"png"}})", "missing arg: bytes"},
      {R"({"cmd":"attachment_save","args":{"bytes":[1]}})", "missing arg: ext"},
      {R"({"cmd":"settings_set","args":{}})", "missing arg: profile"},
      {R"({"cmd":"plugin_run","args":{"name":"NOPE"}})", "plugin not found: NOPE"},
      {R"({"cmd":"workspace_switch","args":{"name":"work"}})", "workspace not found: work"},
      {R"({"cmd":"note_read","args":{"path":"../x.md"}})", "invalid note path: ../x.md"},
  };
  for (const auto& c : cases) EXPECT_EQ(fails(c.body), c.error) << c.body;
  // A body that is not JSON answers the reader's message with its position.
  const std::string parse = fails("{\n  \"cmd\": ");
  EXPECT_NE(parse.find(" at line 2 column"), std::string::npos) << parse;
  // Commands without arguments take any args.
  EXPECT_EQ(user_notes(ok("note_list", "[1]")), 2u);
  EXPECT_TRUE(ok("vault_stats", "null").is_number_unsigned());
}

TEST_F(WebCommands, ReadingAnswersWithSortedKeys) {
  // Uses invoke and not ok, because the order of the keys can be seen only in the raw text and is
  // lost once it is parsed.
  const auto [status, body] = invoke(R"({"cmd":"note_read","args":{"path":"Plan.md"}})");
  ASSERT_EQ(status, 200);
  // Every object's keys in byte order, the nested ones too.
  EXPECT_EQ(body.rfind(R"({"frontmatter":{"created":"2024-01-01","tags":["dev"],"title":"Plan",)"
                       R"("updated":"2024-05-02"},"html":)",
                       0),
            0u)
      << body;
  // Searched for anywhere in the body, since the rendered html of unpinned length comes before it.
  // The match runs on into "raw" to show that it follows "meta".
  EXPECT_NE(body.find(R"("meta":{"category":"Uncategorized","created":"2024-01-01","name":"Plan",)"
                      R"("path":"Plan.md","tags":["dev"],"title":"Plan","updated":"2024-05-02",)"
                      R"("workspace":"Default"},"raw":"---\ntitle: Plan)"),
            std::string::npos)
      << body;
  const auto read = JsonValue::parse(body);
  EXPECT_NE(read["html"].get<std::string>().find("class=\"wikilink\""), std::string::npos);

  const auto list = ok("note_list");
  ASSERT_EQ(user_notes(list), 2u);
  EXPECT_EQ(list[0]["path"], "Ideas/Notes.md");
  EXPECT_EQ(user_notes(ok("note_list_all")), 3u);
  EXPECT_EQ(ok("log_history"), JsonValue::array());
  EXPECT_EQ(ok("workspace_active"), "Default");
  // Front matter is split off before rendering: the title appears in the frontmatter object and
  // leaves no trace in the html.
  const auto rendered = ok("render_markdown", R"({"content":"---\ntitle: T\n---\n\n*hi*"})");
  EXPECT_EQ(rendered["frontmatter"]["title"], "T");
  EXPECT_EQ(rendered["html"], "<p><em>hi</em></p>\n");
  const auto [css_status, css] = invoke(R"({"cmd":"highlight_css"})");
  EXPECT_EQ(css.rfind(R"({"dark":)", 0), 0u);
  const auto status_value = ok("setup_status");
  EXPECT_EQ(status_value,
            JsonValue::parse(R"({"firstLaunch":false,"needsSetup":false,)"
                             R"("profileError":null,"vaultError":null,"vaultPath":")" +
                             vault_.string() + "\"}"));
  EXPECT_EQ(ok("settings_get")["vaultPath"], vault_.string());
  const auto workspaces = ok("workspace_list");
  ASSERT_EQ(workspaces.size(), 2u);
  EXPECT_EQ(workspaces[0]["name"], "Default");
  EXPECT_EQ(workspaces[1], JsonValue::parse(R"({"description":"","name":"Work","noteCount":1})"));
  const auto graph = ok("get_note_graph");
  EXPECT_EQ(graph["workspace"], "Default");
  // The command does more than answer: the active workspace must hold the graph file once the
  // reply has arrived.
  EXPECT_TRUE(fs::exists(workspace("Default") / ".kestro" / "graph.json"));
  const auto links = ok("note_link_graph");
  // Notes without links have an entry too, the guide notes included, so both lists are equally
  // long.
  ASSERT_EQ(links.size(), list.size());
  for (const auto& entry : links) {
    if (entry["meta"]["path"] == "Plan.md") {
      // The note says only [[Notes]]; the answer holds the path it resolves to, folder included.
      EXPECT_EQ(entry["links"], JsonValue::parse(R"(["Ideas/Notes.md"])"));
    }
  }
  EXPECT_EQ(ok("plugin_list", R"({"refresh":true})").is_array(), true);
  EXPECT_EQ(ok("note_backups", R"({"path":"Plan.md"})"), JsonValue::array());
}

// The graph's answer goes out as it is written, with its size given ahead:
// the body is the value form of the graph file's record, byte for byte,
// also for names that need escapes.
TEST_F(WebCommands, GraphAnswerAsWrittenIsTheValueFormOfTheFile) {
  write_note("Default", "Odd/say \"hi\".md",
             "\"say \\\"hi\\\" \\\\ tab\\t ctl\\x01 del\\x7f \\u2028 \u00e9 \U0001F600\"",
             "\"q\\\"t\"", "2024-05-05", "#tag\\x [[Plan]]\n");
  // Posts through the client itself because the headers are checked as well as the body.
  auto c = client();
  const auto res = c.Post("/api/invoke", R"({"cmd":"get_note_graph"})", "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(res->body.size()));
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
  const std::string file = read_text(workspace("Default") / ".kestro" / "graph.json");
  EXPECT_EQ(res->body, json_compact_sorted(Json::parse(file)));
  EXPECT_NE(file.find(R"("label": "say \"hi\" \\ tab\t ctl\u0001 del)"), std::string::npos) << file;

  // The interface's own form, edges by their nodes' places, goes out the
  // same way; the file keeps the record.
  const auto placed = c.Post("/api/invoke", R"({"cmd":"get_note_graph","args":{"edges":"places"}})",
                             "application/json");
  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->status, 200) << placed->body;
  EXPECT_EQ(placed->get_header_value("Content-Length"), std::to_string(placed->body.size()));
  const JsonValue graph = JsonValue::parse(placed->body);
  const JsonValue record = JsonValue::parse(file);
  EXPECT_EQ(graph["nodes"], record["nodes"]);
  // Edges are one flat array with three numbers each: place of the source node, place of the
  // target node, place of the relation. Edge 1 thus takes elements 3, 4 and 5. The size is
  // asserted first because the loop indexes by it.
  ASSERT_EQ(graph["edges"].size(), 3 * record["edges"].size());
  for (std::size_t k = 0; k < record["edges"].size(); ++k) {
    const JsonValue& edge = record["edges"][k];
    EXPECT_EQ(graph["nodes"][graph["edges"][3 * k].get<std::size_t>()]["id"], edge["source"]);
    EXPECT_EQ(graph["nodes"][graph["edges"][3 * k + 1].get<std::size_t>()]["id"], edge["target"]);
    EXPECT_EQ(graph["relations"][graph["edges"][3 * k + 2].get<std::size_t>()], edge["relation"]);
  }
  EXPECT_EQ(read_text(workspace("Default") / ".kestro" / "graph.json"), file);
}

TEST_F(WebCommands, WritesKeepTheIndexCurrent) {
  // Search covers all workspaces, not just the active one, so both Plan.md files are found.
  EXPECT_EQ(search_paths("plan"), (std::vector<std::string>{"Default:Plan.md", "Work:Plan.md"}));

  // A changed title renames the file: only the new path is found.
  const auto saved =
      ok("note_save",
         R"({"path":"Plan.md","content":"---\ntitle: Roadmap\n---\n\nShip the plan.\n"})");
  EXPECT_EQ(saved["path"], "Roadmap.md");
  // "ship" stands only in Default's note. A leftover entry for Plan.md would add a second path
  // here.
  EXPECT_EQ(search_paths("ship"), (std::vector<std::string>{"Default:Roadmap.md"}));
  EXPECT_TRUE(fs::exists(workspace("Default") / "Roadmap.md"));
  EXPECT_FALSE(fs::exists(workspace("Default") / "Plan.md"));
  // The save's copy of the old text moved with the note.
  EXPECT_EQ(ok("note_backups", R"({"path":"Roadmap.md"})").size(), 1u);
  EXPECT_EQ(ok("note_backups", R"({"path":"Plan.md"})"), JsonValue::array());

  const auto created = ok("note_create", R"({"name":"Fresh","category":"Inbox"})");
  // The category becomes the folder of the new note.
  EXPECT_EQ(created["path"], "Inbox/Fresh.md");
  EXPECT_EQ(search_paths("title:fresh"), (std::vector<std::string>{"Default:Inbox/Fresh.md"}));

  const auto moved = ok("note_rename", R"({"path":"Inbox/Fresh.md","newName":"Moved"})");
  // The new name replaces the whole path, folder included: Inbox/Fresh.md renamed to Moved lands
  // at the top of the workspace.
  EXPECT_EQ(moved["path"], "Moved.md");
  EXPECT_EQ(search_paths("title:moved"), (std::vector<std::string>{"Default:Moved.md"}));
  EXPECT_EQ(search_paths("title:fresh"), std::vector<std::string>{});

  const auto copy = ok("note_duplicate", R"({"path":"Moved.md"})");
  EXPECT_EQ(copy["path"], "Moved copy.md");
  const auto resolved = ok("note_resolve_or_create", R"({"title":"notes"})");
  // The title is matched without regard to case, and the existing note is returned instead of a
  // new "notes.md".
  EXPECT_EQ(resolved["path"], "Ideas/Notes.md");
  const auto made = ok("note_resolve_or_create", R"({"title":"Brand New"})");
  EXPECT_EQ(made["path"], "Brand New.md");
  EXPECT_EQ(search_paths("title:brand"), (std::vector<std::string>{"Default:Brand New.md"}));

  // A note of the same path in another workspace keeps its entry.
  write_note("Work", "Moved.md", "Moved", "", "2024-05-04", "Work copy.\n");
  // Work's note was written straight to disk, so it has to be indexed before the deletion can show
  // that its entry survives.
  ok("vault_refresh");
  EXPECT_EQ(ok("note_delete", R"({"path":"Moved.md"})"), nullptr);
  EXPECT_EQ(search_paths("title:moved"),
            (std::vector<std::string>{"Default:Moved copy.md", "Work:Moved.md"}));
  EXPECT_FALSE(fs::exists(workspace("Default") / "Moved.md"));

  // vault_refresh picks up outside changes.
  write_note("Default", "Outside.md", "Outside", "", "2024-05-04", "Written by hand.\n");
  // The empty result before the refresh shows that the later hit comes from vault_refresh and not
  // from the search itself.
  EXPECT_EQ(search_paths("title:outside"), std::vector<std::string>{});
  const auto refreshed = ok("vault_refresh");
  EXPECT_EQ(search_paths("title:outside"), (std::vector<std::string>{"Default:Outside.md"}));
  EXPECT_EQ(refreshed.size(), ok("note_list").size());
}

TEST_F(WebCommands, RestoreBackup) {
  // The title stays "Notes", so the path does not change and the backup is listed under the same
  // note.
  ok("note_save", R"({"path":"Ideas/Notes.md","content":"---\ntitle: Notes\n---\n\nSecond.\n"})");
  const auto backups = ok("note_backups", R"({"path":"Ideas/Notes.md"})");
  ASSERT_EQ(backups.size(), 1u);
  const std::string file = backups[0]["fileName"];
  EXPECT_EQ(fails("note_restore_backup", R"({"path":"Ideas/Notes.md","fileName":"../x"})"),
            "invalid backup file name");
  const auto restored =
      ok("note_restore_backup", R"({"path":"Ideas/Notes.md","fileName":")" + file + "\"}");
  EXPECT_EQ(restored["path"], "Ideas/Notes.md");
  // Checked both ways: the restored text must be findable again and the replaced text must be gone
  // from the index.
  EXPECT_EQ(search_paths("loose"), (std::vector<std::string>{"Default:Ideas/Notes.md"}));
  EXPECT_EQ(search_paths("second"), std::vector<std::string>{});
}

TEST_F(WebCommands, RestoreThatRenamesAfterTheTitleDropsTheOldEntry) {
  // File name and title differ on purpose. Writing the file directly leaves it at Draft.md, and
  // the save below gives it the title "Draft", which agrees with the name and causes no move.
  write_note("Default", "Draft.md", "Elsewhere", "", "2024-05-05", "First words.\n");
  ok("vault_refresh");
  ok("note_save", R"({"path":"Draft.md","content":"---\ntitle: Draft\n---\n\nLater words.\n"})");
  const std::string file = ok("note_backups", R"({"path":"Draft.md"})")[0]["fileName"];
  // The copy bears the title "Elsewhere": the restored note takes that name.
  const auto restored =
      ok("note_restore_backup", R"({"path":"Draft.md","fileName":")" + file + "\"}");
  EXPECT_EQ(restored["path"], "Elsewhere.md");
  // "words" occurs in both the old and the new text, so an entry left behind for Draft.md would
  // appear as a second hit.
  EXPECT_EQ(search_paths("words"), (std::vector<std::string>{"Default:Elsewhere.md"}));
}

TEST_F(WebCommands, Workspaces) {
  const auto created = ok("workspace_create", R"({"name":"Lab"})");
  EXPECT_EQ(created, JsonValue::parse(R"({"description":"","name":"Lab","noteCount":0})"));
  EXPECT_EQ(fails("workspace_create", R"({"name":"Lab"})"), "workspace already exists: Lab");
  // Leaving out the description stores an empty one; the next line pins the file's exact text.
  EXPECT_EQ(ok("workspace_set_description", R"({"name":"Lab"})"), nullptr);
  EXPECT_EQ(read_text(workspace("Lab") / ".workspace.json"), "{\n  \"description\": \"\"\n}");

  const auto switched = ok("workspace_switch", R"({"name":"Work"})");
  // Switching answers with the notes of the workspace switched to, which is Work's single note.
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0]["workspace"], "Work");
  EXPECT_EQ(ok("workspace_active"), "Work");
  EXPECT_NE(read_text(test_config_dir() / "profile.json").find("\"activeWorkspace\": \"Work\""),
            std::string::npos);

  // Renaming the active workspace follows it and remembers the new name.
  EXPECT_EQ(ok("workspace_rename", R"({"oldName":"Work","newName":"Job:s"})"), nullptr);
  EXPECT_EQ(ok("workspace_active"), "Job-s");
  EXPECT_NE(read_text(test_config_dir() / "profile.json").find("\"activeWorkspace\": \"Job-s\""),
            std::string::npos);
  // The list is read from the renamed folder: a server still holding the old path would not find
  // the note.
  EXPECT_EQ(ok("note_list").size(), 1u);

  EXPECT_EQ(fails("workspace_delete", R"({"name":"Job-s"})"),
            "cannot delete the active workspace; switch away first");
  EXPECT_EQ(ok("workspace_delete", R"({"name":"Lab"})"), nullptr);
  EXPECT_FALSE(fs::exists(workspace("Lab")));
}

TEST_F(WebCommands, SettingsSet) {
  const std::string other = (tmp_.path() / "other").string();
  // The profile lacks vaultPath, and the error must name that field.
  EXPECT_NE(fails("settings_set", R"({"profile":{"theme":"x"}})").find("vaultPath"),
            std::string::npos);
  // A workspace name that is not one folder is refused before anything is made.
  EXPECT_EQ(fails("settings_set", R"({"profile":{"vaultPath":")" + other +
                                      R"(","theme":"t","editorFontSize":14,"logLevel":"info",)"
                                      R"("activeWorkspace":"../escape"}})"),
            "invalid workspace name: ../escape");
  // Neither the new folder nor a change of workspace may remain from the refused call.
  EXPECT_FALSE(fs::exists(other));
  EXPECT_EQ(ok("workspace_active"), "Default");

  // activeWorkspace is left out this time, which makes "Default" the active workspace in the new
  // vault.
  EXPECT_EQ(ok("settings_set", R"({"profile":{"vaultPath":")" + other +
                                   R"(","theme":"t","editorFontSize":14,"logLevel":"info"}})"),
            nullptr);
  EXPECT_TRUE(fs::is_directory(fs::path(other) / "Workspaces" / "Default"));
  EXPECT_EQ(ok("settings_get")["vaultPath"], other);
  // "ship" matched in the first vault, so an empty result shows that the index now belongs to the
  // new one.
  EXPECT_EQ(search_paths("ship"), std::vector<std::string>{});
  // The new vault has only one workspace, so listing all notes and listing the active one's must
  // agree in number.
  EXPECT_EQ(ok("note_list_all").size(), ok("note_list").size());
}

TEST_F(WebCommands, AttachmentSave) {
  // Only non-negative whole numbers count as bytes, and each keeps its low eight bits: 104 is "h",
  // 256 becomes 0 and 300 becomes 44, a comma. The other elements, -1 and 1.5 among them, are
  // skipped. The extension loses its leading dots and is lowercased to "png".
  const std::string path =
      ok("attachment_save", R"({"bytes":[104,256,-1,1.5,"x",null,[1],{"a":1},300],"ext":"..PNG"})");
  ASSERT_EQ(path.rfind("_attachements/img-", 0), 0u) << path;
  // The digits depend on the clock, so only the length is compared with a sample name.
  ASSERT_EQ(path.size(), std::string("_attachements/img-20240101-000000000.png").size()) << path;
  // The explicit length 3 keeps the zero byte from ending the string after "h".
  EXPECT_EQ(read_text(workspace("Default") / path), std::string("h\0,", 3));

  // Images saved within one millisecond never overwrite each other.
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const std::string saved =
        ok("attachment_save", R"({"bytes":[)" + std::to_string(i) + R"(],"ext":"gif"})");
    EXPECT_TRUE(names.insert(saved).second) << saved;
    // Each file holds its own number as one byte, so a name handed out twice would also show up as
    // wrong content.
    EXPECT_EQ(read_text(workspace("Default") / saved), std::string(1, static_cast<char>(i)));
  }
  EXPECT_EQ(fails("attachment_save", R"({"bytes":[1],"ext":"tiff"})"),
            "unsupported attachment type: tiff");
  // Nothing is left once the dots are stripped, so the message ends with an empty type.
  EXPECT_EQ(fails("attachment_save", R"({"bytes":[1],"ext":"..."})"),
            "unsupported attachment type: ");
  // The command does not create the folder again; the system's error is passed on as the answer.
  fs::remove_all(workspace("Default") / "_attachements");
  EXPECT_EQ(fails("attachment_save", R"({"bytes":[1],"ext":"png"})"),
            "No such file or directory (os error 2)");
}

TEST_F(WebCommands, PluginRun) {
  const fs::path dir = vault_ / "_plugins" / "Touch";
  write_text(dir / "plugin.json",
             R"({"name":"Touch","description":"d","version":"1","entrypoint":"run.sh",)"
             R"("args":["{note}"]})");
  // The script writes its first argument to "seen" beside itself, with printf so that no line
  // break is added. Its echo would break the JSON answer if output leaked into it, and exit code 3
  // must come back as a result, not as a failed command.
  write_text(dir / "run.sh",
             "echo noisy output\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/seen\"\nexit 3\n");
  const auto run = ok("plugin_run", R"({"name":"Touch","note":"Plan.md"})");
  EXPECT_EQ(run["code"], 3);
  EXPECT_TRUE(run["durationMs"].is_number_unsigned());
  // The {note} placeholder was filled with the note's full path, not the relative one from the
  // request.
  EXPECT_EQ(read_text(dir / "seen"), (workspace("Default") / "Plan.md").string());
  ok("plugin_run", R"({"name":"Touch","note":""})");
  // An empty note passes an empty argument. The file held a path from the first run, so its being
  // empty also proves that the script ran again.
  EXPECT_EQ(read_text(dir / "seen"), "");
  // Removed so that its absence at the end shows that neither refused call started the script.
  fs::remove(dir / "seen");
  EXPECT_EQ(fails("plugin_run", R"({"name":"touch"})"), "plugin not found: touch");
  EXPECT_EQ(fails("plugin_run", R"({"name":"Touch","note":"../../x.md"})"),
            "invalid note path: ../../x.md");
  EXPECT_FALSE(fs::exists(dir / "seen"));
  EXPECT_EQ(ok("plugin_list")[0]["name"], "Touch");
}

}  // namespace
}  // namespace kestro::test
