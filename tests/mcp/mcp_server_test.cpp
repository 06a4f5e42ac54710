// The MCP server through the real executable over pipes: request lines in,
// answer lines out, on a vault of three workspaces of which two are
// allowed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_vault.hpp"
#include "test_support.hpp"

namespace kestro::test {
namespace {

namespace fs = std::filesystem;

// Turns text into a JSON string literal, surrounding quotes included, so the result can be pasted
// straight into a larger JSON line. Characters beyond ASCII stay as UTF-8 because dump() doesn't
// escape them by default, and dump() throws on invalid UTF-8, so broken bytes have to reach the
// server by another way.
std::string quoted(const std::string& text) {
  return nlohmann::json(text).dump();
}

// The expected answer lines, written with the server's key order.
std::string tool_text(const std::string& id, const std::string& text) {
  // `id` is pasted in as raw JSON, so a string id must bring its own quotes: `"p"` with quotes,
  // but plain 1 or null. The text goes through quoted() and is passed unescaped.
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":{"content":[{"text":)" + quoted(text) +
         R"(,"type":"text"}]}})";
}
// A tool that refuses or fails still answers with `result`, marked by `isError`. Faults in the
// request itself use rpc_error instead, and the tests depend on that difference.
std::string tool_error(const std::string& id, const std::string& text) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"result":{"content":[{"text":)" + quoted(text) +
         R"(,"type":"text"}],"isError":true}})";
}
std::string rpc_error(const std::string& id, int code, const std::string& message) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"error":{"code":)" + std::to_string(code) +
         R"(,"message":)" + quoted(message) + "}}";
}
// The id is null even where the bad line holds a readable one: a request with id 1 and no `method`
// is expected to be answered with id null.
std::string parse_error(const std::string& message) {
  return rpc_error("null", -32700, "Parse error: " + message);
}

// A tools/call request line with id 1.
std::string call(const std::string& name, const std::string& arguments = "") {
  std::string params = R"({"name":)" + quoted(name);
  // An empty string leaves the `arguments` member out entirely, which is a different request from
  // passing "{}". The value goes in as raw JSON, so a case can also send a wrong type, such as a
  // bare string. No line feed is added here.
  if (!arguments.empty()) params += R"(,"arguments":)" + arguments;
  return R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)" + params + "}}";
}

