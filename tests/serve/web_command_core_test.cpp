// The command core in process: answers in record order (the desktop's
// form), and the web entry's byte-ordered value of the same answer.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "graph/graph.hpp"
#include "search/search.hpp"
#include "serve/web_commands.hpp"
#include "test_support.hpp"
#include "vault/vault.hpp"

namespace kestro::test {
namespace {

// Runs commands in process through run_web_command and web_invoke and compares the two forms of an
// answer: a record that keeps its own key order, and text with its keys in byte order. Each test
// writes notes into a temporary vault, builds a ServeState on it and hands that state to every
// call. keys_of lists keys as the object iterates them, so a test can pin their order and not only
// their presence.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(WebCommandCore, RecordOrderInTheCoreByteOrderOnTheWeb) {
  TempDir tmp;
  Vault vault{tmp.path() / "vault", "Default"};
  // zeta stands before alpha here, so the expected title, alpha, zeta is neither the file's order
  // nor plain byte order, which would put alpha first.
  write_text(vault.root / "Workspaces" / "Default" / "Plan.md",
             "---\ntitle: Plan\nzeta: 1\nalpha: 2\n---\n\nBody.\n");
  ServeState state(vault, search_index_build(load_all_notes(vault.root)));

  auto read = run_web_command("note_read", Json{{"path", "Plan.md"}}, state);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(keys_of(read->record()),
            (std::vector<std::string>{"raw", "html", "frontmatter", "meta"}));
  EXPECT_EQ(keys_of(read->record()["frontmatter"]),
            (std::vector<std::string>{"title", "alpha", "zeta"}));
  EXPECT_EQ(keys_of(read->record()["meta"]),
            (std::vector<std::string>{"path", "name", "category", "title", "tags", "created",
                                      "updated", "workspace"}));

  auto text = web_invoke(R"({"cmd":"note_read","args":{"path":"Plan.md"}})", state);
  ASSERT_TRUE(text) << text.error();
  const JsonValue value = JsonValue::parse(*text);
  EXPECT_EQ(json_compact(value["frontmatter"]), R"({"alpha":2,"title":"Plan","zeta":1})");
  // Parsing sorts the keys, so the check above passes whatever order the text had. Writing the
  // value again and comparing whole texts pins the order that was sent.
  EXPECT_EQ(*text, json_compact(value)) << "every object's keys in byte order";

  auto plain = run_web_command("render_markdown", Json{{"content", "no front matter"}}, state);
  ASSERT_TRUE(plain);
  EXPECT_EQ(json_compact(plain->record()),
            R"({"html":"<p>no front matter</p>\n","frontmatter":{}})");
}

// The graph commands answer text written straight from their results: the
// web mode's is the value form of the desktop's, and the desktop's is the
// graph's or list's own compact text.
TEST(WebCommandCore, GraphAnswersInBothForms) {
  TempDir tmp;
  Vault vault{tmp.path() / "vault", "Default"};
  write_text(vault.root / "Workspaces" / "Default" / "Plan.md",
             "---\ntitle: Plan\ntags:\n- q\"uote\n---\n\n[[Other]] #idea\n");
  write_text(vault.root / "Workspaces" / "Default" / "x" / "Other.md", "[[Plan]]");
  // The index stays empty because both expected texts are built from the vault's files alone.
  ServeState state(vault, SearchIndex{});

  const std::pair<const char*, std::string> commands[] = {
      {"get_note_graph", graph_to_json(graph_build(vault))},
      {"note_link_graph", note_links_to_json(note_links_collect(vault))},
  };
  for (const auto& [name, expected] : commands) {
    auto reply = run_web_command(name, Json::object(), state);
    ASSERT_TRUE(reply) << reply.error();
    const std::string compact = reply->text(CommandReply::Form::compact);
    EXPECT_EQ(compact, expected) << name;
    // Doubled braces are fmt's escape for single ones: the first body is {"cmd":"get_note_graph"},
    // with no args member.
    auto web = web_invoke(fmt::format(R"({{"cmd":"{}"}})", name), state);
    ASSERT_TRUE(web) << web.error();
    EXPECT_EQ(*web, json_compact(JsonValue::parse(compact))) << name;
  }
}

}  // namespace
}  // namespace kestro::test
