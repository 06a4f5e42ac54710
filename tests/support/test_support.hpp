// Shared test helpers: temporary vaults with real files, and running the
// real executable (kestro_process.hpp).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kestro_process.hpp"

namespace kestro::test {

// A fresh folder under the test process's private temporary root; removed
// when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void write_text(const std::filesystem::path& path, std::string_view text);
std::string read_text(const std::filesystem::path& path);

std::string kestro_binary();

// A whole number from the environment, or `fallback` when unset or empty.
int env_number(const char* name, int fallback);

}  // namespace kestro::test