// Splits on line feeds and keeps empty lines, so a stray blank line in the output shows up as an
// extra element. For example "a\n\nb\n" gives "a", "" and "b", and empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) {
      // An unterminated last line gets a marker, so it can't equal an expected answer. This is how
      // the tests notice an answer written without its line feed.
      lines.push_back(text.substr(start) + "<no line feed>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// One request line and its answer line ("" for none).
struct McpCase {
  // Held without a line feed, which expect_cases appends.
  std::string request;
  std::string answer;
};

// Fixture that builds the vault and profile on disk, then runs the executable against them. Each
// serve() call starts a new process, so only files carry over from one call to the next. A test
// can therefore rewrite the profile or read notes between calls.
class McpServer : public CliVault {
 protected:
  void SetUp() override {
    CliVault::SetUp();
    // An empty workspace that isn't on the allowed list and shares its name with a folder inside
    // Work. The `Projects/Goal` case in ListAndReadNotes needs it, since there the first path part
    // has to be a workspace name.
    fs::create_directories(workspace("Projects"));
    // Work is active, Other is allowed but not active, and Secret is left out. The cases can thus
    // tell apart the active workspace, the fallback and a closed one.
    write_allowed_profile("Work", R"(["Work", "Other"])");
    write_note("Work", "Ideas/Plan.md", "Plan", "dev, idea", "2024-02-01",
               "Plan for [[Goal]] & more kiwi.\n");
    // Lies one folder deeper than the other Ideas notes, so that listing the category `ideas` can
    // show that subfolders aren't included.
    write_note("Work", "Ideas/Drafts/Sketch.md", "Sketch", "", "2024-02-02", "A sketch.\n");
    write_note("Work", "Ideas/Twin.md", "Twin", "", "2024-02-03", "one twin\n");
    // Same file name as Ideas/Twin.md but another title. A bare `Twin` therefore matches two
    // notes, which the read, write and delete tests rely on.
    write_note("Work", "Projects/Twin.md", "Twin B", "", "2024-02-04", "other twin\n");
    write_note("Work", "Goal.md", "Goal", "", "2024-02-05", "The goal.\n");
    // Shares the file name Plan.md with a note in Work, so the text that comes back reveals which
    // workspace was tried first.
    write_note("Other", "Plan.md", "Other plan", "", "2024-03-01", "kiwi <b> elsewhere\n");
    write_note("Other", "Shared.md", "Shared", "", "2024-03-02", "Shared text.\n");
    // Contains the search word `kiwi`, so a search that reached beyond the allowed workspaces
    // would show an extra hit.
    write_note("Secret", "Hidden.md", "Hidden", "", "2024-04-01", "kiwi secret\n");
  }

  // `allowed` is a raw JSON array and goes in unchanged, while `active` is plain text and is
  // quoted here. Calling this in the middle of a test affects the next serve(), because that
  // starts a new process.
  void write_allowed_profile(const std::string& active, const std::string& allowed) {
    write_text(test_config_dir() / "profile.json",
               "{\"vaultPath\": " + quoted(vault_.string()) +
                   ", \"theme\": \"fluent-blue\", \"editorFontSize\": 14, \"logLevel\": "
                   "\"info\", \"activeWorkspace\": " +
                   quoted(active) + ", \"mcpAllowedWorkspaces\": " + allowed + "}");
  }

  // Feeds `input` to `kestro mcp ARGS` and answers its output lines.
  std::vector<std::string> serve(const std::string& input,
                                 const std::vector<std::string>& args = {}) {
    std::vector<std::string> all{"mcp"};
    all.insert(all.end(), args.begin(), args.end());
    const RunResult r = run_kestro(all, input);
    // Status 0 and an empty error stream are required of every run, including those fed malformed
    // input: protocol faults are reported on standard output only. EXPECT lets the function go on
    // and return the lines for the caller's own check.
    EXPECT_EQ(r.status, 0) << input;
    EXPECT_EQ(r.err, "") << input;
    return lines_of(r.out);
  }

  // Runs each case in its own process, but all against the same vault. Cases that change files
  // therefore see what earlier ones did, and their order in the list matters.
  void expect_cases(const std::vector<McpCase>& cases, const std::vector<std::string>& args = {}) {
    for (const auto& c : cases) {
      // An empty answer becomes an empty list, not a list with one empty line, so a server that
      // printed a blank line would fail. Comparing whole lists also catches surplus answers.
      const std::vector<std::string> want =
          c.answer.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.answer};
      EXPECT_EQ(serve(c.request + "\n", args), want) << c.request;
    }
  }

  // Reads the file as it is on disk, front matter included. Expected read_note answers are built
  // from it, so the tool has to return the complete file.
  std::string note_text(const std::string& ws, const std::string& rel) {
    return read_text(workspace(ws) / rel);
  }
};

TEST_F(McpServer, ProtocolLines) {
  // Compared character by character, version string included, so a change of the reported version
  // or of the key order has to be made here as well.
  const std::string init_result = R"({"capabilities":{"tools":{}},"protocolVersion":"2024-11-05",)"
                                  R"("serverInfo":{"name":"kestro-mcp","version":"1.4.2"}})";
  // The request object counts as one level itself, so 127 nested arrays make 128 levels, the
  // deepest nesting that is accepted.
  const std::string deep_params = std::string(127, '[') + std::string(127, ']');
  // One array more than the limit allows. The failure is reported at the 128th opening bracket: 55
  // characters of request come before the brackets, and 55 + 128 gives column 183.
  const std::string too_deep = std::string(128, '[') + std::string(128, ']');
  const std::string deep_request = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)";
  // A request may be an object or an array of exactly four elements in the order jsonrpc, id,
  // method, params. The `jsonrpc` value must be a string, but its content isn't checked: "0" and
  // "1.0" both pass. An id comes back unchanged, even an object with its keys in their original
  // order, and a null id counts as no id. Error columns point at the last character read: a second
  // `id` key after 24 characters ends at column 28.
  expect_cases({
      {R"({"jsonrpc":"2.0","id":1,"method":"initialize"})",
       R"({"jsonrpc":"2.0","id":1,"result":)" + init_result + "}"},
      {" \t {\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\"}\r",
       R"({"jsonrpc":"2.0","id":1,"result":)" + init_result + "}"},
      {R"(["1.0","x","initialize",null])",
       R"({"jsonrpc":"2.0","id":"x","result":)" + init_result + "}"},
      {R"({"jsonrpc":"0","id":{"b":[1],"a":null},"method":"initialize","extra":5})",
       R"({"jsonrpc":"2.0","id":{"b":[1],"a":null},"result":)" + init_result + "}"},
      {deep_request + deep_params + "}",
       R"({"jsonrpc":"2.0","id":1,"result":)" + init_result + "}"},
      {"", ""},
      {" \t \u3000", ""},
      // Notifications are never answered, whatever the method.
      {R"({"jsonrpc":"2.0","method":"initialize"})", ""},
      {R"({"jsonrpc":"2.0","id":null,"method":"nothing"})", ""},
      {R"(["2.0",null,"tools/list",null])", ""},
      {R"({"jsonrpc":"2.0","id":"p","method":"ping"})",
       rpc_error(R"("p")", -32601, "Method not found: ping")},
      {R"({"jsonrpc":"2.0","id":2.5,"method":"resources/list"})",
       rpc_error("2.5", -32601, "Method not found: resources/list")},
      {R"({"jsonrpc":"2.0","id":-3,"method":"Initialize"})",
       rpc_error("-3", -32601, "Method not found: Initialize")},
      {R"({"jsonrpc":"2.0","id":1})", parse_error("missing field `method` at line 1 column 24")},
      {R"({"id":1,"method":"initialize"})",
       parse_error("missing field `jsonrpc` at line 1 column 30")},
      {R"({"jsonrpc":"2.0","id":1,"method":5})",
       parse_error("invalid type: integer `5`, expected a string at line 1 column 34")},
      {R"({"jsonrpc":null,"id":1,"method":"initialize"})",
       parse_error("invalid type: null, expected a string at line 1 column 15")},
      {"5",
       parse_error("invalid type: integer `5`, expected struct JsonRpcRequest at line 1 column 1")},
      {R"("initialize")",
       parse_error(
           R"(invalid type: string "initialize", expected struct JsonRpcRequest at line 1 column 12)")},
      {R"(["2.0",1,"initialize"])",
       parse_error("invalid length 3, expected struct JsonRpcRequest with 4 elements at line 1 "
                   "column 22")},
      {R"([{"jsonrpc":"2.0","id":1,"method":"initialize"},{"jsonrpc":"2.0","id":2,"method":"initialize"}])",
       parse_error("invalid length 2, expected struct JsonRpcRequest with 4 elements at line 1 "
                   "column 95")},
      {R"(["2.0",1,{"m":1},null])",
       parse_error("invalid type: map, expected a string at line 1 column 16")},
      {R"({"jsonrpc":"2.0","id":1,"id":2,"method":"initialize"})",
       parse_error("duplicate field `id` at line 1 column 28")},
      {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"k":1,"k":2}})",
       parse_error("duplicate field `k` at line 1 column 65")},
      {deep_request + too_deep + "}", parse_error("recursion limit exceeded at line 1 column 183")},
  });
}

