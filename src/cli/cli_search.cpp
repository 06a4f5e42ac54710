// The search command: every workspace, the first excerpt highlighted for a
// terminal.
#include <fmt/format.h>

#include "cli/cli_commands.hpp"
#include "search/search.hpp"
#include "base/text.hpp"
#include "vault/vault.hpp"

namespace kestro {

namespace {

// The excerpt's marks as bold blue.
std::string snippet_for_terminal(std::string_view snippet) {
  return excerpt_with_marks(snippet, "\x1b[1;34m", "\x1b[0m");
}

}  // namespace

Status cli_search(const CliCommand& cmd) {
  const std::string* query = cmd.positional(0);
  if (query == nullptr) return usage_error();
  const SearchIndex index = search_index_build(load_all_notes(cmd.vault.root));
  const std::vector<SearchHit> hits = search_index_query(index, *query);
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
  for (const auto& hit : hits) {
    fmt::print("[{:>4}] [{}] {} ({})\n", hit.score, hit.note.workspace, hit.note.path,
               hit.note.title);
    if (!hit.snippets.empty())
      fmt::print("       {}\n", snippet_for_terminal(hit.snippets.front()));
  }
  return {};
}

}  // namespace kestro
