// HTML escaping of text, shared by the renderer, the highlighter and the
// search excerpts.
#pragma once

#include <string>
#include <string_view>

namespace kestro {

// "&", "<" and ">" as character references; all else unchanged.
std::string html_escape(std::string_view text);
void append_html_escaped(std::string& out, std::string_view text);

}  // namespace kestro