TEST_F(McpServer, MalformedJsonGetsOneParseErrorEach) {
  // Extra text after a complete request spoils the whole line: the third input gets a parse error
  // and no `initialize` result.
  for (const std::string bad :
       {"not json", "{", R"({"jsonrpc":"2.0","id":1,"method":"initialize"} x)",
        "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"init\0ialize\"}"}) {
    const auto lines = serve(bad + "\n");
    // ASSERT stops the test here, because the checks below index lines[0] and an empty list would
    // be read out of bounds.
    ASSERT_EQ(lines.size(), 1u) << bad;
    EXPECT_TRUE(lines[0].starts_with(
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error: )"))
        << lines[0];
    // Only the start of the message and the presence of a position are checked, which leaves the
    // wording in between free to differ from one input to the next.
    EXPECT_NE(lines[0].find(" at line 1 column "), std::string::npos) << lines[0];
  }
}

// A NUL byte after a request is no end of the line: one parse error, and
// neither request runs.
TEST_F(McpServer, NulAfterARequestIsOneParseError) {
  // Column 40 is the length of the request before the NUL, so the position names the last
  // character ahead of it. What follows the NUL doesn't change the message, which is why one
  // constant serves all three lines.
  const std::string nul_message =
      "syntax error while parsing value - invalid literal; last read: '<U+0000>'; expected end "
      "of input at line 1 column 40";
  const std::string first = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  const std::string second = R"({"jsonrpc":"2.0","id":2,"method":"ping"})";
  // The NUL is built with std::string(1, '\0') because appending a "\0" literal would add nothing:
  // it is read as an empty C string.
  const std::vector<std::string> lines = {first + std::string(1, '\0') + second,
                                          first + std::string(1, '\0'),
                                          first + std::string(1, '\0') + "junk"};
  for (const std::string& line : lines) {
    // Had either request run, its `ping` would have produced a "Method not found" line.
    // PrintToString keeps the NUL visible in a failure message.
    EXPECT_EQ(serve(line + "\n"), std::vector<std::string>{parse_error(nul_message)})
        << ::testing::PrintToString(line);
  }
}

TEST_F(McpServer, AnswersInOrderAndStopsAtInvalidUtf8) {
  // The server has no `ping` method, so the error it draws is a simple sign that the line was read
  // and handled.
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  const std::string answer = rpc_error("1", -32601, "Method not found: ping");
  // The last line needs no line feed; every answer ends with one.
  EXPECT_EQ(serve(ping + "\n\n" + ping), (std::vector<std::string>{answer, answer}));
  // The answer given before the bad bytes still arrives. The bad line gets none, not even a parse
  // error, and the valid request after it is never handled. The exit status stays 0, as serve()
  // checks.
  EXPECT_EQ(serve(ping + "\n\xff\xfe\n" + ping + "\n"), std::vector<std::string>{answer});
  // Invalid UTF-8 inside a string ends the loop just the same.
  EXPECT_EQ(serve("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"\xc3\"}\n" + ping + "\n"),
            std::vector<std::string>{});
}

// The cases fix the order in which a call is checked. Access to the active workspace comes before
// the tool lookup, so an unknown tool in a closed workspace gets the refusal. Read-only mode comes
// next for the writing tools, and the arguments are looked at last.
TEST_F(McpServer, CallRules) {
  const std::string refusal =
      "Error: MCP access to workspace 'Work' is not allowed. Enable it in Kestro Settings \u2192 "
      "MCP before using this tool.";
  // A null `params` counts as missing, while an array or an object without a string `name` gets
  // the more specific message. In the same way, `arguments` that aren't an object are reported as
  // a missing argument, not as a type error.
  expect_cases({
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call"})",
       rpc_error("1", -32602, "Missing params")},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":null})",
       rpc_error("1", -32602, "Missing params")},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":["list_notes"]})",
       rpc_error("1", -32602, "Missing 'name' in tools/call params")},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":7}})",
       rpc_error("1", -32602, "Missing 'name' in tools/call params")},
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{}})",
       rpc_error("1", -32602, "Missing 'name' in tools/call params")},
      {call("rename_note"), rpc_error("1", -32601, "Tool not found: rename_note")},
      {call("read_note"), rpc_error("1", -32602, "Missing 'path' argument")},
      {call("read_note", R"("Goal")"), rpc_error("1", -32602, "Missing 'path' argument")},
      {call("read_note", R"({"path":5})"), rpc_error("1", -32602, "Missing 'path' argument")},
      {call("search_notes", "{}"), rpc_error("1", -32602, "Missing 'query' argument")},
      // Read-only mode refuses before the arguments are looked at.
      {call("write_note"), tool_error("1",
                                      "Error: Write operations are disabled because this MCP "
                                      "server is in read-only mode.")},
      {call("delete_note", R"({"path":"Goal"})"),
       tool_error("1",
                  "Error: Delete operations are disabled because this MCP server is in "
                  "read-only mode.")},
  });
  // The refusal text alone wouldn't prove that nothing happened, so the file is checked too.
  EXPECT_TRUE(fs::exists(workspace("Work") / "Goal.md"));

  // Letter case matters in the allowed list; search_notes is exempt from
  // the rule but only searches the workspaces the list names.
  write_allowed_profile("Work", R"(["work"])");
  // The list holds `work` and the folder is `Work`, so nothing is open. The search for `kiwi`
  // finds nothing although notes in Work and Other contain the word.
  expect_cases({
      {call("list_notes"), tool_error("1", refusal)},
      {call("no_such_tool"), tool_error("1", refusal)},
      {call("write_note"), tool_error("1", refusal)},
      {call("search_notes", R"({"query":"kiwi"})"), tool_text("1", "No results found.")},
  });
  // The literal line: the arrow is written as it is, `content` before `isError`.
  EXPECT_EQ(
      serve(call("read_note", R"({"path":"Goal"})") + "\n"),
      std::vector<std::string>{
          "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"content\":[{\"text\":\"Error: MCP "
          "access to workspace 'Work' is not allowed. Enable it in Kestro Settings \u2192 MCP "
          "before using this tool.\",\"type\":\"text\"}],\"isError\":true}}"});
  write_allowed_profile("Work", "[]");
  // An empty list allows no workspace at all; it doesn't mean "no restriction".
  expect_cases({
      {call("get_note_graph"), tool_error("1", refusal)},
      {call("search_notes", R"({"query":"kiwi"})"), tool_text("1", "No results found.")},
  });
  // --workspace makes another workspace the active one.
  write_allowed_profile("Work", R"(["Work"])");
  // The option changes which workspace is active but grants no access to it. The profile still
  // names Work as active, yet the refusal speaks of Other.
  expect_cases({{call("list_notes"),
                 tool_error("1",
                            "Error: MCP access to workspace 'Other' is not allowed. Enable it "
                            "in Kestro Settings \u2192 MCP before using this tool.")}},
               {"--workspace", "Other"});
}

