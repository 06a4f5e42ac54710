// Syntax highlighting of code blocks. The syntax definitions are loaded once
// per process, on the first block that names a language; blocks without one
// never load them.
#pragma once

#include <string>
#include <string_view>

#include "highlight/highlight_css.hpp"
#include "highlight/highlight_themes.hpp"

namespace kestro {

// The name of the syntax used when no other matches.
inline constexpr std::string_view kPlainTextSyntax = "Plain Text";

// The syntax for a code block's language (already trimmed): first one with
// that file extension, then one with that name, both ignoring ASCII case and
// the later definition winning; else "Plain Text".
std::string highlight_syntax_name(std::string_view language);

// The content of a code element: `code` highlighted as spans with "hl-"
// classes inside one outer span for the syntax's scope ("source.<name>", or
// "text.plain"), characters escaped, line breaks outside the inner spans.
// Empty code gives an empty text.
std::string highlight_code(std::string_view language, std::string_view code);

// Whether the syntax definitions have been loaded in this process.
bool highlight_definitions_loaded();

}  // namespace kestro
