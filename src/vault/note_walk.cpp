// The note walk: note file names, reading a note file, and the folders and
// files the walk takes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "vault/note_walk.hpp"

namespace kestro {

namespace fs = std::filesystem;

bool is_note_file_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot > 0 && name.substr(dot + 1) == "md";
}

namespace {

struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

}  // namespace

NoteMetaCache::FileState file_state_of(const struct stat& st) {
  constexpr std::int64_t kNs = 1000000000;
  return NoteMetaCache::FileState{
      static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
      static_cast<std::uint64_t>(st.st_size),
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec,
      static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec};
}

Result<std::string> read_utf8_file(const fs::path& path) {
  return read_utf8_file(path, nullptr);
}

Result<std::string> read_utf8_file(const fs::path& path, NoteMetaCache::FileState* seen) {
  // Opened without blocking and checked before reading, so that a named
  // pipe or a device file with a note's name cannot stall a listing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return make_error(last_os_error());
  const FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return make_error(last_os_error());
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return make_error(kNotRegularFileText);
  // Taken before the text is read: a change made while it is read moves
  // the file's times past what is recorded here.
  if (seen) *seen = file_state_of(st);
  // Read straight into the text, one byte more than the size found so that
  // the end is seen at once; a file that grew meanwhile is read to its end.
  std::string text(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1, '\0');
  std::size_t length = 0;
  while (true) {
    if (length == text.size()) text.resize(text.size() * 2);
    const ssize_t n = ::read(fd, text.data() + length, text.size() - length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(last_os_error());
    }
    if (n == 0) break;
    length += static_cast<std::size_t>(n);
  }
  text.resize(length);
  if (!is_valid_utf8(text)) return make_error(kInvalidUtf8Text);
  return text;
}

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

// The entries of a folder in listing order, without "." and "..", unless
// the folder was walked already; the folder joins `walked`. The folder is
// closed before its subfolders are walked, so deep trees do not hold one
// descriptor per level.
bool list_folder(const std::string& folder, WalkedFolders& walked,
                 std::vector<FolderEntry>& entries) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return false;
  struct stat st {};
  if (::fstat(::dirfd(dir.get()), &st) != 0) return false;
  if (!walked.insert(FolderId{st.st_dev, st.st_ino}).second) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back(FolderEntry{std::string(name), entry->d_type});
  }
  return true;
}

// Whether an entry is a folder, following symbolic links.
bool is_folder_entry(const std::string& path, unsigned char type) {
  if (type == DT_DIR) return true;
  if (type != DT_LNK && type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder's path joined with an entry's name, as std::filesystem joins
// them: a separator unless the folder is empty or already ends with one.
// The walk keeps paths as plain text; building a std::filesystem::path
// for every entry costs more than the rest of a name-only walk.
std::string joined_path(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path += folder;
  if (!folder.empty() && folder.back() != '/') path += '/';
  path += name;
  return path;
}

// Whether the walk goes into a folder of this name.
bool is_walked_folder_name(std::string_view name) {
  return name.front() != '.' && name.front() != '_';
}

std::vector<std::string> note_files_below(const fs::path& folder) {
  std::vector<std::string> files;
  for_each_note_file(folder, [&](std::string file) {
    files.push_back(std::move(file));
    return true;
  });
  return files;
}

void warn_unreadable(const fs::path& file) {
  log_warn("vault", fmt::format("unreadable note: {}", path_to_text(file)));
}

// Whether a file the walk yields is listed: it reads as UTF-8 text.
bool is_listable(const fs::path& file) {
  if (read_utf8_file(file)) return true;
  warn_unreadable(file);
  return false;
}

}  // namespace kestro