TEST_F(McpServer, ToolCatalogue) {
  const auto names = [&](const std::vector<std::string>& args) {
    const auto lines = serve(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"
                             "\n",
                             args);
    std::vector<std::string> out;
    // Any other number of lines gives an empty list, so the comparison fails cleanly where
    // lines[0] might not exist.
    if (lines.size() != 1) return out;
    const auto answer = nlohmann::json::parse(lines[0]);
    for (const auto& tool : answer["result"]["tools"]) out.push_back(tool["name"]);
    return out;
  };
  // The comparison is between vectors, so the order of the tools counts as well as their names.
  const std::vector<std::string> reading = {"list_notes",     "read_note",     "search_notes",
                                            "get_note_graph", "get_backlinks", "get_outgoing_links",
                                            "impact_analysis"};
  EXPECT_EQ(names({}), reading);
  std::vector<std::string> all = reading;
  all.insert(all.end(), {"write_note", "delete_note"});
  // The two writing tools are missing from the read-only list, not listed and then refused. A
  // client that calls them anyway gets the read-only error tested in CallRules.
  EXPECT_EQ(names({"--read-write"}), all);

  // Two descriptors as written: sorted keys, `required` left out or in
  // table order.
  const auto lines = serve(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"
                           "\n",
                           {"--read-write"});
  ASSERT_EQ(lines.size(), 1u);
  // Searches the raw line, because parsing it first would lose the order of the keys, which is
  // part of what is being tested.
  EXPECT_NE(
      lines[0].find(
          R"({"description":"Retrieve the complete knowledge graph of nodes (notes, tags, categories) and relationships (links_to, tagged_with, in_category) in the active vault workspace.","inputSchema":{"properties":{},"type":"object"},"name":"get_note_graph"})"),
      std::string::npos);
  // The j delimiter is needed because the text contains a closing parenthesis followed by a quote,
  // which would end a plain raw string too early.
  EXPECT_NE(
      lines[0].find(
          R"j({"description":"Create a new note or overwrite an existing note with new markdown content.","inputSchema":{"properties":{"content":{"description":"The complete markdown content to write to the note","type":"string"},"path":{"description":"The target note path relative to the vault root (e.g., 'Work/meeting' or just 'meeting')","type":"string"}},"required":["path","content"],"type":"object"},"name":"write_note"})j"),
      std::string::npos);
  EXPECT_NE(
      lines[0].find(
          R"j("query":{"description":"Search query terms (e.g., tags like 'tag:dev', category filter 'category:Projects', exact phrase '\"hello world\"', or standard terms)","type":"string"})j"),
      std::string::npos);
}

