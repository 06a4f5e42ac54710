// The character-level markdown stripper behind search excerpts.
#pragma once

#include <string>
#include <string_view>

namespace kestro {

// Drops heading marks, list and quote markers at the start of a line,
// emphasis stars, brackets, underscores, backquotes and the '!' of images;
// parentheses become spaces. Everything else, line breaks included, stays.
std::string markdown_to_plain_text(std::string_view text);

}  // namespace kestro
