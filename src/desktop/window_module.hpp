// Opening the window module, which alone links GTK and WebKit.
#pragma once

#include <string>

#include "base/result.hpp"
#include "desktop/gtk/window.hpp"

namespace kestro {

// The window module's entry point, found beside the executable
// (lib/kestro/ next to bin/, or next to the executable in a build tree).
Result<window::RunWindowEntry*> load_window_module();

}  // namespace kestro