TEST_F(McpServer, ListAndReadNotes) {
  // Ends without a comma or line feed, so entries can be joined with ",\n" between brackets to
  // form the expected array.
  const std::string plan_meta =
      "  {\n    \"path\": \"Ideas/Plan.md\",\n    \"name\": \"Plan\",\n    \"category\": "
      "\"Ideas\",\n    \"title\": \"Plan\",\n    \"tags\": [\n      \"dev\",\n      \"idea\"\n    "
      "],\n    \"created\": \"2024-01-01\",\n    \"updated\": \"2024-02-01\",\n    \"workspace\": "
      "\"Work\"\n  }";
  // An empty tag list is written as [] on one line, while a filled one is spread over several.
  const std::string twin_meta =
      "  {\n    \"path\": \"Ideas/Twin.md\",\n    \"name\": \"Twin\",\n    \"category\": "
      "\"Ideas\",\n    \"title\": \"Twin\",\n    \"tags\": [],\n    \"created\": \"2024-01-01\",\n "
      " "
      "  \"updated\": \"2024-02-03\",\n    \"workspace\": \"Work\"\n  }";
  const std::string goal_text = note_text("Work", "Goal.md");
  // The category filter ignores letter case, and `uncategorized` stands for notes at the top of
  // the workspace. For `Projects/Goal` the full path finds nothing, so `Goal` is tried and
  // matches; when that fails too, the message names the shortened path, as with 'Nothing'. An
  // ambiguous name reads as "no note matches", unlike in write_note and delete_note. 'Hidden' gets
  // the same message, so the answer doesn't reveal that Secret holds such a note.
  expect_cases({
      {call("list_notes", R"({"category":"ideas"})"),
       tool_text("1", "[\n" + plan_meta + ",\n" + twin_meta + "\n]")},
      {call("list_notes", R"({"category":"nothing"})"), tool_text("1", "[]")},
      {call("list_notes", R"({"category":"uncategorized"})"),
       tool_text("1",
                 "[\n  {\n    \"path\": \"Goal.md\",\n    \"name\": \"Goal\",\n    "
                 "\"category\": \"Uncategorized\",\n    \"title\": \"Goal\",\n    \"tags\": "
                 "[],\n    \"created\": \"2024-01-01\",\n    \"updated\": \"2024-02-05\",\n  "
                 "  \"workspace\": \"Work\"\n  }\n]")},
      {call("read_note", R"({"path":"goal"})"), tool_text("1", goal_text)},
      {call("read_note", R"({"path":"Ideas/Plan.md"})"),
       tool_text("1", note_text("Work", "Ideas/Plan.md"))},
      // An allowed `workspace` comes first; one not allowed is ignored.
      {call("read_note", R"({"path":"Plan","workspace":"Other"})"),
       tool_text("1", note_text("Other", "Plan.md"))},
      {call("read_note", R"({"path":"Plan","workspace":"Secret"})"),
       tool_text("1", note_text("Work", "Ideas/Plan.md"))},
      // Other allowed workspaces are tried after the active one.
      {call("read_note", R"({"path":"Shared"})"), tool_text("1", note_text("Other", "Shared.md"))},
      // A leading workspace name is dropped on a second try.
      {call("read_note", R"({"path":"Projects/Goal"})"), tool_text("1", goal_text)},
      {call("read_note", R"({"path":"Hidden"})"),
       tool_error("1", "Error reading note: no note matches 'Hidden'")},
      {call("read_note", R"({"path":"Projects/Nothing"})"),
       tool_error("1", "Error reading note: no note matches 'Nothing'")},
      {call("read_note", R"({"path":"Twin"})"),
       tool_error("1", "Error reading note: no note matches 'Twin'")},
  });
  // A `workspace` argument never leads out of the Workspaces folder, even
  // when the profile allows such a name.
  write_text(vault_ / "Loose" / "Stray.md", "stray\n");
  // Loose lies beside the Workspaces folder, so `../Loose` taken as a path from there would reach
  // the stray note. The name is on the allowed list, so the list can't be what keeps the note out.
  write_allowed_profile("Work", R"(["Work", "../Loose"])");
  expect_cases({{call("read_note", R"({"path":"Stray","workspace":"../Loose"})"),
                 tool_error("1", "Error reading note: no note matches 'Stray'")}});
}

