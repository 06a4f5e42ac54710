// Handing web addresses, files and folders to the desktop's default
// applications (GIO), and showing a file in the file manager (D-Bus).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kestro::platform {

// What opening a text comes to, decided before anything is started.
struct OpenPlan {
  enum class Action {
    launch_uri,  // hand `target` to the default application of its scheme or type
    reveal,      // show `target` (a file path) selected in the file manager
  };
  Action action = Action::launch_uri;
  std::string target;
};

// Whether `text` is a web address as the opener takes it: "http://" or
// "https://" at its start, in small letters only.
bool is_web_address(std::string_view text);

// A web address is opened unchanged. Anything else is a path: made absolute
// (so a text beginning with '-' is never read as an option), and opened as a
// file:// URI, except programs (an executable file, a ".desktop" entry), which
// are only ever shown in the file manager, never run.
OpenPlan plan_open(std::string_view text);

// Hands `uri` to the default application of its scheme or type; the answer
// comes as soon as the application has been started. The error is GIO's
// message.
Status open_uri(const std::string& uri);

// Carries out a plan; the answer comes as soon as the application or the
// file manager request has been started. The error is GIO's message.
Status open_with_system(std::string_view text);
Status carry_out(const OpenPlan& plan);

// Asks the file manager (org.freedesktop.FileManager1.ShowItems) to show
// `file` selected. The request is sent without waiting for its reply; when the
// reply is an error (no file manager answers the name), the file's folder is
// opened instead. The reply is handled on the main context of GLib, which the
// desktop's event loop runs.
void reveal_in_file_manager(const std::filesystem::path& file);

// The file:// URI of an absolute path, as GLib writes it: the bytes RFC 2396
// allows in a path stay, every other is percent-encoded.
std::string file_uri(const std::filesystem::path& absolute);

}  // namespace kestro::platform
