// The search command (waiting for the search index).
#include "cli_commands.hpp"

namespace kestro {

Status cli_search(const CliCommand& cmd) {
  if (cmd.positional(0) == nullptr) return usage_error();
  return make_error("search is not built yet");
}

}  // namespace kestro