TEST_F(McpServer, SearchNotes) {
  // The word occurs three times here, which gives score 3 and puts this note ahead of the two that
  // score 1.
  write_note("Work", "Amp.md", "Amp", "", "2024-02-06", "Salt & pepper kiwi kiwi kiwi.\n");
  // Hits come with the highest score first, and each is followed by a blank line, the last one
  // included. The `Tags` line is left out for notes without tags. In the excerpt [[Goal]] loses
  // its brackets, while `&` and `<b>` stay as they are. An empty query is a search without hits,
  // whereas CallRules expects a protocol error for a missing one.
  expect_cases({
      {call("search_notes", R"({"query":"kiwi"})"),
       tool_text("1",
                 "[Score: 3] Workspace: Work Path: Amp.md\n"
                 "  Title: Amp\n"
                 "  Excerpt: Salt & pepper **kiwi** **kiwi** **kiwi**.\n"
                 "\n"
                 "[Score: 1] Workspace: Other Path: Plan.md\n"
                 "  Title: Other plan\n"
                 "  Excerpt: **kiwi** <b> elsewhere\n"
                 "\n"
                 "[Score: 1] Workspace: Work Path: Ideas/Plan.md\n"
                 "  Title: Plan\n"
                 "  Tags: dev, idea\n"
                 "  Excerpt: Plan for Goal & more **kiwi**.\n"
                 "\n")},
      {call("search_notes", R"({"query":"zzzz"})"), tool_text("1", "No results found.")},
      {call("search_notes", R"({"query":""})"), tool_text("1", "No results found.")},
  });
}

