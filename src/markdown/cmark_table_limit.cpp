#include "markdown/cmark_table_limit.hpp"

#include <optional>

namespace kestro {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && (is_space(text.front()) || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (is_space(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The line without the markers of the block quotes and list items around
// it (the extension sees rows inside those containers too).
std::string_view without_container_marks(std::string_view line) {
  for (;;) {
    line = trim_spaces(line);
    if (!line.empty() && line.front() == '>') {
      line.remove_prefix(1);
      continue;
    }
    if (line.size() >= 2 && (line[0] == '-' || line[0] == '*' || line[0] == '+') &&
        is_space(line[1])) {
      line.remove_prefix(2);
      continue;
    }
    std::size_t digits = 0;
    while (digits < line.size() && digits < 9 && line[digits] >= '0' && line[digits] <= '9')
      ++digits;
    if (digits > 0 && digits + 1 < line.size() && (line[digits] == '.' || line[digits] == ')') &&
        is_space(line[digits + 1])) {
      line.remove_prefix(digits + 2);
      continue;
    }
    return line;
  }
}

// The column count of a delimiter row ("| --- | :-: |"), or nothing.
std::optional<std::size_t> delimiter_columns(std::string_view line) {
  line = without_container_marks(line);
  if (line.find('-') == std::string_view::npos) return std::nullopt;
  if (line.find('|') == std::string_view::npos) return std::nullopt;
  if (line.front() == '|') line.remove_prefix(1);
  if (!line.empty() && line.back() == '|') line.remove_suffix(1);
  std::size_t columns = 0;
  for (;;) {
    const std::size_t bar = line.find('|');
    const std::string_view cell = trim_spaces(line.substr(0, bar));
    std::string_view dashes = cell;
    if (!dashes.empty() && dashes.front() == ':') dashes.remove_prefix(1);
    if (!dashes.empty() && dashes.back() == ':') dashes.remove_suffix(1);
    if (dashes.empty() || dashes.find_first_not_of('-') != std::string_view::npos)
      return std::nullopt;
    ++columns;
    if (bar == std::string_view::npos) return columns;
    line.remove_prefix(bar + 1);
  }
}

// The cells of a row as the extension splits it: unescaped bars, without a
// leading and a trailing one.
std::size_t row_cells(std::string_view line) {
  line = without_container_marks(line);
  std::size_t bars = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
      continue;
    }
    if (line[i] == '|') ++bars;
  }
  std::size_t cells = bars + 1;
  if (!line.empty() && line.front() == '|' && cells > 1) --cells;
  if (line.size() > 1 && line.back() == '|' && cells > 1) --cells;
  return cells;
}

std::string_view next_line(std::string_view text, std::size_t& pos) {
  const std::size_t newline = text.find('\n', pos);
  const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
  const std::string_view line = text.substr(pos, end - pos);
  pos = newline == std::string_view::npos ? text.size() : newline + 1;
  return line;
}

}  // namespace

std::size_t estimate_padded_table_cells(std::string_view text) {
  std::size_t padded = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto columns = delimiter_columns(next_line(text, pos));
    if (!columns) continue;
    // The rows that may follow, up to a blank line; the scan goes on after
    // them, so every line is looked at a bounded number of times.
    while (pos < text.size()) {
      const std::size_t row_start = pos;
      const std::string_view row = next_line(text, pos);
      if (trim_spaces(without_container_marks(row)).empty()) break;
      if (delimiter_columns(row)) {
        pos = row_start;  // a new table may start here
        break;
      }
      const std::size_t cells = row_cells(row);
      if (cells < *columns) padded += *columns - cells;
    }
  }
  return padded;
}

}  // namespace kestro
