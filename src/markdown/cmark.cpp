// The markdown library's parser with the extensions, and the guards around it.
#include "markdown/cmark.hpp"

#include "markdown/cmark_depth_limit.hpp"
#include "markdown/cmark_table_limit.hpp"

#include <cstdint>
#include <cstdlib>
#include <mutex>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm/houdini.h>
// houdini.h leaves these behind; nothing here wants them.
#undef likely
#undef unlikely

namespace kestro {

namespace {

void register_extensions_once() {
  static std::once_flag once;
  std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

void attach(cmark_parser* parser, const char* name) {
  if (cmark_syntax_extension* ext = cmark_find_syntax_extension(name))
    cmark_parser_attach_syntax_extension(parser, ext);
}

}  // namespace

CmarkDocument::CmarkDocument(std::string_view text, int options, cmark_mem* mem)
    : options_(options | CMARK_OPT_FOOTNOTES),
      mem_(mem != nullptr ? mem : cmark_get_default_mem_allocator()) {
  register_extensions_once();
  parser_.reset(cmark_parser_new_with_mem(options_, mem_));
  // A text whose tables would be padded out to millions of empty cells is
  // read without tables: its rows stay paragraphs, and parsing stays linear.
  if (estimate_padded_table_cells(text) <= kMaxPaddedTableCells) attach(parser_.get(), "table");
  attach(parser_.get(), "strikethrough");
  attach(parser_.get(), "tasklist");
  // A text nesting containers deep around many inline nodes is read with
  // its deepest markers blanked, so parsing stays linear; the bytes keep
  // their offsets and lines.
  const std::optional<std::string> capped = cap_container_depth(text);
  const std::string_view fed = capped ? std::string_view(*capped) : text;
  cmark_parser_feed(parser_.get(), fed.data(), fed.size());
  root_.reset(cmark_parser_finish(parser_.get()));
}

cmark_llist* CmarkDocument::extensions() const {
  return cmark_parser_get_syntax_extensions(parser_.get());
}

std::string CmarkDocument::render_html() const {
  char* html = cmark_render_html_with_mem(root_.get(), options_, extensions(), mem_);
  std::string out = html != nullptr ? html : "";
  mem_->free(html);
  return out;
}

std::string escape_href(std::string_view url) {
  cmark_mem* mem = cmark_get_default_mem_allocator();
  cmark_strbuf buf;
  cmark_strbuf_init(mem, &buf, static_cast<bufsize_t>(url.size()));
  houdini_escape_href(&buf, reinterpret_cast<const std::uint8_t*>(url.data()),
                      static_cast<bufsize_t>(url.size()));
  std::string out(reinterpret_cast<const char*>(buf.ptr), static_cast<std::size_t>(buf.size));
  cmark_strbuf_free(&buf);
  return out;
}

void CmarkDocument::leave_to_arena() {
  static_cast<void>(root_.release());
  static_cast<void>(parser_.release());
}

}  // namespace kestro