TEST_F(McpServer, GraphTools) {
  // A title and tags that need escapes twice over: in the graph's text and
  // in the answer line that carries that text as a string.
  write_note(
      "Work", "Odd/say \"hi\".md",
      "\"say \\\"hi\\\" \\\\ tab\\t nl\\n ctl\\x01\\x1f del\\x7f \\u2028 \u00e9 \U0001F600\"",
      "\"q\\\"t\"", "2024-02-06", "#tag\\x [[Twin B]]\n");
  // get_note_graph writes its result here as well as answering with it.
  const fs::path graph_file = workspace("Work") / ".kestro" / "graph.json";
  const auto lines = serve(call("get_note_graph") + "\n");
  ASSERT_EQ(lines.size(), 1u);
  const std::string text = nlohmann::json::parse(lines[0])["result"]["content"][0]["text"];
  // The file and the text in the answer have to be the same to the last byte. The next check
  // encodes that text again and expects the original line, which proves the outer escaping.
  EXPECT_EQ(read_text(graph_file), text);
  EXPECT_EQ(lines[0], tool_text("1", text));
  EXPECT_NE(text.find(R"("label": "say \"hi\" \\ tab\t nl\n ctl\u0001\u001f del)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\"workspace\": \"Work\",\n  \"nodes\": ["), std::string::npos) << text;
  // Every call writes the file afresh; the other graph tools leave it alone.
  fs::remove(graph_file);
  // The file was just removed, so it could only be there afterwards if this call had written it.
  serve(call("get_backlinks", R"({"path":"Goal"})") + "\n");
  EXPECT_FALSE(fs::exists(graph_file));
  serve(call("get_note_graph") + "\n");
  EXPECT_TRUE(fs::exists(graph_file));

  // `notePath` repeats the argument as given, `Goal`, while the link lists hold resolved paths
  // such as `Ideas/Plan.md`. The snippet is the source line with its link brackets intact. The
  // total is 1 because a single note links to Goal; the oddly named note added above links to Twin
  // B.
  expect_cases({
      {call("get_backlinks", R"({"path":"Goal"})"),
       tool_text("1",
                 "[\n  {\n    \"sourcePath\": \"Ideas/Plan.md\",\n    \"sourceTitle\": "
                 "\"Plan\",\n    \"targetPath\": \"Goal.md\",\n    \"snippet\": \"Plan for "
                 "[[Goal]] & more kiwi.\"\n  }\n]")},
      {call("get_outgoing_links", R"({"path":"Ideas/Plan.md"})"),
       tool_text("1",
                 "[\n  {\n    \"sourcePath\": \"Ideas/Plan.md\",\n    \"targetPath\": "
                 "\"Goal.md\",\n    \"rawLink\": \"Goal.md\"\n  }\n]")},
      {call("impact_analysis", R"({"path":"Goal"})"),
       tool_text("1",
                 "{\n  \"notePath\": \"Goal\",\n  \"noteTitle\": \"Goal\",\n  "
                 "\"incomingLinks\": [\n    \"Ideas/Plan.md\"\n  ],\n  \"outgoingLinks\": "
                 "[],\n  \"tags\": [],\n  \"totalImpactCount\": 1\n}")},
      // A missing path is the empty reference, not a protocol error.
      {call("get_backlinks"), tool_text("1", "[]")},
      {call("get_outgoing_links", "{}"), tool_text("1", "[]")},
  });
}

TEST_F(McpServer, WriteNote) {
  const std::vector<std::string> rw = {"--read-write"};
  // Taken before any write, so that the refused write to `Twin` can be shown to have left the file
  // as it was.
  const std::string twin = note_text("Work", "Ideas/Twin.md");
  // The cases run in order on one vault. A missing .md is added and a doubled one reduced, so
  // `retro.md.md` becomes retro.md. A title in the content decides the file name, so `turtle` is
  // saved under its full title. The last case finds Goal.md through `goal`, renames it to
  // Target.md and rewrites the link in Ideas/Plan.md.
  expect_cases(
      {
          {call("write_note", R"({"content":"x"})"),
           rpc_error("1", -32602, "Missing 'path' argument")},
          {call("write_note", R"({"path":"Fresh"})"),
           rpc_error("1", -32602, "Missing 'content' argument")},
          // Several notes match: nothing is written, nothing is created.
          {call("write_note", R"({"path":"Twin","content":"lost"})"),
           tool_error("1",
                      "Error resolving note path: 'Twin' is ambiguous: Ideas/Twin.md, "
                      "Projects/Twin.md")},
          {call("write_note", R"({"path":"Meetings/standup","content":"# Standup\n\nnotes\n"})"),
           tool_text("1", "Successfully saved note to Meetings/standup.md")},
          {call("write_note", R"({"path":"retro.md.md","content":"retro body\n"})"),
           tool_text("1", "Successfully saved note to retro.md")},
          {call("write_note", R"({"path":"../escape","content":"x"})"),
           tool_error("1", "Error creating note: invalid category: ..")},
          {call("write_note",
                R"({"path":"turtle","content":"---\ntitle: Turtle 🐢 𠀋\n---\n\nslow\n"})"),
           tool_text("1", "Successfully saved note to Turtle 🐢 𠀋.md")},
          {call("write_note",
                R"({"path":"goal","content":"---\ntitle: Target\n---\n\nnew goal\n"})"),
           tool_text("1",
                     "Successfully saved note to Target.md\nUpdated wikilinks in 1 other "
                     "note(s): Ideas/Plan.md")},
      },
      rw);
  EXPECT_EQ(note_text("Work", "Ideas/Twin.md"), twin);
  // Also rules out that the ambiguous name led to a new note at the top of the workspace.
  EXPECT_FALSE(fs::exists(workspace("Work") / "Twin.md"));
  // Looks only for the body, so the check doesn't depend on what else the saved file contains.
  EXPECT_NE(note_text("Work", "Meetings/standup.md").find("# Standup\n\nnotes\n"),
            std::string::npos);
  EXPECT_NE(note_text("Work", "retro.md").find("retro body\n"), std::string::npos);
  // Written as it is, not escaped.
  EXPECT_TRUE(note_text("Work", "Turtle 🐢 𠀋.md").starts_with("---\ntitle: Turtle 🐢 𠀋\n"))
      << note_text("Work", "Turtle 🐢 𠀋.md");
  // This is where `../escape` would land if it were followed from inside the Work folder.
  EXPECT_FALSE(fs::exists(vault_ / "Workspaces" / "escape.md"));
  // The rename has to move the note: the old file is gone, the new one has the new text, and the
  // link in the other note follows.
  EXPECT_FALSE(fs::exists(workspace("Work") / "Goal.md"));
  EXPECT_NE(note_text("Work", "Target.md").find("new goal\n"), std::string::npos);
  EXPECT_NE(note_text("Work", "Ideas/Plan.md").find("[[Target]]"), std::string::npos);

  // A call without an id is a notification: it writes nothing.
  EXPECT_EQ(
      serve(
          R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"write_note","arguments":{"path":"Silent","content":"x"}}})"
          "\n",
          rw),
      std::vector<std::string>{});
  // No answer alone could also mean that the call ran and its answer was dropped. The missing file
  // shows that it didn't run.
  EXPECT_FALSE(fs::exists(workspace("Work") / "Silent.md"));
}

