// The window's two URI schemes: kestro:// for the embedded interface (and
// the large command answers the page fetches once) and asset:// for vault
// files inside the local-file scope.
#pragma once

#include <webkit2/webkit2.h>

#include "desktop/gtk/answer_store.hpp"
#include "desktop/gtk/file_scope.hpp"
#include "desktop/gtk/window.hpp"

namespace kestro::window {

// Registers both schemes on `context`; `core`, `scope` and `answers`
// outlive it.
void register_schemes(WebKitWebContext* context, const WindowCore& core, FileScope& scope,
                      AnswerStore& answers);

// The content type the window sends for an interface or vault file.
const char* content_type_for(std::string_view path);

}  // namespace kestro::window
