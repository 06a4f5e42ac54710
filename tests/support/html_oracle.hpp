// Judges rendered note HTML the way a browser will read it: the text is
// parsed by a real HTML5 parser as the preview's innerHTML is, and every
// element and attribute of the resulting tree is checked. Shared by the
// renderer's tests and its fuzz target.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestro::test {

// What a browser would build from `html` that no rendered note may hold, one
// line per finding (empty when the fragment is safe):
// - an element that neither raw HTML may keep nor the renderer writes itself,
//   and among them by name meta, base, link, style, form, iframe, object,
//   embed and script;
// - on an element only the renderer writes, an attribute it never writes;
// - any attribute whose name begins with "on";
// - an address attribute holding a "javascript:" or "vbscript:" URL, or a
//   "data:" URL other than a PNG, GIF, JPEG or WebP image, judged on the
//   decoded value with white space and control characters removed.
std::vector<std::string> unsafe_markup(std::string_view html);

}  // namespace kestro::test
