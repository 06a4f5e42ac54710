// HTML escaping of text.
#include "base/html_escape.hpp"

namespace kestro {

void append_html_escaped(std::string& out, std::string_view text) {
  // Start of the run not yet copied. For "a<b" the loop appends "a" and "&lt;", and the final
  // append adds "b".
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '&' && c != '<' && c != '>') continue;
    out.append(text, start, i - start);
    out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
    start = i + 1;
  }
  out.append(text, start);
}

std::string html_escape(std::string_view text) {
  std::string out;
  // An eighth extra is a guess; text with many references still grows the string.
  out.reserve(text.size() + text.size() / 8);
  append_html_escaped(out, text);
  return out;
}

}  // namespace kestro
