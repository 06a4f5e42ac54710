// The two colour themes of highlighted code, as this program's own data: a
// default text and background colour, and per scope selector a colour, a
// background and a font style. The style sheets are built from these tables,
// and the spans of highlighted code use the same scope names and class scheme.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestro {

// Every class of highlighted code and of its style sheets carries this prefix.
inline constexpr std::string_view kHighlightClassPrefix = "hl-";

// 0xRRGGBB.
using Rgb = std::uint32_t;

enum FontStyle : unsigned {
  kFontPlain = 0,
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
};

struct ThemeEntry {
  // A scope selector: dotted scope names, a space between the scopes of a
  // nested chain, a comma between alternatives ("string.regexp, constant").
  std::string_view selector;
  std::optional<Rgb> foreground;
  std::optional<Rgb> background;
  unsigned font_style = kFontPlain;
};

struct HighlightTheme {
  std::string_view name;
  Rgb foreground;
  Rgb background;
  std::span<const ThemeEntry> entries;
};

// "InspiredGitHub" (light) and "base16-ocean.dark" (dark); nothing for
// other names.
const HighlightTheme* find_highlight_theme(std::string_view name);

// The class attribute of a span for a scope: one prefixed class per
// dot-separated part ("keyword.control" -> "hl-keyword hl-control").
std::string scope_classes(std::string_view scope);

}  // namespace kestro
