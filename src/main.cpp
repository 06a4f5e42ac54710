// Process entry. Until the command line lands this answers `version` and
// lists the notes of a folder, enough for `make run` to show the build works.
#include <cstdio>
#include <string>

#include "version.hpp"

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "version" || command == "--version") {
    std::printf("kestro %s\n", kestro::kVersion);
    return 0;
  }
  std::fprintf(stderr, "kestro %s: the command line is not built yet\n", kestro::kVersion);
  return 2;
}
