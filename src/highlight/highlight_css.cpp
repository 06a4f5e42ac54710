/*
 * Turns a theme's table into CSS text: first a rule with the theme's default colours, then the
 * rules of its entries in table order, with each scope selector rewritten as class selectors. The
 * order matters, because between matching rules of equal specificity CSS lets the later one win.
 */
#include "highlight/highlight_css.hpp"

#include <fmt/format.h>

#include "base/text.hpp"
#include "highlight/highlight_themes.hpp"

namespace kestro {

namespace {

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "keyword.control" -> ".hl-keyword.hl-control".
std::string scope_selector(std::string_view scope) {
  std::string out;
  for (std::string_view part : split(scope, '.')) {
    // An empty part, as in "a..b", would otherwise add a selector for the bare prefix, ".hl-".
    if (part.empty()) continue;
    out += '.';
    out += kHighlightClassPrefix;
    out += part;
  }
  return out;
}

// "source.rust string, comment" -> ".hl-source.hl-rust .hl-string, .hl-comment".
std::string css_selector(std::string_view selector) {
  std::string out;
  for (std::string_view alternative : split(selector, ',')) {
    std::string chain;
    for (std::string_view scope : split(trim_spaces(alternative), ' ')) {
      if (scope.empty()) continue;
      if (!chain.empty()) chain += ' ';
      chain += scope_selector(scope);
    }
    // A blank alternative, as after a trailing comma, is dropped: an empty member in a selector
    // list makes CSS discard the whole rule.
    if (chain.empty()) continue;
    if (!out.empty()) out += ", ";
    out += chain;
  }
  return out;
}

void append_rule(std::string& out, const ThemeEntry& entry) {
  const std::string selector = css_selector(entry.selector);
  if (selector.empty()) return;
  out += fmt::format("{} {{\n", selector);
  // Tests presence, not value, so black (0) is still written. Padding to six digits keeps leading
  // zeros: 0x0086b3 gives "#0086b3".
  if (entry.foreground) out += fmt::format(" color: #{:06x};\n", *entry.foreground);
  if (entry.background) out += fmt::format(" background-color: #{:06x};\n", *entry.background);
  if ((entry.font_style & kFontUnderline) != 0) out += " text-decoration: underline;\n";
  if ((entry.font_style & kFontBold) != 0) out += " font-weight: bold;\n";
  if ((entry.font_style & kFontItalic) != 0) out += " font-style: italic;\n";
  out += "}\n";
}

}  // namespace

std::string highlight_css_for_theme(std::string_view theme_name) {
  const HighlightTheme* theme = find_highlight_theme(theme_name);
  if (theme == nullptr) return {};
  std::string out = fmt::format("/*\n * theme \"{}\"\n */\n", theme->name);
  out += fmt::format(".{}code {{\n color: #{:06x};\n background-color: #{:06x};\n}}\n",
                     kHighlightClassPrefix, theme->foreground, theme->background);
  for (const ThemeEntry& entry : theme->entries) append_rule(out, entry);
  return out;
}

// Both names must match the theme table exactly; a mismatch gives an empty sheet, not an error.
HighlightCss highlight_css_build() {
  return HighlightCss{highlight_css_for_theme("InspiredGitHub"),
                      highlight_css_for_theme("base16-ocean.dark")};
}

}  // namespace kestro
