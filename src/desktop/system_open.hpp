// Opening a path or web address given by the page or a note through the
// host, with the opener's rules: programs are shown, never run.
#pragma once

#include <string_view>

#include "base/result.hpp"

namespace kestro {

struct DesktopApp;

// A web address goes to its default handler unchanged; any other text is a
// path, made absolute and opened as a file:// URI, or shown in the file
// manager when it is a program. The error is the system's text.
Status open_through_host(DesktopApp& app, std::string_view text);

}  // namespace kestro
