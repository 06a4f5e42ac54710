#include "markdown/markdown_render.hpp"
#include "base/html_escape.hpp"

#include <vector>

#include "base/text.hpp"
#include "highlight/highlight.hpp"
#include "markdown/cmark.hpp"
#include "markdown/cmark_arena.hpp"
#include "markdown/html_attributes.hpp"
#include "markdown/url_safety.hpp"

namespace kestro {

namespace {

constexpr std::string_view kLinkIcon =
    "<svg class=\"kestro-link-icon\" viewBox=\"0 0 16 16\" width=\"12\" height=\"12\" "
    "fill=\"none\" stroke=\"currentColor\" stroke-width=\"1.4\" stroke-linecap=\"round\" "
    "stroke-linejoin=\"round\"><path d=\"M6.5 9.5 9.5 6.5\"/><path d=\"M6 4.2 7 3.2a2.5 2.5 0 "
    "0 1 3.5 3.5l-1 1\"/><path d=\"M10 11.8 9 12.8a2.5 2.5 0 0 1-3.5-3.5l1-1\"/></svg>";
constexpr std::string_view kFileIcon =
    "<svg class=\"kestro-link-icon\" viewBox=\"0 0 16 16\" width=\"12\" height=\"12\" "
    "fill=\"none\" stroke=\"currentColor\" stroke-width=\"1.4\" stroke-linejoin=\"round\">"
    "<path d=\"M4 1.5h5l3 3v9a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1v-11a1 1 0 0 1 1-1Z\"/>"
    "<path d=\"M9 1.5V4.5h3\"/></svg>";
constexpr std::string_view kFolderIcon =
    "<svg class=\"kestro-link-icon\" viewBox=\"0 0 16 16\" width=\"12\" height=\"12\" "
    "fill=\"none\" stroke=\"currentColor\" stroke-width=\"1.4\" stroke-linejoin=\"round\">"
    "<path d=\"M1.5 3.5A1 1 0 0 1 2.5 2.5h3l1.2 1.5h5.8a1 1 0 0 1 1 1v7a1 1 0 0 1-1 1h-10a1 1 "
    "0 0 1-1-1v-8Z\"/></svg>";

static_assert(kLinkIcon.size() == 311 && kFileIcon.size() == 255 && kFolderIcon.size() == 260);

// ---- small writers -------------------------------------------------------

void append_attribute_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

void append_wikilink_anchor(std::string& out, std::string_view target, std::string_view label) {
  out += "<a class=\"wikilink\" data-target=\"";
  append_attribute_escaped(out, target);
  out += "\" href=\"#\">";
  append_html_escaped(out, label);
  out += "</a>";
}

// ---- code blocks ---------------------------------------------------------

std::string code_block_html(std::string_view info, std::string_view code) {
  const std::string_view language = trim_unicode_space(info);
  std::string out;
  if (language == "mermaid" || language == "chart") {
    out.reserve(code.size() + 40);
    out += language == "mermaid" ? "<div class=\"mermaid\">" : "<div class=\"chart-block\">";
    append_html_escaped(out, code);
    out += "</div>";
    return out;
  }
  const std::string content = highlight_code(language, code);
  out.reserve(content.size() + language.size() + 64);
  out += "<pre><code class=\"code";
  if (!language.empty()) {
    out += " language-";
    append_attribute_escaped(out, language);
  }
  out += "\">";
  out += content;
  out += "</code></pre>";
  return out;
}

// ---- raw HTML ------------------------------------------------------------

std::string kept_or_escaped(std::string_view fragment) {
  return is_allowed_inline_html(fragment) ? clean_raw_html(fragment) : html_escape(fragment);
}

// An HTML block is judged line by line, each line with its line break.
std::string html_block_text(std::string_view block) {
  std::string out;
  out.reserve(block.size());
  std::size_t start = 0;
  while (start < block.size()) {
    std::size_t end = block.find('\n', start);
    end = end == std::string_view::npos ? block.size() : end + 1;
    out += kept_or_escaped(block.substr(start, end - start));
    start = end;
  }
  return out;
}

// ---- the node tree -------------------------------------------------------

std::string_view literal_of(cmark_node* node) {
  const char* text = cmark_node_get_literal(node);
  return text != nullptr ? std::string_view(text) : std::string_view();
}

bool is_text(cmark_node* node) {
  return node != nullptr && cmark_node_get_type(node) == CMARK_NODE_TEXT;
}

// Puts a raw HTML node holding `html` in the place of `first` up to (not
// including) `last`; keeps the old nodes when the tree refuses the new one.
void replace_with_raw(cmark_node* first, cmark_node* last, const std::string& html,
                      cmark_node_type type, cmark_mem* mem) {
  cmark_node* raw = cmark_node_new_with_mem(type, mem);
  cmark_node_set_literal(raw, html.c_str());
  if (cmark_node_insert_before(first, raw) == 0) {
    cmark_node_free(raw);
    return;
  }
  for (cmark_node* node = first; node != last;) {
    cmark_node* next = cmark_node_next(node);
    cmark_node_free(node);
    node = next;
  }
}

// The nodes the rewriting changes, found in one walk and changed after it.
struct Rewrites {
  std::vector<cmark_node*> text_runs;  // first text node of each run
  std::vector<cmark_node*> inline_code;
  std::vector<cmark_node*> code_blocks;
  std::vector<cmark_node*> html_blocks;
  std::vector<cmark_node*> html_inline;
  std::vector<cmark_node*> links;
  std::vector<cmark_node*> decorated_links;  // links outside image descriptions
};

Rewrites collect_rewrites(cmark_node* root) {
  Rewrites found;
  cmark_iter* iter = cmark_iter_new(root);
  int image_depth = 0;  // image descriptions are written as plain alt text
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter);
    const cmark_node_type type = cmark_node_get_type(node);
    if (type == CMARK_NODE_IMAGE) {
      // An image's address is judged like a link's.
      if (event == CMARK_EVENT_ENTER) found.links.push_back(node);
      image_depth += event == CMARK_EVENT_ENTER ? 1 : -1;
      continue;
    }
    if (event != CMARK_EVENT_ENTER) continue;
    switch (type) {
      case CMARK_NODE_TEXT:
        if (image_depth == 0 && !is_text(cmark_node_previous(node)))
          found.text_runs.push_back(node);
        break;
      case CMARK_NODE_CODE:
        if (image_depth == 0) found.inline_code.push_back(node);
        break;
      case CMARK_NODE_HTML_INLINE:
        if (image_depth == 0) found.html_inline.push_back(node);
        break;
      case CMARK_NODE_CODE_BLOCK:
        found.code_blocks.push_back(node);
        break;
      case CMARK_NODE_HTML_BLOCK:
        found.html_blocks.push_back(node);
        break;
      case CMARK_NODE_LINK:
        found.links.push_back(node);
        // Inside an image the writer keeps only the link's text.
        if (image_depth == 0) found.decorated_links.push_back(node);
        break;
      default:
        break;
    }
  }
  cmark_iter_free(iter);
  return found;
}

