// The search command: every workspace, the first excerpt highlighted for a
// terminal.
#include <unistd.h>

#include <cstdlib>

#include <fmt/format.h>

#include "base/text.hpp"
#include "cli/cli_commands.hpp"
#include "search/search.hpp"
#include "vault/vault.hpp"

namespace kestro {

namespace {

// Colour only for a terminal, and not when the user asked for none
// (NO_COLOR set to any non-empty value): pipes and files get plain text.
bool marks_in_colour() {
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') return false;
  return ::isatty(STDOUT_FILENO) == 1;
}

// The excerpt's marks as bold blue, or the plain excerpt.
std::string snippet_for_output(std::string_view snippet, bool colour) {
  if (!colour) return excerpt_with_marks(snippet, "", "");
  return excerpt_with_marks(snippet, "\x1b[1;34m", "\x1b[0m");
}

}  // namespace

Status cli_search(const CliCommand& cmd) {
  const std::string* query = cmd.positional(0);
  if (query == nullptr) return usage_error();
  const std::vector<SearchHit> hits =
      search_vault_once(cmd.vault.root, *query, [](std::string_view) { return true; });
  if (has_flag(cmd.args, "--json")) {
    auto json = search_hits_to_pretty_json(hits);
    if (!json) return json.failure();
    fmt::print("{}\n", *json);
    return {};
  }
  if (hits.empty()) {
    fmt::print("no results\n");
    return {};
  }
  const bool colour = marks_in_colour();
  for (const auto& hit : hits) {
    fmt::print("[{:>4}] [{}] {} ({})\n", hit.score, hit.note.workspace, hit.note.path,
               hit.note.title);
    if (!hit.snippets.empty())
      fmt::print("       {}\n", snippet_for_output(hit.snippets.front(), colour));
  }
  return {};
}

}  // namespace kestro