// A write whose new title renames the note takes the note's versions
// along: the copies of earlier writes and the one this write took.
TEST_F(McpServer, RenamingWriteTakesTheVersionsAlong) {
  const std::vector<std::string> rw = {"--read-write"};
  const fs::path backups = workspace("Work") / ".kestro-backups";
  // Counts the entries in a note's backup folder. The error code makes a folder that doesn't exist
  // count as 0 instead of throwing, so the same helper works for the old name after the rename.
  const auto copies_in = [&](const std::string& note_path) {
    std::size_t count = 0;
    std::error_code ec;
    for (fs::directory_iterator it(backups / note_path, ec), end; !ec && it != end; ++it) ++count;
    return count;
  };
  // Goal.md already exists from SetUp, so the first write copies that version, and the second
  // copies the text `first` before the rename. That makes the two copies expected under Aim.md.
  expect_cases(
      {
          {call("write_note", R"({"path":"Goal","content":"---\ntitle: Goal\n---\n\nfirst\n"})"),
           tool_text("1", "Successfully saved note to Goal.md")},
          {call("write_note", R"({"path":"Goal","content":"---\ntitle: Aim\n---\n\nsecond\n"})"),
           tool_text("1",
                     "Successfully saved note to Aim.md\nUpdated wikilinks in 1 other note(s): "
                     "Ideas/Plan.md")},
      },
      rw);
  EXPECT_EQ(copies_in("Aim.md"), 2u);
  EXPECT_EQ(copies_in("Goal.md"), 0u);
  // A count of 0 would also fit an empty folder that was left behind, so this checks that the
  // folder itself is gone.
  EXPECT_FALSE(fs::exists(backups / "Goal.md"));
}

TEST_F(McpServer, DeleteNote) {
  const std::vector<std::string> rw = {"--read-write"};
  // Unlike read_note, delete_note names the candidates when a reference is ambiguous. `sketch` is
  // matched without regard to case or folder, and the answer gives the resolved path, so the
  // caller can see which note went.
  expect_cases(
      {
          {call("delete_note"), rpc_error("1", -32602, "Missing 'path' argument")},
          {call("delete_note", R"({"path":"Twin"})"),
           tool_error("1",
                      "Error resolving note path: 'Twin' is ambiguous: Ideas/Twin.md, "
                      "Projects/Twin.md")},
          {call("delete_note", R"({"path":"Nothing"})"),
           tool_error("1", "Error resolving note path: no note matches 'Nothing'")},
          {call("delete_note", R"({"path":"sketch"})"),
           tool_text("1", "Successfully deleted/trashed note Ideas/Drafts/Sketch.md")},
      },
      rw);
  EXPECT_FALSE(fs::exists(workspace("Work") / "Ideas/Drafts/Sketch.md"));
  // The refused call for `Twin` must not have removed either candidate.
  EXPECT_TRUE(fs::exists(workspace("Work") / "Ideas/Twin.md"));
  EXPECT_TRUE(fs::exists(workspace("Work") / "Projects/Twin.md"));
}

}  // namespace
}  // namespace kestro::test
