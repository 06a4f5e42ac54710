/*
 * Prints one error line to stderr and ends the process with status 101.
 */
#include "desktop_prepare.hpp"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

namespace kestro {

void run_desktop() {
  fmt::print(stderr, "error while running kestro: desktop support is not built yet\n");
  std::fflush(stdout);
  std::exit(101);
}

}  // namespace kestro