// A run of text nodes: with "[[" it goes through the wikilink writer; with a
// double quote it is written as raw escaped text (the writer would turn the
// quote into "&quot;"); otherwise the writer's escaping is already ours.
void rewrite_text_run(cmark_node* first, cmark_mem* mem) {
  cmark_node* last = first;
  std::string run;
  while (is_text(last)) {
    run += literal_of(last);
    last = cmark_node_next(last);
  }
  if (run.find("[[") != std::string::npos) {
    replace_with_raw(first, last, render_wikilinks(run), CMARK_NODE_HTML_INLINE, mem);
  } else if (run.find('"') != std::string::npos) {
    replace_with_raw(first, last, html_escape(run), CMARK_NODE_HTML_INLINE, mem);
  }
}

void rewrite_inline_code(cmark_node* node, cmark_mem* mem) {
  const std::string_view code = literal_of(node);
  if (code.find('"') == std::string_view::npos) return;  // the writer's form is ours
  std::string html = "<code>";
  append_html_escaped(html, code);
  html += "</code>";
  replace_with_raw(node, cmark_node_next(node), html, CMARK_NODE_HTML_INLINE, mem);
}

void rewrite_code_block(cmark_node* node, cmark_mem* mem) {
  int fence_length = 0;
  int fence_offset = 0;
  char fence_char = 0;
  const bool fenced = cmark_node_get_fenced(node, &fence_length, &fence_offset, &fence_char) != 0;
  const char* info = fenced ? cmark_node_get_fence_info(node) : nullptr;
  const std::string html = code_block_html(info != nullptr ? info : "", literal_of(node));
  replace_with_raw(node, cmark_node_next(node), html, CMARK_NODE_HTML_BLOCK, mem);
}

