// The wikilink scanner: [[target]] spans of a note body, outside code as the renderer sees it.
#include "markdown/wikilinks.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>

#include "base/text.hpp"
#include "markdown/cmark.hpp"
#include "markdown/cmark_arena.hpp"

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

// What a code span's content and the parser's literal of it share: the
// parser turns line endings into spaces, drops a space at each end, strips
// container prefixes (indentation, block-quote markers) from continuation
// lines but not from lazy ones, reads NUL as U+FFFD, and in table cells
// (and a paragraph a table was cut from) reads "\|" as "|". Comparing
// without white space, '>' and the backslash before a pipe makes the two
// agree whatever the line structure.
std::string skeleton(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>') continue;
    if (c == '\\') {
      std::size_t run_end = i;
      while (run_end < text.size() && text[run_end] == '\\') ++run_end;
      if (run_end < text.size() && text[run_end] == '|') {
        i = run_end - 1;  // the backslashes before a pipe
        continue;
      }
    }
    if (c == '\0')
      out += "\xEF\xBF\xBD";
    else
      out.push_back(c);
  }
  return out;
}

// Finds the code spans of one inline segment of the source by CommonMark's
// backtick rules and keeps those that match, in order, the code nodes the
// parser found there. A candidate the parser did not take as code (inside
// raw HTML, an autolink or a link destination) is passed over. In a table
// row (`cells`), a span ends at the cell's edge: a pipe without a backslash
// before it.
void find_code_spans(std::string_view text, ByteRange segment, bool cells,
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
      if (cells && text[q] == '|' && text[q - 1] != '\\') break;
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
    const std::string content = skeleton(text.substr(pos + run, closer - pos - run));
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
      literals.push_back(skeleton(literal != nullptr ? literal : ""));
    }
  }
  cmark_iter_free(iter);
  return literals;
}

bool type_is(cmark_node* node, const char* name) {
  const char* type = cmark_node_get_type_string(node);
  return type != nullptr && std::strcmp(type, name) == 0;
}

// The line of a table's header row. When the header row was the last line
// of a paragraph, the parser gives the table and its header the
// paragraph's first line; the body rows keep theirs, and the delimiter row
// lies between header and body (or ends a table without body).
int header_line_of(cmark_node* table) {
  cmark_node* header = cmark_node_first_child(table);
  cmark_node* first_row = header != nullptr ? cmark_node_next(header) : nullptr;
  if (first_row != nullptr && cmark_node_get_start_line(first_row) > 2)
    return cmark_node_get_start_line(first_row) - 2;
  if (cmark_node_get_end_line(table) > 1) return cmark_node_get_end_line(table) - 1;
  return cmark_node_get_start_line(table);
}

// The source lines of a block. A paragraph whose last line became a table's
// header row comes without positions: it holds the lines from the table's
// given start to its header row.
ByteRange block_lines(const LineTable& lines, cmark_node* node) {
  const int first = cmark_node_get_start_line(node);
  if (first > 0)
    return {lines.line_begin(first),
            lines.line_end(std::max(first, cmark_node_get_end_line(node)))};
  cmark_node* next = cmark_node_next(node);
  if (next == nullptr || !type_is(next, "table")) return {0, 0};
  const std::size_t begin = lines.line_begin(cmark_node_get_start_line(next));
  return {begin, std::max(begin, lines.line_begin(header_line_of(next)))};
}

// A fence left open ends with its container, and the parser then gives it
// the line that ended the container as its last line, as if that line were
// its closing fence; the container's own last line is the right one.
ByteRange code_block_lines(const LineTable& lines, cmark_node* block) {
  ByteRange range = block_lines(lines, block);
  cmark_node* parent = cmark_node_parent(block);
  if (parent == nullptr || cmark_node_get_type(parent) == CMARK_NODE_DOCUMENT) return range;
  const int parent_end = cmark_node_get_end_line(parent);
  if (parent_end >= cmark_node_get_start_line(block))
    range.end = std::min(range.end, lines.line_end(parent_end));
  return range;
}

// Code spans are found only between backticks of the segment itself: one
// without any needs no look at its code nodes.
bool holds_backtick(std::string_view text, ByteRange segment) {
  return segment.begin < segment.end &&
         text.substr(segment.begin, segment.end - segment.begin).find('`') !=
             std::string_view::npos;
}

// A table row is one line; its code nodes, cell by cell, come in line order.
void add_table_row_spans(std::string_view text, const LineTable& lines, cmark_node* row,
                         std::vector<ByteRange>& out) {
  const int line = type_is(row, "table_header") ? header_line_of(cmark_node_parent(row))
                                                : cmark_node_get_start_line(row);
  const ByteRange segment{lines.line_begin(line), lines.line_end(line)};
  if (!holds_backtick(text, segment)) return;
  auto literals = code_literals_below(row);
  if (!literals.empty()) find_code_spans(text, segment, true, literals, out);
}

