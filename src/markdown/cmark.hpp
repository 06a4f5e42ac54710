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
  // `mem` (default: the system allocator) serves the parser, the tree and the
  // HTML writer; it must outlive the document.
  CmarkDocument(std::string_view text, int options, cmark_mem* mem = nullptr);
  CmarkDocument(CmarkDocument&&) noexcept = default;
  CmarkDocument& operator=(CmarkDocument&&) noexcept = default;

  cmark_node* root() const { return root_.get(); }
  // The extensions attached to the parser, as the HTML writer wants them.
  cmark_llist* extensions() const;
  int options() const { return options_; }
  // The allocator of the tree; nodes added to it must be made with it.
  cmark_mem* mem() const { return mem_; }
  // HTML of the (possibly rewritten) tree.
  std::string render_html() const;
  // For a document on an arena allocator: drops the tree and the parser
  // without freeing them node by node; their memory goes with the arena.
  void leave_to_arena();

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
  cmark_mem* mem_ = nullptr;
};

// A link address in the form the library's HTML writer gives it inside
// href="...": bytes outside the address-safe set percent-encoded, "&" and
// "'" as character references; so it never holds a double quote or ">".
std::string escape_href(std::string_view url);

}  // namespace kestro
