// Link addresses that could run script when clicked or loaded.
#pragma once

#include <string_view>

namespace kestro {

// True for an address whose scheme, once ASCII white space and control
// characters are removed and letter case is ignored, is "javascript:",
// "vbscript:" or "data:" (data URLs of PNG, GIF, JPEG and WebP images
// excepted). `decoded` must be the address as the browser will see it:
// character references already decoded.
bool is_script_capable_url(std::string_view decoded);

// The address put in place of a script-capable one.
inline constexpr std::string_view kNeutralUrl = "#";

}  // namespace kestro
