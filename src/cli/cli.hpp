// The command-line entry: what runs when the first argument is a command word.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestro {

// The 19 words that make the process a command-line run, compared byte for
// byte with the first argument.
bool is_command_word(std::string_view word);

// Runs one command line (the command word first) and answers the exit
// status: 0 success, 1 error, 2 usage error or typographic dash.
int cli_run(const std::vector<std::string>& args);

// For an argument that starts with an em or en dash followed by a word, the
// flag the user most likely meant ("--" and the rest); nothing otherwise.
std::optional<std::string> smart_dash_hint(std::string_view arg);

}  // namespace kestro
