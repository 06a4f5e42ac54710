// Runs one of the web mode's graph commands over a vault and writes its
// answer to standard output, so that a benchmark can time it and take its
// peak memory as a process of its own:
//   graph_driver VAULT get_note_graph|note_link_graph
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "serve/web_commands.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    fmt::print(stderr, "usage: graph_driver VAULT COMMAND\n");
    return 2;
  }
  // No index: the graph commands never use it.
  kestro::ServeState state(kestro::Vault{argv[1], "Default"}, kestro::SearchIndex{});
  const auto answer = kestro::web_invoke(fmt::format(R"({{"cmd":"{}"}})", argv[2]), state);
  if (!answer) {
    fmt::print(stderr, "{}\n", answer.error());
    return 1;
  }
  std::fwrite(answer->data(), 1, answer->size(), stdout);
  return 0;
}
