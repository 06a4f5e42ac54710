// A folder removal that walks by descriptors and never follows links.
#include "platform/remove_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace kestro::platform {
namespace {

// Must run straight after the failed call, before another one changes errno.
std::error_code last_error() {
  return {errno, std::generic_category()};
}

// Empties the folder open at `dir_fd` (the descriptor is taken over).
std::error_code empty_folder(int dir_fd) {
  DIR* dir = ::fdopendir(dir_fd);
  if (dir == nullptr) {
    // The error is saved first because `close` may overwrite errno.
    const auto err = last_error();
    ::close(dir_fd);
    return err;
  }
  // The names are collected before anything is removed, so the removals cannot disturb the
  // listing.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  std::error_code result;
  for (const auto& name : names) {
    // Unlinking comes first: it removes files and links without opening them. A name that has
    // already gone counts as removed.
    if (::unlinkat(dirfd(dir), name.c_str(), 0) == 0 || errno == ENOENT) continue;
    if (errno != EISDIR && errno != EPERM) {
      result = last_error();
      break;
    }
    const int child =
        ::openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) {
      result = last_error();
      break;
    }
    // The child must be empty before AT_REMOVEDIR can succeed. The call also closes `child`, while
    // one descriptor stays open for each level above.
    if ((result = empty_folder(child))) break;
    if (::unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0) {
      result = last_error();
      break;
    }
  }
  ::closedir(dir);
  return result;
}

}  // namespace

std::error_code remove_tree_no_follow(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return last_error();
  if (!S_ISDIR(st.st_mode)) {
    return ::unlink(path.c_str()) == 0 ? std::error_code{} : last_error();
  }
  // If a link replaced the folder since `lstat`, O_NOFOLLOW makes this open fail.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return last_error();
  if (auto err = empty_folder(fd)) return err;
  return ::rmdir(path.c_str()) == 0 ? std::error_code{} : last_error();
}

}  // namespace kestro::platform
