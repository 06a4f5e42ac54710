#include "wikilinks.hpp"

#include <algorithm>
#include <cstring>
#include <deque>

#include "cmark.hpp"
#include "text.hpp"

namespace kestro {

namespace {

struct ByteRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Byte offsets of the first byte of every line; a line ends with "\n",
// "\r\n" or a lone "\r", as the markdown parser reads them.
class LineTable {
 public:
  explicit LineTable(std::string_view text) : size_(text.size()) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (text[i] == '\n' || text[i] == '\r') starts_.push_back(i + 1);
    }
  }

  // Offset of the first byte of 1-based line `line`, clamped to the text.
  std::size_t line_begin(int line) const {
    if (line < 1) return 0;
    const auto index = static_cast<std::size_t>(line - 1);
    return index < starts_.size() ? starts_[index] : size_;
  }
  // Offset just past 1-based line `line`, its line ending included.
  std::size_t line_end(int line) const { return line_begin(line + 1); }

 private:
  std::vector<std::size_t> starts_;
  std::size_t size_;
};

bool is_ascii_punct(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

std::size_t backtick_run(std::string_view text, std::size_t pos, std::size_t end) {
  std::size_t n = 0;
  while (pos + n < end && text[pos + n] == '`') ++n;
  return n;
}

// The content of a code span as the parser hands it on: line endings become
// spaces, the container prefix of a continuation line (indentation and
// block-quote markers) is gone, NUL reads as U+FFFD, and one space is taken
// from each end when both ends hold one and not only spaces.
std::string normalized_code_content(std::string_view raw, bool in_table_cell) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      out.push_back(' ');
      while (i + 1 < raw.size() && (raw[i + 1] == ' ' || raw[i + 1] == '\t' || raw[i + 1] == '>'))
        ++i;
    } else if (c == '\0') {
      out += "\xEF\xBF\xBD";
    } else if (in_table_cell && c == '\\' && i + 1 < raw.size() && raw[i + 1] == '|') {
      out.push_back('|');
      ++i;
    } else {
      out.push_back(c);
    }
  }
  if (out.size() >= 2 && out.front() == ' ' && out.back() == ' ' &&
      out.find_first_not_of(' ') != std::string::npos) {
    out = out.substr(1, out.size() - 2);
  }
  return out;
}

// Finds the code spans of one inline segment of the source by CommonMark's
// backtick rules and keeps those that match, in order, the code nodes the
// parser found there. A candidate the parser did not take as code (inside
// raw HTML, an autolink or a link destination) is passed over.
void find_code_spans(std::string_view text, ByteRange segment, bool in_table_cell,
                     std::deque<std::string>& literals, std::vector<ByteRange>& out) {
  std::size_t pos = segment.begin;
  while (pos < segment.end && !literals.empty()) {
    const char c = text[pos];
    if (c == '\\' && pos + 1 < segment.end && is_ascii_punct(text[pos + 1])) {
      pos += 2;
      continue;
    }
    if (c != '`') {
      ++pos;
      continue;
    }
    const std::size_t run = backtick_run(text, pos, segment.end);
    std::size_t closer = std::string_view::npos;
    for (std::size_t q = pos + run; q < segment.end;) {
      if (text[q] != '`') {
        ++q;
        continue;
      }
      const std::size_t other = backtick_run(text, q, segment.end);
      if (other == run) {
        closer = q;
        break;
      }
      q += other;
    }
    if (closer == std::string_view::npos) {
      pos += run;
      continue;
    }
    const std::string content =
        normalized_code_content(text.substr(pos + run, closer - pos - run), in_table_cell);
    if (content == literals.front()) {
      out.push_back({pos, closer + run});
      literals.pop_front();
      pos = closer + run;
    } else {
      pos += run;
    }
  }
}

std::deque<std::string> code_literals_below(cmark_node* node) {
  std::deque<std::string> literals;
  cmark_iter* iter = cmark_iter_new(node);
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* cur = cmark_iter_get_node(iter);
    if (ev == CMARK_EVENT_ENTER && cmark_node_get_type(cur) == CMARK_NODE_CODE) {
      const char* literal = cmark_node_get_literal(cur);
      literals.emplace_back(literal != nullptr ? literal : "");
    }
  }
  cmark_iter_free(iter);
  return literals;
}

bool type_is(cmark_node* node, const char* name) {
  const char* type = cmark_node_get_type_string(node);
  return type != nullptr && std::strcmp(type, name) == 0;
}

