// The command core in process: answers in record order (the desktop's
// form), and the web entry's byte-ordered value of the same answer.
#include <gtest/gtest.h>

#include "search/search.hpp"
#include "serve/web_commands.hpp"
#include "test_support.hpp"
#include "vault/vault.hpp"

namespace kestro::test {
namespace {

std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(WebCommandCore, RecordOrderInTheCoreByteOrderOnTheWeb) {
  TempDir tmp;
  Vault vault{tmp.path() / "vault", "Default"};
  write_text(vault.root / "Workspaces" / "Default" / "Plan.md",
             "---\ntitle: Plan\nzeta: 1\nalpha: 2\n---\n\nBody.\n");
  ServeState state(vault, search_index_build(load_all_notes(vault.root)));

  auto read = run_web_command("note_read", Json{{"path", "Plan.md"}}, state);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(keys_of(read->record()), (std::vector<std::string>{"raw", "html", "frontmatter", "meta"}));
  EXPECT_EQ(keys_of(read->record()["frontmatter"]), (std::vector<std::string>{"title", "alpha", "zeta"}));
  EXPECT_EQ(keys_of(read->record()["meta"]),
            (std::vector<std::string>{"path", "name", "category", "title", "tags", "created",
                                      "updated", "workspace"}));

  auto text = web_invoke(R"({"cmd":"note_read","args":{"path":"Plan.md"}})", state);
  ASSERT_TRUE(text) << text.error();
  const JsonValue value = JsonValue::parse(*text);
  EXPECT_EQ(json_compact(value["frontmatter"]), R"({"alpha":2,"title":"Plan","zeta":1})");
  EXPECT_EQ(*text, json_compact(value)) << "every object's keys in byte order";

  auto plain = run_web_command("render_markdown", Json{{"content", "no front matter"}}, state);
  ASSERT_TRUE(plain);
  EXPECT_EQ(json_compact(plain->record()), R"({"html":"<p>no front matter</p>\n","frontmatter":{}})");
}

}  // namespace
}  // namespace kestro::test
