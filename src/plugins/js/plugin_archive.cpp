/*
 * Packs a folder tree into a gzip-compressed tar file, walking it with a stack and streaming what
 * it finds through libarchive to an open descriptor. The output is opened before the walk, so its
 * device and inode are known and it can be kept out of itself. Each path that is not a folder goes
 * through ArchiveWriter, which takes the metadata from a disk reader and the contents from its own
 * reads. Folders get no entries of their own, so an empty one leaves no trace. The stream must be
 * finished before the descriptor is closed and the size is read.
 */
#include "plugins/js/plugin_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "base/text.hpp"
#include "platform/fs_write.hpp"
#include "platform/spawn.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {

using FileId = std::pair<dev_t, ino_t>;
using ArchivePtr = std::unique_ptr<struct archive, decltype(&archive_write_free)>;
using DiskPtr = std::unique_ptr<struct archive, decltype(&archive_read_free)>;
using EntryPtr = std::unique_ptr<struct archive_entry, decltype(&archive_entry_free)>;

// Prefers libarchive's own message, then the system's text for its error number, then a fixed
// phrase, so the result is never empty for lack of a message.
std::string archive_error_text(struct archive* a) {
  const char* text = archive_error_string(a);
  if (text != nullptr) return text;
  return archive_errno(a) != 0 ? os_error_text(archive_errno(a)) : "unknown error";
}

// The reverse preference of archive_error_text: the system's text wins when there is an error
// number. It serves opening and finishing the stream.
std::string finish_error_text(struct archive* a) {
  return archive_errno(a) != 0 ? os_error_text(archive_errno(a)) : archive_error_text(a);
}

// Writes to a descriptor that the caller keeps owning: libarchive does not close one given by
// number. The descriptor must stay open as long as this object lives, because freeing an
// unfinished writer may still write to it.
class ArchiveWriter {
 public:
  ArchiveWriter(int fd)
      : writer_(archive_write_new(), archive_write_free),
        disk_(archive_read_disk_new(), archive_read_free) {
    archive_write_add_filter_gzip(writer_.get());
    archive_write_set_filter_option(writer_.get(), "gzip", "compression-level", "6");
    archive_write_set_format_gnutar(writer_.get());
    // End the stream right after the two zero blocks, without padding.
    archive_write_set_bytes_in_last_block(writer_.get(), 1);
    opened_ = archive_write_open_fd(writer_.get(), fd) == ARCHIVE_OK;
    // Metadata is taken from a link's target, which matches add_file, whose open also follows
    // links.
    archive_read_disk_set_symlink_logical(disk_.get());
    archive_read_disk_set_standard_lookup(disk_.get());
  }

  bool opened() const { return opened_; }
  std::string open_error() { return finish_error_text(writer_.get()); }

  // Adds one file (links followed) under `name`; the error text on failure.
  Status add_file(const fs::path& path, const std::string& name) {
    EntryPtr entry(archive_entry_new2(disk_.get()), archive_entry_free);
    archive_entry_copy_pathname(entry.get(), name.c_str());
    // The source path tells the disk reader where the file lies, while the pathname is only what
    // the archive will show.
    archive_entry_copy_sourcepath(entry.get(), path.c_str());
    // Non-blocking, so a named pipe cannot stall the walk.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) return make_error(last_os_error());
    if (archive_read_disk_entry_from_file(disk_.get(), entry.get(), fd.get(), nullptr) !=
        ARCHIVE_OK)
      return make_error(archive_error_text(disk_.get()));
    // Sets the name again after the lookup, so the header carries the archive name whatever the
    // lookup did to the entry.
    archive_entry_copy_pathname(entry.get(), name.c_str());
    // libarchive's codes are negative and fall with severity, so this lets warnings pass and stops
    // on real failures.
    if (archive_write_header(writer_.get(), entry.get()) < ARCHIVE_WARN)
      return make_error(archive_error_text(writer_.get()));
    // Anything but a regular file, such as a named pipe, is stored as a header alone; its contents
    // are not read.
    if (archive_entry_filetype(entry.get()) != AE_IFREG) return {};
    std::array<char, 65536> buffer;
    for (;;) {
      const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return make_error(last_os_error());
      if (n == 0) break;
      if (archive_write_data(writer_.get(), buffer.data(), static_cast<std::size_t>(n)) < 0)
        return make_error(archive_error_text(writer_.get()));
    }
    return {};
  }