// The cells of a table row line: split at pipes that are not escaped, the
// outer pipes and the white space around each cell left out.
std::vector<ByteRange> table_cells(std::string_view text, ByteRange line) {
  std::vector<ByteRange> cells;
  std::size_t end = line.end;
  while (end > line.begin && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
  std::size_t cell_begin = line.begin;
  for (std::size_t i = line.begin; i < end; ++i) {
    if (text[i] == '\\' && i + 1 < end) {
      ++i;
    } else if (text[i] == '|') {
      cells.push_back({cell_begin, i});
      cell_begin = i + 1;
    }
  }
  cells.push_back({cell_begin, end});
  return cells;
}

void add_table_row_spans(std::string_view text, const LineTable& lines, cmark_node* row,
                         std::vector<ByteRange>& out) {
  const int line = cmark_node_get_start_line(row);
  const auto cells = table_cells(text, {lines.line_begin(line), lines.line_end(line)});
  // The parser's cells in order; each one's code nodes stay in its cell.
  std::vector<cmark_node*> nodes;
  for (cmark_node* cell = cmark_node_first_child(row); cell != nullptr;
       cell = cmark_node_next(cell))
    nodes.push_back(cell);
  // A row may or may not begin with a pipe: an empty first piece is no cell.
  std::size_t first = 0;
  if (!cells.empty()) {
    std::string_view piece = text.substr(cells[0].begin, cells[0].end - cells[0].begin);
    if (trim_unicode_space(piece).empty() && cells.size() > 1) first = 1;
  }
  for (std::size_t i = 0; i < nodes.size() && first + i < cells.size(); ++i) {
    auto literals = code_literals_below(nodes[i]);
    if (!literals.empty()) find_code_spans(text, cells[first + i], true, literals, out);
  }
}

std::vector<ByteRange> code_ranges(std::string_view text) {
  std::vector<ByteRange> ranges;
  CmarkDocument doc(text, CMARK_OPT_DEFAULT);
  const LineTable lines(text);
  cmark_iter* iter = cmark_iter_new(doc.root());
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    if (ev != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(iter);
    const cmark_node_type type = cmark_node_get_type(node);
    const int first_line = cmark_node_get_start_line(node);
    const int last_line = std::max(first_line, cmark_node_get_end_line(node));
    if (type == CMARK_NODE_CODE_BLOCK) {
      // Whole lines: the bytes before the block on its first line can only
      // be container markers.
      ranges.push_back({lines.line_begin(first_line), lines.line_end(last_line)});
    } else if (type == CMARK_NODE_PARAGRAPH || type == CMARK_NODE_HEADING) {
      auto literals = code_literals_below(node);
      if (!literals.empty())
        find_code_spans(text, {lines.line_begin(first_line), lines.line_end(last_line)}, false,
                        literals, ranges);
    } else if (type_is(node, "table_row")) {
      add_table_row_spans(text, lines, node, ranges);
    }
  }
  cmark_iter_free(iter);
  return ranges;
}

bool inside_code(const std::vector<ByteRange>& ranges, std::size_t open, std::size_t end) {
  return std::any_of(ranges.begin(), ranges.end(), [&](const ByteRange& r) {
    return r.begin <= open && r.end >= end;
  });
}

// The scan over the raw text; a link whose "[[" and target lie inside one
// of `code` is left out.
std::vector<WikiLink> scan_links(std::string_view body, const std::vector<ByteRange>& code) {
  std::vector<WikiLink> links;
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = body.find("[[", pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = body.find("]]", open + 1);
    if (close == std::string_view::npos) break;
    pos = close + 2;
    const std::string_view inner = body.substr(open + 2, close - open - 2);
    if (inner.empty() || inner.find('[') != std::string_view::npos) continue;
    const std::string_view part = inner.substr(0, inner.find('|'));
    const std::string_view target = trim_unicode_space(part);
    if (target.empty()) continue;
    const std::size_t start = static_cast<std::size_t>(target.data() - body.data());
    const std::size_t end = start + target.size();
    if (inside_code(code, open, end)) continue;
    links.push_back({std::string(target), start, end});
  }
  return links;
}

}  // namespace

std::vector<WikiLink> extract_wikilinks(std::string_view body) {
  if (body.find("[[") == std::string_view::npos) return {};
  return scan_links(body, code_ranges(body));
}

std::vector<WikiLink> scan_wikilinks_ignoring_code(std::string_view body) {
  return scan_links(body, {});
}

}  // namespace kestro
