// The one wrapper over cmark-gfm: a parsed document with the extensions this
// program uses (tables, strikethrough, task lists; footnotes by option).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <cmark-gfm.h>

namespace kestro {

class CmarkDocument {
 public:
  // Parses `text` with `options` (CMARK_OPT_*); CMARK_OPT_FOOTNOTES is always added.
  CmarkDocument(std::string_view text, int options);
  CmarkDocument(CmarkDocument&&) noexcept = default;
  CmarkDocument& operator=(CmarkDocument&&) noexcept = default;

  cmark_node* root() const { return root_.get(); }
  // The extensions attached to the parser, as the HTML writer wants them.
  cmark_llist* extensions() const;
  int options() const { return options_; }
  // HTML of the (possibly rewritten) tree.
  std::string render_html() const;

 private:
  struct ParserDeleter {
    void operator()(cmark_parser* p) const { cmark_parser_free(p); }
  };
  struct NodeDeleter {
    void operator()(cmark_node* n) const { cmark_node_free(n); }
  };
  std::unique_ptr<cmark_parser, ParserDeleter> parser_;
  std::unique_ptr<cmark_node, NodeDeleter> root_;
  int options_ = 0;
};

}  // namespace kestro
