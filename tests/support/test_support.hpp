// Shared test helpers: temporary vaults with real files, and running the
// real executable.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the kestro executable with `args`, feeding `input` on stdin.
RunResult run_kestro(const std::vector<std::string>& args, const std::string& input = {},
                     const std::vector<std::string>& extra_env = {});

std::string kestro_binary();

// kestro's path followed by `args`; keep the vector alive while the
// pointers of c_argv are in use.
std::vector<std::string> kestro_command(const std::vector<std::string>& args);
// The null-terminated pointer array that exec and posix_spawn take.
std::vector<char*> c_argv(std::vector<std::string>& words);

// A whole number from the environment, or `fallback` when unset or empty.
int env_number(const char* name, int fallback);

// Spawns kestro with SIGPIPE at its default and the given descriptors as
// stdin/stdout/stderr (-1 closes it); the raw wait status, or -1 when it
// could not be started.
int spawn_kestro_raw(const std::vector<std::string>& args, int in_fd, int out_fd, int err_fd);

}  // namespace kestro::test
