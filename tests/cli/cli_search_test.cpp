// The search command through the real executable: every workspace, the
// terminal form of the first excerpt, and the JSON form.
#include <gtest/gtest.h>

#include "cli/cli_usage.hpp"
#include "cli_vault.hpp"

namespace kestro::test {
namespace {

class CliSearch : public CliVault {
 protected:
  void SetUp() override {
    CliVault::SetUp();
    write_note("Work", "Birds/Bird.md", "Bird", "", "2024-05-02",
               "A kestrel <hovers> & &quot;dives&quot;.\n");
    write_note("Default", "K.md", "K", "", "2024-05-03", "kestrel kestrel\n");
  }
};

TEST_F(CliSearch, CoversEveryWorkspace) {
  const std::string listing =
      "[   2] [Default] K.md (K)\n"
      "       \x1b[1;34mkestrel\x1b[0m \x1b[1;34mkestrel\x1b[0m\n"
      "[   1] [Work] Birds/Bird.md (Bird)\n"
      "       A \x1b[1;34mkestrel\x1b[0m <hovers> & &quot;dives&quot;.\n";
  const std::vector<CliCase> cases = {
      {{"search", "kestrel"}, listing, "", 0},
      {{"search", "--workspace", "Work", "kestrel", "ignored"}, listing, "", 0},
      {{"search", "zzzz"}, "no results\n", "", 0},
      {{"search", "zzzz", "--json"}, "[]\n", "", 0},
      {{"search", "--json"}, "", std::string(kUsageText) + "\n", 2},
      {{"search", "kestrel -hovers", "--json"},
       "[\n  {\n    \"note\": {\n      \"path\": \"K.md\",\n      \"name\": \"K\",\n      "
       "\"category\": \"Uncategorized\",\n      \"title\": \"K\",\n      \"tags\": [],\n      "
       "\"created\": \"2024-01-01\",\n      \"updated\": \"2024-05-03\",\n      \"workspace\": "
       "\"Default\"\n    },\n    \"score\": 2,\n    \"snippets\": [\n      \"<mark>kestrel</mark> "
       "<mark>kestrel</mark>\"\n    ]\n  }\n]\n",
       "",
       0},
  };
  for (const auto& c : cases) expect_cli(c);
}

}  // namespace
}  // namespace kestro::test
