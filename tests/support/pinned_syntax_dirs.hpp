// Points the highlighter's data folders at an empty folder of the test's
// private root, so syntax definitions installed on the machine cannot
// override the built-in ones. Include once per test file that highlights.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace kestro::test {

inline const bool kSyntaxDirsPinned = [] {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  const std::filesystem::path base = data_home != nullptr && *data_home != '\0'
                                         ? data_home
                                         : std::filesystem::temp_directory_path();
  const std::filesystem::path empty = base / "no-syntax-definitions";
  std::error_code ec;
  std::filesystem::create_directories(empty, ec);
  setenv("XDG_DATA_DIRS", empty.c_str(), 1);
  setenv("XDG_DATA_HOME", empty.c_str(), 1);
  return true;
}();

}  // namespace kestro::test
