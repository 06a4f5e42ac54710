// Rendering of a note body (markdown with tables, footnotes, strikethrough and
// task lists) to the HTML fragment the interface shows: wikilinks become
// anchors, "mermaid" and "chart" blocks become divs for the interface to draw,
// other code blocks are highlighted, web and outside-file links get a class
// and an icon, and raw HTML passes only through the allow-list and cleaning.
#pragma once

#include <string>
#include <string_view>

namespace kestro {

// The HTML fragment of a note body (front matter already removed). Never
// fails; an empty body gives an empty text.
std::string markdown_to_html(std::string_view body);

// `text` with every well-formed wikilink ("[[target]]" or "[[target|label]]")
// written as a `wikilink` anchor and every other character escaped.
std::string render_wikilinks(std::string_view text);

// Whether a raw HTML fragment may pass into the output (it is then cleaned):
// decided by the name of the tag it starts with.
bool is_allowed_inline_html(std::string_view fragment);

}  // namespace kestro
