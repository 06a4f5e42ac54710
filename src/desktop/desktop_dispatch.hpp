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

// Lists the active workspace's notes on the command worker once the
// commands queued before are done, for the page's first note_list: the
// list is then made while the page's files load rather than after its
// script asks. The page gets it only when nothing can have changed it
// meanwhile: no vault event, no writing command, the same vault and
// workspace; else its note_list lists afresh.
void prepare_first_note_list(DesktopApp& app);

// Whether `name` is one of the desktop's 46 commands.
bool is_desktop_command(std::string_view name);

}  // namespace kestro
