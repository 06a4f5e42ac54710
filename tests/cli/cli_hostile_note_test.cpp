// A note whose raw HTML spells link openings inside attribute values, shown
// as HTML by the real executable and read by the web mode's command: both
// give the same fragment, and a browser reading it finds nothing live.
#include <gtest/gtest.h>

#include "cli_vault.hpp"
#include "html_oracle.hpp"
#include "search/search.hpp"
#include "serve/web_commands.hpp"
#include "vault/vault.hpp"

namespace kestro::test {
namespace {

class CliHostileNote : public CliVault {};

TEST_F(CliHostileNote, ShownHtmlHoldsNoLiveMarkup) {
  const std::string img = "<img src=x onerror=alert(1)>";
  const std::vector<std::pair<std::string, std::string>> notes = {
      {"Agenda", "Agenda <span title='<a href=\"http://x\" ' y=\">'>" + img + "\">.</span>\n"},
      {"Block", "<b>\n<span <a href=\"http://x\" y=\">" + img + "\">z</span>\n"},
  };
  for (const auto& [name, body] : notes)
    write_note("Default", name + ".md", name, "", "2024-01-02", body);
  ServeState state(Vault{vault_, "Default"}, search_index_build(load_all_notes(vault_)));

  for (const auto& [name, body] : notes) {
    const RunResult shown = run_kestro({"show", name, "--html"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const std::vector<std::string> findings = unsafe_markup(shown.out);
    EXPECT_TRUE(findings.empty()) << name << ": " << findings.front() << "\n" << shown.out;

    auto read = run_web_command("note_read", Json{{"path", name + ".md"}}, state);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->record()["html"].get<std::string>() + "\n", shown.out) << name;
  }
}

}  // namespace
}  // namespace kestro::test
