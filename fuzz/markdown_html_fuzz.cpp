// markdown_to_html never crashes, and what it writes, read the way a
// browser's tokenizer reads tags, holds no event-handler attribute, no
// script-capable address and no script element. Text that merely mentions
// "onclick=" is escaped and so never forms an attribute. Each output is also
// parsed by a real HTML5 parser and its tree judged by the tests' oracle.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "html_oracle.hpp"
#include "markdown/html_attributes.hpp"
#include "markdown/markdown_render.hpp"

using namespace kestro;

namespace {

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool is_url_attribute(const std::string& name) {
  return name == "href" || name == "src" || name == "xlink:href" || name == "action" ||
         name == "formaction" || name == "poster" || name == "background" || name == "data";
}

// The scheme test a browser applies: control characters and white space
// dropped, letter case ignored; only image data URLs are harmless.
bool is_script_capable(std::string_view value) {
  std::string squeezed;
  for (char c : decode_attribute_value(value)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) continue;
    squeezed.push_back(c);
  }
  const std::string url = lower(squeezed);
  if (url.starts_with("javascript:") || url.starts_with("vbscript:")) return true;
  if (!url.starts_with("data:")) return false;
  for (std::string_view image :
       {"data:image/png", "data:image/gif", "data:image/jpeg", "data:image/webp"})
    if (url.starts_with(image)) return false;
  return true;
}

void check_attribute(const std::string& tag, const std::string& name, std::string_view value) {
  fuzz::check(!name.starts_with("on"), "no event-handler attribute");
  if (is_url_attribute(name)) fuzz::check(!is_script_capable(value), "no script-capable address");
  (void)tag;
}

// Reads the attributes of the tag whose name ends at `pos`; answers the
// position after its '>' (or the end of the text).
std::size_t read_attributes(std::string_view html, std::size_t pos, const std::string& tag) {
  for (;;) {
    while (pos < html.size() && (is_ascii_space(html[pos]) || html[pos] == '/')) ++pos;
    if (pos >= html.size()) return pos;
    if (html[pos] == '>') return pos + 1;
    const std::size_t name_start = pos;
    ++pos;  // a first '=' belongs to the name
    while (pos < html.size() && !is_ascii_space(html[pos]) && html[pos] != '/' &&
           html[pos] != '>' && html[pos] != '=')
      ++pos;
    const std::string name = lower(html.substr(name_start, pos - name_start));
    while (pos < html.size() && is_ascii_space(html[pos])) ++pos;
    std::string_view value;
    if (pos < html.size() && html[pos] == '=') {
      ++pos;
      while (pos < html.size() && is_ascii_space(html[pos])) ++pos;
      if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
        const char quote = html[pos++];
        const std::size_t close = html.find(quote, pos);
        const std::size_t end = close == std::string_view::npos ? html.size() : close;
        value = html.substr(pos, end - pos);
        pos = close == std::string_view::npos ? html.size() : close + 1;
      } else {
        const std::size_t start = pos;
        while (pos < html.size() && !is_ascii_space(html[pos]) && html[pos] != '>') ++pos;
        value = html.substr(start, pos - start);
      }
    }
    check_attribute(tag, name, value);
  }
}

void check_html(std::string_view html) {
  std::size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string_view::npos) {
    if (html.substr(pos, 4) == "<!--") {
      const std::size_t end = html.find("-->", pos + 4);
      if (end == std::string_view::npos) return;
      pos = end + 3;
      continue;
    }
    std::size_t name_start = pos + 1;
    if (name_start < html.size() && html[name_start] == '/') ++name_start;
    if (name_start >= html.size() || !is_ascii_letter(html[name_start])) {
      ++pos;
      continue;
    }
    std::size_t name_end = name_start;
    while (name_end < html.size() && !is_ascii_space(html[name_end]) && html[name_end] != '/' &&
           html[name_end] != '>')
      ++name_end;
    const std::string tag = lower(html.substr(name_start, name_end - name_start));
    fuzz::check(tag != "script", "no script element");
    pos = read_attributes(html, name_end, tag);
  }
}

// The first finding is printed before the run stops, so a saved crash
// explains itself.
void check_tree(std::string_view html) {
  const std::vector<std::string> findings = test::unsafe_markup(html);
  if (findings.empty()) return;
  std::fprintf(stderr, "%s\n", findings.front().c_str());
  fuzz::fail("the HTML5 parser finds unsafe markup");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = fuzz::as_text(data, size);
  const std::string html = markdown_to_html(body);
  check_html(html);
  check_tree(html);
  const std::string wikilinks = render_wikilinks(body);
  check_html(wikilinks);
  check_tree(wikilinks);
  return 0;
}
