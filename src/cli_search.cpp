// The search command: every workspace, the first excerpt highlighted for a
// terminal.
#include <fmt/format.h>

#include "cli_commands.hpp"
#include "search.hpp"
#include "text.hpp"
#include "vault.hpp"

namespace kestro {

namespace {

// The excerpt's marks as bold blue, and the three escaped characters back.
std::string snippet_for_terminal(std::string_view snippet) {
  std::string text = replace_all(snippet, "<mark>", "\x1b[1;34m");
  text = replace_all(text, "</mark>", "\x1b[0m");
  text = replace_all(text, "&lt;", "<");
  text = replace_all(text, "&gt;", ">");
  return replace_all(text, "&amp;", "&");
}

}  // namespace

Status cli_search(const CliCommand& cmd) {
  const std::string* query = cmd.positional(0);
  if (query == nullptr) return usage_error();
  const SearchIndex index = search_index_build(load_all_notes(cmd.vault.root));
  const std::vector<SearchHit> hits = search_index_query(index, *query);
  if (has_flag(cmd.args, "--json")) {
    auto json = search_hits_to_pretty_json(hits);
    if (!json) return make_error(json.error());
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
