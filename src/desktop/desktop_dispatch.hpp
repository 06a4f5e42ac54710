// The desktop's command entry: a name and its JSON arguments in, exactly
// one answer out, as compact JSON or as the error text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace kestro {

struct DesktopApp;

struct DesktopAnswer {
  bool ok = true;
  std::string body;  // compact JSON when ok, else the error text
};

using Responder = std::function<void(DesktopAnswer)>;

// Queues the command on the command worker (a plugin run or the folder
// picker on a thread of its own) and answers through `respond` when it has
// run; an unknown name is answered at once with "Command {} not found".
void invoke_handler(DesktopApp& app, std::string_view name, Json args, Responder respond);

// The same, waiting for the answer; for callers that are not the GUI
// thread (tests, the benchmark).
DesktopAnswer invoke_and_wait(DesktopApp& app, std::string_view name, Json args);

// Whether `name` is one of the desktop's 46 commands.
bool is_desktop_command(std::string_view name);

}  // namespace kestro
