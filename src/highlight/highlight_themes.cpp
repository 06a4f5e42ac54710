/*
 * Holds the colour tables of the themes, finds a theme by name and turns a dotted scope into the
 * class names of a span. The tables are constants with static storage, so a pointer handed out
 * stays valid for the whole run. Entry order is part of the data, since the style sheets write
 * their rules in that order. Spans and sheets meet only through the class names, so both must
 * split scopes at dots and add the same prefix.
 */
#include "highlight/highlight_themes.hpp"

#include <array>

namespace kestro {

namespace {

// A light theme in the colours of GitHub's code view.
constexpr std::array kInspiredGitHub = {
    ThemeEntry{"source, text", 0x323232, std::nullopt, kFontPlain},
    ThemeEntry{"comment", 0x969896, std::nullopt, kFontItalic},
    ThemeEntry{"comment.keyword, comment.alert", 0x969896, std::nullopt, kFontBold | kFontItalic},
    ThemeEntry{"string", 0x183691, std::nullopt, kFontPlain},
    ThemeEntry{"string.regexp, constant.character.escape", 0x183691, std::nullopt, kFontBold},
    ThemeEntry{"constant", 0x0086b3, std::nullopt, kFontPlain},
    ThemeEntry{"support", 0x0086b3, std::nullopt, kFontPlain},
    ThemeEntry{"keyword, storage", 0xa71d5d, std::nullopt, kFontPlain},
    ThemeEntry{"storage.type", 0xa71d5d, std::nullopt, kFontBold},
    ThemeEntry{"storage.type.annotation, meta.preprocessor", 0xa71d5d, std::nullopt, kFontPlain},
    ThemeEntry{"entity.name.function", 0x795da3, std::nullopt, kFontBold},
    ThemeEntry{"entity.other.attribute-name", 0x795da3, std::nullopt, kFontPlain},
    ThemeEntry{"entity.other.inherited-class", 0x795da3, std::nullopt,
               kFontItalic | kFontUnderline},
    ThemeEntry{"entity.name.tag", 0x63a35c, std::nullopt, kFontPlain},
    ThemeEntry{"variable", 0xed6a43, std::nullopt, kFontPlain},
    ThemeEntry{"markup.heading", 0x1d3e81, std::nullopt, kFontBold},
    ThemeEntry{"markup.bold", std::nullopt, std::nullopt, kFontBold},
    ThemeEntry{"markup.italic", std::nullopt, std::nullopt, kFontItalic},
    ThemeEntry{"markup.underline", std::nullopt, std::nullopt, kFontUnderline},
    ThemeEntry{"invalid", 0xf8f8f8, 0xf93232, kFontPlain},
    ThemeEntry{"invalid.deprecated", 0xf8f8f8, 0xc96a6a, kFontPlain},
};

// The base16 "ocean" palette on its dark background.
constexpr std::array kBase16OceanDark = {
    ThemeEntry{"source, text", 0xc0c5ce, std::nullopt, kFontPlain},
    ThemeEntry{"comment", 0x65737e, std::nullopt, kFontPlain},
    ThemeEntry{"comment.keyword, comment.alert", 0x65737e, std::nullopt, kFontBold},
    ThemeEntry{"variable, entity.name.tag", 0xbf616a, std::nullopt, kFontPlain},
    ThemeEntry{"keyword.operator", 0xc0c5ce, std::nullopt, kFontPlain},
    ThemeEntry{"constant, entity.other.attribute-name", 0xd08770, std::nullopt, kFontPlain},
    ThemeEntry{"storage.type, support.type, entity.name.class", 0xebcb8b, std::nullopt, kFontPlain},
    ThemeEntry{"string", 0xa3be8c, std::nullopt, kFontPlain},
    ThemeEntry{"constant.character.escape, string.regexp, support", 0x96b5b4, std::nullopt,
               kFontPlain},
    ThemeEntry{"entity.name.function, support.function", 0x8fa1b3, std::nullopt, kFontPlain},
    ThemeEntry{"keyword, storage, meta.preprocessor", 0xb48ead, std::nullopt, kFontPlain},
    ThemeEntry{"storage.type.annotation", 0xb48ead, std::nullopt, kFontItalic},
    ThemeEntry{"entity.other.inherited-class", 0xebcb8b, std::nullopt, kFontUnderline},
    ThemeEntry{"markup.heading", 0x8fa1b3, std::nullopt, kFontBold},
    ThemeEntry{"markup.bold", 0xd08770, std::nullopt, kFontBold},
    ThemeEntry{"markup.italic", 0xb48ead, std::nullopt, kFontItalic},
    ThemeEntry{"markup.underline", std::nullopt, std::nullopt, kFontUnderline},
    ThemeEntry{"invalid", 0x2b303b, 0xbf616a, kFontPlain},
    ThemeEntry{"invalid.deprecated", 0xab7967, std::nullopt, kFontPlain},
};

// Each theme holds a span onto its entry array, not a copy. The two colours are text, then
// background; they share a type, so swapping them would still compile.
constexpr std::array kThemes = {
    HighlightTheme{"InspiredGitHub", 0x323232, 0xffffff, kInspiredGitHub},
    HighlightTheme{"base16-ocean.dark", 0xc0c5ce, 0x2b303b, kBase16OceanDark},
};

}  // namespace

const HighlightTheme* find_highlight_theme(std::string_view name) {
  // Bound by reference, so the address returned is that of the table's element; a copy would be
  // gone after the return. The match is exact and case-sensitive.
  for (const HighlightTheme& theme : kThemes)
    if (theme.name == name) return &theme;
  return nullptr;
}

// A span gets a class for each level of its scope, so "keyword.control" is also matched by a
// theme's rule for plain "keyword".
std::string scope_classes(std::string_view scope) {
  std::string out;
  std::size_t start = 0;
  // For "a.b" (size 3), start goes 0, 2, 4 and the loop ends. An empty scope or a trailing dot
  // gives one last pass with start equal to the size, which adds nothing.
  while (start <= scope.size()) {
    std::size_t dot = scope.find('.', start);
    // The last part has no dot after it. Left at npos, the step to dot + 1 would wrap to 0 and the
    // loop would start over.
    if (dot == std::string_view::npos) dot = scope.size();
    if (dot > start) {
      // Looks at the output, not at the position, so a leading dot, as in ".keyword", leaves no
      // space in front.
      if (!out.empty()) out += ' ';
      out += kHighlightClassPrefix;
      out += scope.substr(start, dot - start);
    }
    start = dot + 1;
  }
  return out;
}

}  // namespace kestro
