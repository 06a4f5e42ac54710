// The style sheets that colour highlighted code: one for a light and one for
// a dark appearance.
#pragma once

#include <string>
#include <string_view>

namespace kestro {

struct HighlightCss {
  std::string light;  // theme "InspiredGitHub"
  std::string dark;   // theme "base16-ocean.dark"
};

// Builds both sheets from the theme tables. Never fails.
HighlightCss highlight_css_build();

// The class-based sheet of one theme; empty for an unknown theme name.
std::string highlight_css_for_theme(std::string_view theme_name);

}  // namespace kestro
