// The table between the highlighter's seam in the core and its module
// (KSyntaxHighlighting on Qt), which is opened on the first code block that
// names a language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestro {

inline constexpr std::string_view kHighlightModuleName = "highlight";

extern "C" {
// Receives an answer's text, in one or more pieces.
using HighlightTextSink = void (*)(void* context, const char* data, std::size_t size);

struct HighlightModuleTable {
  // highlight_code for a non-empty language and non-empty code.
  void (*highlight_code)(const char* language, std::size_t language_size, const char* code,
                         std::size_t code_size, HighlightTextSink sink, void* context);
  // highlight_syntax_name for a non-empty language.
  void (*syntax_name)(const char* language, std::size_t language_size, HighlightTextSink sink,
                      void* context);
  int (*definitions_loaded)();
};
}

// In the core, used by the module too: `code` escaped inside one span for
// the plain-text scope.
void write_plain_code(std::string_view code, std::string& out);

}  // namespace kestro
