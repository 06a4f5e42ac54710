#include "markdown/plain_text.hpp"

namespace kestro {
namespace {

// Only ASCII characters are markers, and no byte of a multi-byte UTF-8
// character is ASCII, so the text can be walked byte by byte: every
// non-ASCII byte is emitted unchanged and clears the heading run.
bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::string markdown_to_plain_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool heading = false;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    const char c = text[i];
    const char next = i + 1 < n ? text[i + 1] : '\0';
    const bool line_start = i == 0 || text[i - 1] == '\n';
    if (line_start) {
      heading = c == '#';
    } else if (heading) {
      switch (c) {
        case '#':
        case ' ':
          break;
        case '*':
        case '[':
        case ']':
        case '_':
        case '`':
          heading = false;
          break;
        case '(':
        case ')':
          out += ' ';
          heading = false;
          break;
        case '!':
          heading = false;
          if (next != '[') out += c;
          break;
        default:
          out += c;
          heading = false;
      }
      continue;
    }
    switch (c) {
      case '#':
        if (!line_start) out += c;
        break;
      case '[':
      case ']':
      case '_':
      case '`':
        break;
      case '*':
        if (line_start && !is_blank(next)) out += c;
        break;
      case '-':
      case '+':
      case '>':
        if (!(line_start && is_blank(next))) out += c;
        break;
      case '(':
      case ')':
        out += ' ';
        break;
      case '!':
        if (next != '[') out += c;
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace kestro