  Status finish() {
    // Compressed data still held in memory is written here, so a full disk may show up only now.
    if (archive_write_close(writer_.get()) != ARCHIVE_OK)
      return make_error(finish_error_text(writer_.get()));
    return {};
  }

 private:
  ArchivePtr writer_;
  DiskPtr disk_;
  bool opened_ = false;
};

// Drops as many leading parts as `source` has, without comparing them, so `path` must have been
// built by appending to `source`. With source "/v/Work", the path "/v/Work/a/b.md" loses "/", "v"
// and "Work" and gives "a/b.md".
std::string relative_name(const fs::path& path, const fs::path& source) {
  std::string rel;
  auto it = path.begin();
  for (auto s = source.begin(); s != source.end() && it != path.end(); ++s) ++it;
  for (; it != path.end(); ++it) {
    if (!rel.empty()) rel += '/';
    rel += path_to_text(*it);
  }
  return rel;
}

// Follows links, so a link and its target share one id. The walk uses this to end cycles and to
// recognise the archive.
std::optional<FileId> file_id(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

}  // namespace

Result<std::uint64_t> write_folder_archive(const fs::path& source, const fs::path& archive,
                                           const std::vector<std::string>& leave_out) {
  if (archive.has_parent_path())
    if (const auto ec = create_dirs(archive.parent_path())) return make_error(os_error_text(ec));
  UniqueFd fd(::open(archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd)
    return make_error(fmt::format("cannot create {}: {}", path_to_text(archive), last_os_error()));
  struct stat archive_st {};
  ::fstat(fd.get(), &archive_st);
  const FileId archive_id{archive_st.st_dev, archive_st.st_ino};

  // Declared after `fd`, so on an early return the writer is destroyed first, while the descriptor
  // is still open.
  ArchiveWriter writer(fd.get());
  if (!writer.opened()) return make_error(writer.open_error());
  const fs::path last = source.filename();
  // A source such as "." has no name worth storing, so its entries go under "vault"; "/v/Work"
  // gives "Work/...".
  const std::string root_name =
      last.empty() || last == "." || last == ".." ? "vault" : path_to_text(last);
  std::vector<fs::path> stack{source};
  std::set<FileId> entered;
  while (!stack.empty()) {
    const fs::path folder = std::move(stack.back());
    stack.pop_back();
    if (auto id = file_id(folder); id && !entered.insert(*id).second) continue;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A folder that cannot be listed is skipped and the walk goes on, unlike a file that cannot be
    // added, which ends the whole run.
    if (ec) continue;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const fs::path name = it->path().filename();
      const std::string& raw = name.native();
      // Names are compared, not paths, so "tmp" leaves out an entry of that name at every depth.
      // Both the converted and the raw form are tried, as they can differ for a name that is not
      // valid text.
      if (std::find(leave_out.begin(), leave_out.end(), path_to_text(name)) != leave_out.end() ||
          std::find(leave_out.begin(), leave_out.end(), raw) != leave_out.end())
        continue;
      const fs::path path = folder / name;
      // The path comparison catches the plain case; the id catches the archive reached by another
      // spelling or through a link.
      if (path == archive || file_id(path) == std::optional<FileId>(archive_id)) continue;
      std::error_code type_ec;
      if (fs::is_directory(fs::status(path, type_ec))) {
        stack.push_back(path);
        continue;
      }
      const std::string entry_name = root_name + "/" + relative_name(path, source);
      if (auto added = writer.add_file(path, entry_name); !added)
        return make_error(
            fmt::format("archive error on {}: {}", path_to_text(path), added.error()));
    }
  }
  if (auto done = writer.finish(); !done) return done.failure();
  // Releasing first keeps UniqueFd from closing the descriptor a second time. The close is checked
  // because some file systems report a failed write only here.
  if (::close(fd.release()) != 0) return make_error(last_os_error());
  struct stat st {};
  if (::stat(archive.c_str(), &st) != 0) return make_error(last_os_error());
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace kestro
