// Runs one of the web mode's graph commands over a vault and writes its
// answer to standard output as the web mode sends it (a text of known size
// as it is written, any other whole), so that a benchmark can time it and
// take its peak memory as a process of its own:
//   graph_driver VAULT get_note_graph|note_link_graph
#include <cstdio>
#include <span>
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
  const auto answer = kestro::web_invoke_reply(fmt::format(R"({{"cmd":"{}"}})", argv[2]), state);
  if (!answer) {
    fmt::print(stderr, "{}\n", answer.error());
    return 1;
  }
  const auto form = kestro::CommandReply::Form::sorted;
  if (answer->known_size(form)) {
    answer->write(form, [](std::span<const std::string> pieces) {
      for (const auto& piece : pieces) std::fwrite(piece.data(), 1, piece.size(), stdout);
    });
  } else {
    const std::string text = answer->text(form);
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  return 0;
}