void neutralise_link(cmark_node* node) {
  const char* url = cmark_node_get_url(node);
  if (url != nullptr && is_script_capable_url(url))
    cmark_node_set_url(node, std::string(kNeutralUrl).c_str());
}

// ---- link decoration ------------------------------------------------------

enum class LinkKind { kOther, kExternal, kFile, kFolder };

// Judged on the address as the writer escapes it, so a backslash counts as "%5C".
LinkKind link_kind(std::string_view address) {
  constexpr std::string_view kRef = "qref://";
  if (starts_with(address, kRef)) {
    const std::string_view rest = address.substr(kRef.size());
    const bool folder = ends_with(rest, "/") || ends_with(rest, "\\") || ends_with(rest, "%2F") ||
                        ends_with(rest, "%2f") || ends_with(rest, "%5C") || ends_with(rest, "%5c");
    return folder ? LinkKind::kFolder : LinkKind::kFile;
  }
  if (starts_with(address, "http://") || starts_with(address, "https://"))
    return LinkKind::kExternal;
  return LinkKind::kOther;
}

std::string link_opening(LinkKind kind, std::string_view address) {
  std::string out;
  out.reserve(address.size() + kLinkIcon.size() + 48);
  out += "<a class=\"";
  out += kind == LinkKind::kExternal ? "kestro-ext-link"
         : kind == LinkKind::kFolder ? "kestro-ref kestro-ref-folder"
                                     : "kestro-ref kestro-ref-file";
  out += "\" href=\"";
  out += address;
  out += "\">";
  out += kind == LinkKind::kExternal ? kLinkIcon
         : kind == LinkKind::kFolder ? kFolderIcon
                                     : kFileIcon;
  return out;
}

cmark_node* new_raw_inline(const std::string& html, cmark_mem* mem) {
  cmark_node* raw = cmark_node_new_with_mem(CMARK_NODE_HTML_INLINE, mem);
  cmark_node_set_literal(raw, html.c_str());
  return raw;
}

// A web or outside-file link becomes its own opening tag (class, address,
// icon; the title goes) around the link's children, all in the tree: the
// decoration is written where the link stands and never looks at the text
// around it, so raw HTML that merely spells "<a href=" stays as it is.
void decorate_link(cmark_node* link, cmark_mem* mem) {
  const char* url = cmark_node_get_url(link);
  const std::string address = escape_href(url != nullptr ? url : "");
  const LinkKind kind = link_kind(address);
  if (kind == LinkKind::kOther) return;
  cmark_node* opening = new_raw_inline(link_opening(kind, address), mem);
  if (cmark_node_insert_before(link, opening) == 0) {
    cmark_node_free(opening);
    return;  // the writer's plain link stays
  }
  // The parent took an inline node, so it takes the link's inline children.
  while (cmark_node* child = cmark_node_first_child(link))
    if (cmark_node_insert_before(link, child) == 0) break;
  cmark_node* closing = new_raw_inline("</a>", mem);
  if (cmark_node_insert_before(link, closing) == 0) cmark_node_free(closing);
  if (cmark_node_first_child(link) == nullptr) cmark_node_free(link);
}

