/*
 * Thin wrappers over POSIX calls that report failure as a std::error_code instead of throwing.
 * Replacing a file goes through a temporary one: open_temp opens it, write_all fills it, and a
 * rename puts it at the target's name, so the target is not touched until the contents are
 * written. ReplacingFile spreads the same steps over several calls, keeping the descriptor and the
 * first error between them; its writes must come before the commit, which gives the descriptor up.
 * errno_code has to be called right after the failing call, before another one changes errno.
 */
#include "platform/fs_write.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace kestro {

namespace fs = std::filesystem;

// Any failure of stat reads as absent, including a parent folder that may not be searched.
bool path_exists(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::error_code errno_code() {
  return {errno, std::system_category()};
}

// One write may take only part of the data: with 10 bytes left and 4 taken, the pointer moves on
// by 4 and the loop goes round for the other 6. Empty contents succeed without a call.
std::error_code write_all(int fd, std::string_view contents) {
  const char* data = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_code();
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return {};
}

namespace {

// Takes over `fd` and closes it on success and failure alike, so callers must not use it
// afterwards. The first error is the one reported.
std::error_code write_new_fd(int fd, std::string_view contents, bool sync) {
  std::error_code ec = write_all(fd, contents);
  if (!ec && sync && ::fsync(fd) != 0) ec = errno_code();
  // The result of close counts too, since some file systems report a failed write only here.
  if (::close(fd) != 0 && !ec) ec = errno_code();
  return ec;
}

}  // namespace

fs::path note_temp_path(const fs::path& note) {
  fs::path temp = note;
  temp.replace_extension("md.tmp");
  return temp;
}

// Opens a temporary file for writing, created or truncated, never through a
// symbolic link: a link left at its name is removed, so the write cannot
// land in the file it points to.
static int open_temp(const fs::path& temp) {
  // O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a link; links
  // among the parent folders are still followed.
  constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW;
  int fd = ::open(temp.c_str(), kFlags, 0666);
  if (fd < 0 && errno == ELOOP && ::unlink(temp.c_str()) == 0)
    fd = ::open(temp.c_str(), kFlags, 0666);
  return fd;
}

std::error_code replace_file_via(const fs::path& target, const fs::path& temp,
                                 std::string_view contents) {
  const int fd = open_temp(temp);
  if (fd < 0) return errno_code();
  // The flush must come before the rename, or a crash could leave the target's name on a file
  // whose data never reached the disk.
  if (auto ec = write_new_fd(fd, contents, /*sync=*/true)) return ec;
  if (::rename(temp.c_str(), target.c_str()) != 0) return errno_code();
  return {};
}

// `fd_` is opened from `temp_`, so `temp_` must stay declared before it in the class. A failed
// open is kept in `error_`, which turns later writes into no-ops and is what commit returns.
ReplacingFile::ReplacingFile(fs::path target, fs::path temp)
    : target_(std::move(target)), temp_(std::move(temp)), fd_(open_temp(temp_)) {
  if (fd_ < 0) error_ = errno_code();
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ReplacingFile::write(std::string_view piece) {
  if (!error_) error_ = write_all(fd_, piece);
}

std::error_code ReplacingFile::commit() {
  if (fd_ < 0) return error_;
  // Cleared before the close, so the destructor cannot close a number that may by then belong to
  // another file, and a second commit just returns the stored result.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && !error_) error_ = errno_code();
  if (!error_ && ::rename(temp_.c_str(), target_.c_str()) != 0) error_ = errno_code();
  return error_;
}

std::error_code ReplacingFile::commit_exchanging(bool& replaced_left) {
  replaced_left = false;
  if (fd_ < 0) return error_;
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && !error_) error_ = errno_code();
  if (error_) return error_;
  struct stat st {};
  // lstat looks at a link itself, so the link is what gets exchanged, not the file it points to. A
  // folder is left out, as an exchange would move it to the temporary name.
  const bool is_file =
      ::lstat(target_.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
  if (is_file &&
      ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    replaced_left = true;
    return {};
  }
  // Reached when the target is missing, is of another kind, or the exchange failed;
  // `replaced_left` stays false.
  if (::rename(temp_.c_str(), target_.c_str()) != 0) error_ = errno_code();
  return error_;
}

// O_EXCL makes the check and the creation one step in the kernel, and a link at the name, even a
// broken one, counts as taken.
std::error_code create_new_file(const fs::path& path, std::string_view contents) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno_code();
  return write_new_fd(fd, contents, /*sync=*/false);
}

std::error_code write_file_in_place(const fs::path& path, std::string_view contents) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno_code();
  return write_new_fd(fd, contents, /*sync=*/false);
}

std::error_code rename_no_replace(const fs::path& from, const fs::path& to) {
  // Needed because RENAME_NOREPLACE would answer EEXIST for a path renamed to itself.
  if (from == to) return {};
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // These codes mean the flag is not supported; any other, such as EEXIST, is the real answer.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno_code();
  // The file system does not know the flag: check, then rename.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return {EEXIST, std::system_category()};
  if (::rename(from.c_str(), to.c_str()) != 0) return errno_code();
  return {};
}

std::error_code write_temp_file(const fs::path& temp, std::string_view contents) {
  const int fd = open_temp(temp);
  if (fd < 0) return errno_code();
  return write_new_fd(fd, contents, /*sync=*/false);
}

std::error_code sync_file_system(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno_code();
  std::error_code ec;
  // The error is taken before close, which could overwrite errno.
  if (::syncfs(fd) != 0) ec = errno_code();
  ::close(fd);
  return ec;
}

std::error_code sync_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno_code();
  std::error_code ec;
  if (::fsync(fd) != 0) ec = errno_code();
  ::close(fd);
  return ec;
}

std::error_code read_file(const fs::path& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno_code();
  out.clear();
  // Straight into the text, sized from the file and grown when it grew.
  struct stat st {};
  std::size_t capacity = 65536;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    capacity = static_cast<std::size_t>(st.st_size) + 1;
  std::size_t size = 0;
  while (true) {
    if (out.size() < size + 1) out.resize(std::max(capacity, size * 2));
    const ssize_t n = ::read(fd, out.data() + size, out.size() - size);
    if (n < 0) {
      if (errno == EINTR) continue;
      const auto ec = errno_code();
      ::close(fd);
      out.clear();
      return ec;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  out.resize(size);
  ::close(fd);
  return {};
}

std::error_code create_dirs(const fs::path& path) {
  std::error_code ec;
  if (path.empty()) return {};
  fs::create_directories(path, ec);
  // The non-throwing form: a path the system refuses (a name too long)
  // is an error to report, not an exception.
  std::error_code ignored;
  // A path that is already a folder counts as success whatever error the creation gave.
  if (ec && fs::is_directory(path, ignored)) return {};
  return ec;
}

}  // namespace kestro
