// File primitives of the note writer: replace through a temporary file and a
// rename, create without replacing, rename without replacing.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace kestro {

// The temporary file a note is written to before it replaces the note: the
// note's path with its extension replaced by "md.tmp" (Plan.md -> Plan.md.tmp).
std::filesystem::path note_temp_path(const std::filesystem::path& note);

// Writes `contents` to `temp` (created or truncated), flushes it to disk and
// renames it over `target`. On failure the target is untouched; a temporary
// file that could not be renamed stays where it is. A symbolic link at the
// temporary name is removed, never written through.
std::error_code replace_file_via(const std::filesystem::path& target,
                                 const std::filesystem::path& temp, std::string_view contents);

// A file written piece by piece that replaces `target` whole: the pieces go
// to `temp`, and only commit() renames them over the target. Unlike
// replace_file_via it does not wait for the disk: for files made again from
// other data on every request (the graph file), where a flush of hundreds
// of megabytes would cost more than the rest of the write. The first
// failure sticks; a file never committed stays at `temp`.
class ReplacingFile {
 public:
  ReplacingFile(std::filesystem::path target, std::filesystem::path temp);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  void write(std::string_view piece);
  std::error_code commit();
  // As commit, but where the target is a file or a link the two trade
  // places in one step and the replaced one is left at `temp` for the
  // caller to remove (`replaced_left` true): a rename over a file makes the
  // file system write the new one out before it returns.
  std::error_code commit_exchanging(bool& replaced_left);

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  std::error_code error_;
};

// Writes `contents` to a new file; EEXIST when the name is taken.
std::error_code create_new_file(const std::filesystem::path& path, std::string_view contents);

// Writes `contents` to `path`, creating or truncating it in place.
std::error_code write_file_in_place(const std::filesystem::path& path, std::string_view contents);

// Renames without replacing: EEXIST when `to` exists. Source and target the
// same path succeed without a call. Where the file system refuses the flag,
// checks first and then renames.
std::error_code rename_no_replace(const std::filesystem::path& from,
                                  const std::filesystem::path& to);

// Writes a temporary file as replace_file_via does, without flushing it.
std::error_code write_temp_file(const std::filesystem::path& temp, std::string_view contents);

// Flushes every written file of the file system holding `path` to disk
// (syncfs): one wait for a batch of files written with write_file_in_place.
std::error_code sync_file_system(const std::filesystem::path& path);
// Flushes one file to disk.
std::error_code sync_file(const std::filesystem::path& path);

// Reads a whole file.
std::error_code read_file(const std::filesystem::path& path, std::string& out);

// Whether anything is at `path`, following links (a broken link is nothing).
bool path_exists(const std::filesystem::path& path);

// The error of the system call that just failed (errno).
std::error_code errno_code();
// Writes all of `contents` to an open file, going on after EINTR.
std::error_code write_all(int fd, std::string_view contents);

// Creates a folder with all missing parents (0777 before the umask); an
// existing folder is no error.
std::error_code create_dirs(const std::filesystem::path& path);

}  // namespace kestro
