// Temporary folders, whole-file reads and writes, and numbers from the environment.
#include "test_support.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kestro::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "kt-XXXXXX").string();
  // mkdtemp creates the folder and replaces the X's in tmpl itself, so path_ can only be taken
  // from it afterwards.
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = fs::path(tmpl);
}

TempDir::~TempDir() {
  // With an error code, a failed removal is ignored instead of throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void write_text(const fs::path& path, std::string_view text) {
  // A bare file name has an empty parent, which is not a folder to create.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string read_text(const fs::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string kestro_binary() {
  return KESTRO_BIN;
}

int env_number(const char* name, int fallback) {
  const char* text = std::getenv(name);
  // Text without a leading number gives 0, not the fallback; "12x" gives 12.
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

}  // namespace kestro::test