void rewrite_tree(cmark_node* root, cmark_mem* mem) {
  const Rewrites found = collect_rewrites(root);
  for (cmark_node* node : found.links) neutralise_link(node);
  for (cmark_node* node : found.html_inline)
    cmark_node_set_literal(node, kept_or_escaped(literal_of(node)).c_str());
  for (cmark_node* node : found.html_blocks)
    cmark_node_set_literal(node, html_block_text(literal_of(node)).c_str());
  for (cmark_node* node : found.text_runs) rewrite_text_run(node, mem);
  for (cmark_node* node : found.inline_code) rewrite_inline_code(node, mem);
  for (cmark_node* node : found.code_blocks) rewrite_code_block(node, mem);
  for (cmark_node* node : found.decorated_links) decorate_link(node, mem);
}

// ---- wikilinks -----------------------------------------------------------

bool is_name_end(char32_t cp) {
  return is_unicode_space(cp) || cp == '=' || cp == '/' || cp == '>';
}

}  // namespace

std::string render_wikilinks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The first "]]" at or after a position, and the last "[" before it, are
  // remembered so that many "[[" before one "]]" cost one search.
  std::size_t close = 0;
  std::size_t last_open_before_close = std::string_view::npos;
  bool searched = false;
  std::size_t i = 0;
  std::size_t plain_from = 0;
  while (i < text.size()) {
    if (text[i] != '[' || i + 1 >= text.size() || text[i + 1] != '[') {
      ++i;
      continue;
    }
    append_html_escaped(out, text.substr(plain_from, i - plain_from));
    if (!searched || (close != std::string_view::npos && close < i + 2)) {
      close = text.find("]]", i + 2);
      last_open_before_close =
          close == std::string_view::npos ? std::string_view::npos : text.rfind('[', close);
      searched = true;
    }
    bool written = false;
    if (close != std::string_view::npos && close > i + 2 &&
        (last_open_before_close == std::string_view::npos || last_open_before_close < i + 2)) {
      const std::string_view inner = text.substr(i + 2, close - i - 2);
      const std::size_t bar = inner.find('|');
      const std::string_view target = trim_unicode_space(inner.substr(0, bar));
      const std::string_view label =
          bar == std::string_view::npos ? target : trim_unicode_space(inner.substr(bar + 1));
      if (!target.empty()) {
        append_wikilink_anchor(out, target, label);
        i = close + 2;
        written = true;
      }
    }
    if (!written) {
      out += '[';
      ++i;
    }
    plain_from = i;
  }
  append_html_escaped(out, text.substr(plain_from));
  return out;
}

bool is_allowed_inline_html(std::string_view fragment) {
  const std::string_view trimmed = trim_unicode_space(fragment);
  if (trimmed.size() < 2 || trimmed.front() != '<' || trimmed.back() != '>') return false;
  std::string_view inner = trim_unicode_space(trimmed.substr(1, trimmed.size() - 2));
  if (starts_with(inner, "/")) inner.remove_prefix(1);
  if (ends_with(inner, "/")) inner.remove_suffix(1);
  inner = trim_unicode_space(inner);
  // The name ends where a browser ends it too: at white space, "/" or ">"
  // (so "<b>bold</b>" is judged by "b"), and also at "=".
  std::size_t pos = 0;
  std::size_t name_end = inner.size();
  while (pos < inner.size()) {
    const std::size_t here = pos;
    if (is_name_end(decode_utf8(inner, pos))) {
      name_end = here;
      break;
    }
  }
  return is_allowed_tag_name(inner.substr(0, name_end));
}

std::string markdown_to_html(std::string_view body) {
  if (body.empty()) return {};
  CmarkArena arena(CmarkArena::first_chunk_for(body.size()));
  CmarkDocument doc(body, CMARK_OPT_UNSAFE, arena.mem());
  rewrite_tree(doc.root(), doc.mem());
  // The writer's buffer is on the heap, not in the arena: it grows by half
  // again and again, and the heap can grow a large block in place where the
  // arena would keep every outgrown copy. The result is the HTML as written,
  // with no pass over it.
  cmark_mem* heap = cmark_get_default_mem_allocator();
  char* written = cmark_render_html_with_mem(doc.root(), doc.options(), doc.extensions(), heap);
  std::string html = written != nullptr ? std::string(written) : std::string();
  heap->free(written);
  doc.leave_to_arena();
  return html;
}

}  // namespace kestro
