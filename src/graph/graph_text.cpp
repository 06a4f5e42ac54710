// The two scanners the graph runs over note bodies: its wikilinks and the
// inline tags.
#include <algorithm>
#include <functional>

#include "base/text.hpp"
#include "base/unicode_case.hpp"
#include "graph/note_graph.hpp"

namespace kestro {
namespace {

// The slash counts as a tag character, so a nested tag such as "#area/topic" stays in one piece.
bool is_tag_char(char32_t cp) {
  return cp == '-' || cp == '_' || cp == '/' || is_unicode_alphanumeric(cp);
}

// The first code point of `text` (its byte length in `len`).
char32_t first_code_point(std::string_view text, std::size_t& len) {
  len = 0;
  return decode_utf8(text, len);
}

// The start of the last code point of `text`.
std::size_t last_code_point_start(std::string_view text) {
  // The text must not be empty, or size() - 1 wraps around. The loop then steps back over UTF-8
  // continuation bytes (10xxxxxx) to the byte that starts the character.
  std::size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return i;
}

// Only the two ends are trimmed, one whole code point at a time. "(a.b)," becomes "a.b", because
// the inner dot is never reached.
std::string_view trim_non_tag_chars(std::string_view word) {
  while (!word.empty()) {
    std::size_t len = 0;
    if (is_tag_char(first_code_point(word, len))) break;
    word.remove_prefix(len);
  }
  while (!word.empty()) {
    const std::size_t start = last_code_point_start(word);
    std::size_t pos = start;
    if (is_tag_char(decode_utf8(word, pos))) break;
    word = word.substr(0, start);
  }
  return word;
}

// An empty text counts as numeric here; add_word_tag tests for that case itself.
bool all_numeric(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size())
    if (!is_unicode_numeric(decode_utf8(text, pos))) return false;
  return true;
}

void add_word_tag(std::string_view word, std::vector<std::string>& tags) {
  if (word.size() <= 1 || word[0] != '#') return;
  // A word made only of '#' gives npos, which must not reach remove_prefix, so the whole word is
  // removed instead.
  word.remove_prefix(word.find_first_not_of('#') == std::string_view::npos
                         ? word.size()
                         : word.find_first_not_of('#'));
  const std::string_view rest = trim_non_tag_chars(word);
  // "#2024" is dropped as a plain number, while "#2024-plan" is kept.
  if (rest.empty() || all_numeric(rest)) return;
  std::string tag = "#" + std::string(rest);
  // The search is exact and linear, so tags keep the order of first appearance, and "#Foo" and
  // "#foo" are two tags.
  if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(std::move(tag));
}

// White space at `pos`, advancing past the character; ASCII without decoding.
bool space_char_at(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    ++pos;
    return byte == ' ' || (byte >= 0x09 && byte <= 0x0D);
  }
  return is_unicode_space(decode_utf8(text, pos));
}

void add_line_tags(std::string_view line, std::vector<std::string>& tags) {
  if (line.find('#') == std::string_view::npos) return;
  std::size_t pos = 0;
  std::size_t word_start = 0;
  while (pos < line.size()) {
    const std::size_t here = pos;
    if (space_char_at(line, pos)) {
      // `here` is where the space starts and `pos` is just past it, so the word excludes the
      // space. Runs of spaces give empty words, which add_word_tag rejects.
      add_word_tag(line.substr(word_start, here - word_start), tags);
      word_start = pos;
    }
  }
  // The last word has no space after it to trigger the call in the loop.
  add_word_tag(line.substr(word_start), tags);
}

}  // namespace

// The visitor gets views into `body`, in text order and with repeats. "[[ Plan | my plan ]]" is
// visited as "Plan".
void visit_graph_link_targets(std::string_view body,
                              const std::function<void(std::string_view)>& visit) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t open = body.find("[[", from);
    if (open == std::string_view::npos) return;
    const std::size_t inner = open + 2;
    const std::size_t close = body.find("]]", inner);
    if (close == std::string_view::npos) return;  // unclosed: dropped
    from = close + 2;
    const std::string_view text = trim_unicode_space(body.substr(inner, close - inner));
    if (text.empty()) continue;
    const std::size_t bar = text.find('|');
    visit(bar == std::string_view::npos ? text : trim_unicode_space(text.substr(0, bar)));
  }
}

std::vector<std::string> graph_link_targets(std::string_view body) {
  std::vector<std::string> targets;
  visit_graph_link_targets(body, [&](std::string_view target) { targets.emplace_back(target); });
  return targets;
}

std::vector<std::string> extract_inline_tags(std::string_view body) {
  std::vector<std::string> tags;
  bool in_fence = false;
  for (std::string_view line : split(body, '\n')) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim_unicode_space(line);
    // The line is already trimmed, so indented fences count too. A fence line is itself never
    // searched for tags, and an unclosed fence hides the rest of the body.
    if (starts_with(line, "```") || starts_with(line, "~~~")) {
      in_fence = !in_fence;
      continue;
    }
    if (!in_fence) add_line_tags(line, tags);
  }
  return tags;
}

}  // namespace kestro
