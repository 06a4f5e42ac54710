// Estimating and capping the container depth the markdown parser sees.
#include "markdown/cmark_depth_limit.hpp"

#include <algorithm>
#include <cstdint>

namespace kestro {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

bool ends_marker(std::string_view line, std::size_t at) {
  return at >= line.size() || is_space(line[at]) || line[at] == '\r';
}

// The length of a list marker ("-", "*", "+", "1." or "1)") at `at`, or 0.
std::size_t list_marker_length(std::string_view line, std::size_t at) {
  const char c = line[at];
  if ((c == '-' || c == '*' || c == '+') && ends_marker(line, at + 1)) return 1;
  std::size_t digits = 0;
  while (at + digits < line.size() && digits < 9 && line[at + digits] >= '0' &&
         line[at + digits] <= '9')
    ++digits;
  if (digits == 0 || at + digits >= line.size()) return 0;
  const char after = line[at + digits];
  if ((after == '.' || after == ')') && ends_marker(line, at + digits + 1)) return digits + 1;
  return 0;
}

// The container prefix of one line: its depth estimate and where its
// content starts. With `capped` (the same line in a copy of the text),
// markers that would go past the guarded depth are blanked there.
struct Prefix {
  std::size_t depth = 0;
  std::size_t content = 0;
};

Prefix scan_prefix(std::string_view line, char* capped) {
  std::size_t markers = 0;
  std::size_t columns = 0;
  std::size_t at = 0;
  const auto depth = [&] { return markers + columns / 2; };
  while (at < line.size()) {
    const char c = line[at];
    if (c == ' ') {
      ++columns;
      ++at;
      continue;
    }
    if (c == '\t') {
      columns += 4;
      ++at;
      continue;
    }
    std::size_t length = 0;
    std::size_t weight = 0;
    if (c == '>') {
      length = 1;
      weight = 1;
    } else if (const std::size_t marker = list_marker_length(line, at); marker > 0) {
      length = marker;
      weight = 2;  // the list and its item
    } else {
      break;
    }
    markers += weight;
    if (capped != nullptr && depth() > kGuardedContainerDepth)
      std::fill_n(capped + at, length, ' ');
    at += length;
  }
  return {depth(), at};
}

// Inline nodes a line's content can make: each character that opens or
// closes an inline construct or stops a run of text, and the line's own text
// and line break.
std::size_t inline_nodes(std::string_view content) {
  std::size_t nodes = 2;
  for (const char c : content) {
    switch (c) {
      case '[':
      case ']':
      case '<':
      case '!':
      case '*':
      case '_':
      case '`':
      case '\\':
      case '&':
      case '~':
        ++nodes;
        break;
      default:
        break;
    }
  }
  return nodes;
}

bool is_blank(std::string_view content) {
  for (const char c : content)
    if (!is_space(c) && c != '\r') return false;
  return true;
}

// Walks the lines of `text` and answers its estimate; with `capped` (a copy
// of the text), blanks the markers past the guarded depth there.
std::size_t walk_lines(std::string_view text, char* capped) {
  std::size_t steps = 0;
  std::size_t paragraph_depth = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t newline = text.find('\n', pos);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    const std::string_view line = text.substr(pos, end - pos);
    const Prefix prefix = scan_prefix(line, capped != nullptr ? capped + pos : nullptr);
    const std::string_view content = line.substr(prefix.content);
    if (is_blank(content)) {
      paragraph_depth = 0;
    } else {
      // A line right after a paragraph line may continue it lazily, at the
      // paragraph's depth whatever its own prefix.
      paragraph_depth = std::max(paragraph_depth, prefix.depth);
      // Lines outside containers add nothing: their nodes are not counted.
      if (paragraph_depth > 0) {
        const std::size_t nodes = inline_nodes(content);
        // Saturating: the estimate is only compared with a budget.
        const std::size_t product = paragraph_depth * nodes;
        steps = steps > SIZE_MAX - product ? SIZE_MAX : steps + product;
      }
    }
    pos = end + 1;
  }
  return steps;
}

}  // namespace

std::size_t estimate_container_steps(std::string_view text) {
  return walk_lines(text, nullptr);
}

std::size_t container_step_budget(std::size_t size) {
  return 20'000 + 8 * size;
}

std::optional<std::string> cap_container_depth(std::string_view text) {
  if (estimate_container_steps(text) <= container_step_budget(text.size())) return std::nullopt;
  std::string capped(text);
  walk_lines(text, capped.data());
  return capped;
}

}  // namespace kestro
