// The highlighter as the core sees it: plain blocks are written here, and
// the module with the syntax definitions is opened on the first block that
// names a language.
#include <atomic>
#include <cstdio>

#include <fmt/format.h>

#include "base/html_escape.hpp"
#include "base/text.hpp"
#include "config/config.hpp"
#include "highlight/highlight.hpp"
#include "highlight/highlight_module.hpp"
#include "platform/module_loader.hpp"

namespace kestro {
namespace {

constexpr std::string_view kPlainTextScope = "text.plain";

// Set once the module is open, so that asking whether the definitions are
// loaded never opens it.
std::atomic<const HighlightModuleTable*> opened_module{nullptr};

void append_piece(void* context, const char* data, std::size_t size) {
  static_cast<std::string*>(context)->append(data, size);
}

// Without its module a block is still shown, as plain text; the reason is
// told once per process, on standard error (never standard output, which
// is the MCP server's protocol) and in the log.
const HighlightModuleTable* highlight_module() {
  static const Result<const HighlightModuleTable*> table =
      load_module_table<HighlightModuleTable>(kHighlightModuleName);
  if (table) {
    opened_module.store(*table);
    return *table;
  }
  static std::atomic<bool> told{false};
  if (!told.exchange(true)) {
    log_error("highlight", table.error());
    std::fprintf(stderr, "warning: %s\n", table.error().c_str());
  }
  return nullptr;
}

}  // namespace

void write_plain_code(std::string_view code, std::string& out) {
  out += "<span class=\"";
  out += scope_classes(kPlainTextScope);
  out += "\">";
  append_html_escaped(out, code);
  out += "</span>";
}

bool highlight_definitions_loaded() {
  const HighlightModuleTable* table = opened_module.load();
  return table && table->definitions_loaded() != 0;
}

std::string highlight_syntax_name(std::string_view language) {
  if (language.empty()) return std::string(kPlainTextSyntax);
  const HighlightModuleTable* table = highlight_module();
  if (!table) return std::string(kPlainTextSyntax);
  std::string name;
  table->syntax_name(language.data(), language.size(), append_piece, &name);
  return name;
}

std::string highlight_code(std::string_view language, std::string_view code) {
  std::string out;
  if (code.empty()) return out;
  out.reserve(code.size() * 2);
  const HighlightModuleTable* table = language.empty() ? nullptr : highlight_module();
  if (!table) {
    write_plain_code(code, out);
    return out;
  }
  table->highlight_code(language.data(), language.size(), code.data(), code.size(), append_piece,
                        &out);
  return out;
}

}  // namespace kestro
