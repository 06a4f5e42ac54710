// The desktop start: everything the window needs prepared before the
// desktop framework takes over.
#pragma once

namespace kestro {

// The desktop branch of the process entry; never returns.
[[noreturn]] void run_desktop();

}  // namespace kestro