std::vector<ByteRange> code_ranges(std::string_view text) {
  std::vector<ByteRange> ranges;
  // The tree's many small blocks come from an arena and go with it.
  CmarkArena arena(CmarkArena::first_chunk_for(text.size()));
  CmarkDocument doc(text, CMARK_OPT_DEFAULT, arena.mem());
  const LineTable lines(text);
  cmark_iter* iter = cmark_iter_new(doc.root());
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    if (ev != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(iter);
    const cmark_node_type type = cmark_node_get_type(node);
    if (type == CMARK_NODE_CODE_BLOCK) {
      // Whole lines: the bytes before the block on its first line can only
      // be container markers.
      ranges.push_back(code_block_lines(lines, node));
    } else if (type == CMARK_NODE_PARAGRAPH || type == CMARK_NODE_HEADING) {
      const ByteRange segment = block_lines(lines, node);
      if (!holds_backtick(text, segment)) continue;
      auto literals = code_literals_below(node);
      if (!literals.empty()) find_code_spans(text, segment, false, literals, ranges);
    } else if (type_is(node, "table_row") || type_is(node, "table_header")) {
      add_table_row_spans(text, lines, node, ranges);
    }
  }
  cmark_iter_free(iter);
  doc.leave_to_arena();
  return ranges;
}

bool inside_code(const std::vector<ByteRange>& ranges, std::size_t open, std::size_t end) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const ByteRange& r) { return r.begin <= open && r.end >= end; });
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

namespace {

// Code comes only from backticks (spans and fences), tildes (fences) and
// indentation of four columns or more, which needs a tab or four spaces in
// a row: a text with none of them holds no code, and needs no parse.
// One pass over the bytes (find_first_of would look each byte up in the
// set with a call of its own): a backtick, a tilde, a tab, four spaces in
// a row, or, with `angle`, a '<'.
bool holds_code_marks(std::string_view text, bool angle) {
  std::size_t spaces = 0;
  for (const char c : text) {
    switch (c) {
      case ' ':
        if (++spaces == 4) return true;
        continue;
      case '`':
      case '~':
      case '\t':
        return true;
      case '<':
        if (angle) return true;
        break;
      default:
        break;
    }
    spaces = 0;
  }
  return false;
}

bool may_hold_code(std::string_view text) {
  return holds_code_marks(text, false);
}

std::size_t run_of(std::string_view line, std::size_t pos, char c) {
  std::size_t n = 0;
  while (pos + n < line.size() && line[pos + n] == c) ++n;
  return n;
}

// A line that closes a fence of `width` backticks: at most three spaces,
// at least `width` backticks, then only spaces and tabs.
bool closes_fence(std::string_view line, std::size_t width) {
  const std::size_t indent = run_of(line, 0, ' ');
  if (indent > 3) return false;
  const std::size_t run = run_of(line, indent, '`');
  if (run < width) return false;
  return line.find_first_not_of(" \t", indent + run) == std::string_view::npos;
}

// A line of a table's delimiter row, or what could pass for one.
bool may_be_table_delimiter(std::string_view line) {
  return line.find('|') != std::string_view::npos && line.find('-') != std::string_view::npos &&
         line.find_first_not_of("|-: ") == std::string_view::npos;
}

// Outside fences, a line that the parser might read as code, or as the
// start of a block (raw HTML, a table) that changes how the lines after it
// are read.
bool is_plain_line(std::string_view line) {
  return !holds_code_marks(line, true) && !may_be_table_delimiter(line);
}

// The code of the most common shape of note without the parse: code only
// in fences of backticks that open at the start of a line, every other line
// plain (above). Such a fence opens a block whatever stands before it (no
// container or paragraph holds a line that starts at its first column), and
// runs to its closing line or to the end of the text. Nothing for any other
// text, which is left to the parser.
std::optional<std::vector<ByteRange>> top_level_fences(std::string_view text) {
  if (text.find('\r') != std::string_view::npos || text.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::vector<ByteRange> fences;
  std::size_t fence_width = 0;  // 0: outside a fence
  std::size_t fence_begin = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t newline = text.find('\n', pos);
    const std::size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
    const std::string_view line =
        text.substr(pos, next - pos - (newline == std::string_view::npos ? 0 : 1));
    if (fence_width > 0) {
      if (closes_fence(line, fence_width)) {
        fences.push_back({fence_begin, next});
        fence_width = 0;
      }
    } else if (const std::size_t run = run_of(line, 0, '`'); run >= 3) {
      if (line.find('`', run) != std::string_view::npos) return std::nullopt;
      fence_width = run;
      fence_begin = pos;
    } else if (!is_plain_line(line)) {
      return std::nullopt;
    }
    pos = next;
  }
  if (fence_width > 0) fences.push_back({fence_begin, text.size()});
  return fences;
}

}  // namespace

std::vector<WikiLink> extract_wikilinks(std::string_view body) {
  if (body.find("[[") == std::string_view::npos) return {};
  if (!may_hold_code(body)) return scan_links(body, {});
  if (auto fences = top_level_fences(body)) return scan_links(body, *fences);
  return scan_links(body, code_ranges(body));
}

std::vector<WikiLink> extract_wikilinks_parsed(std::string_view body) {
  return scan_links(body, code_ranges(body));
}

std::vector<WikiLink> scan_wikilinks_ignoring_code(std::string_view body) {
  return scan_links(body, {});
}

}  // namespace kestro
