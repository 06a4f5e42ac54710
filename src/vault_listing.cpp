/*
 * Turns a folder tree of markdown notes into note records, and reads or looks up single notes. A
 * walk lists one folder completely, then takes its entries in turn: subfolders recurse, while note
 * files are read, checked as UTF-8, split at the front matter and handed to a sink that keeps the
 * whole note or just its metadata. The levels of a walk share the chain of folders above them,
 * which is what stops link cycles. A walk logs and skips a note it cannot read, whereas reading a
 * single note returns the error.
 */
#include "vault_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "frontmatter.hpp"
#include "logger.hpp"
#include "text.hpp"

namespace kestro {

namespace fs = std::filesystem;

// The ending must be exactly "md" after the last dot: "a.b.md" passes, "Plan.MD" does not, and
// ".md" fails because its dot is at position 0.
bool is_note_file_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot > 0 && name.substr(dot + 1) == "md";
}

namespace {

// Closes the descriptor on every way out of the reader; it is built only once open has succeeded,
// so fd is valid.
struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

}  // namespace

Result<std::string> read_utf8_file(const fs::path& path) {
  // Opened without blocking and checked before reading, so that a named
  // pipe or a device file with a note's name cannot stall a listing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return make_error(last_os_error());
  const FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return make_error(last_os_error());
  // A folder passes this check on purpose of the read below, which then fails with the system's
  // own error for folders.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return make_error(kNotRegularFileText);
  std::string text;
  // The size is only a hint for the allocation; the loop reads until end of file, so a file that
  // grows or shrinks meanwhile still works.
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return make_error(last_os_error());
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  // Checked on the joined text, since a multi-byte character can straddle two reads of the buffer.
  if (!is_valid_utf8(text)) return make_error(kInvalidUtf8Text);
  return text;
}

namespace {

// A folder by device and inode, so that a link back to a folder being
// walked is recognised whatever path leads to it.
struct FolderId {
  // An inode number is unique only within its device, so both are compared.
  dev_t dev;
  ino_t ino;
  bool operator==(const FolderId&) const = default;
};

struct FolderEntry {
  std::string name;  // raw bytes
  unsigned char type;
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The entries of a folder in listing order, without "." and "..", unless
// the folder is one of `ancestors` (a link cycle). The folder is closed
// before its subfolders are walked, so deep trees do not hold one
// descriptor per level.
bool list_folder(const fs::path& folder, const std::vector<FolderId>& ancestors, FolderId& id,
                 std::vector<FolderEntry>& entries) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return false;
  struct stat st {};
  if (::fstat(::dirfd(dir.get()), &st) != 0) return false;
  // Set before the cycle check, but the caller uses it only when the result is true.
  id = FolderId{st.st_dev, st.st_ino};
  if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back(FolderEntry{std::string(name), entry->d_type});
  }
  return true;
}

// Whether an entry is a folder, following symbolic links.
bool is_folder_entry(const fs::path& path, unsigned char type) {
  if (type == DT_DIR) return true;
  // Some file systems report DT_UNKNOWN, so that case needs a stat as well as links do. A dangling
  // link fails the stat and counts as no folder.
  if (type != DT_LNK && type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// `ancestors` holds the folders on the current path, not all those visited. A link inside "a" back
// to "a" is refused, but two sibling links to one folder are both walked, and its notes are then
// delivered twice.
template <class Sink>
void walk_folder(const Vault& vault, const fs::path& folder, std::vector<FolderId>& ancestors,
                 Sink& sink) {
  FolderId id{};
  std::vector<FolderEntry> entries;
  if (!list_folder(folder, ancestors, id, entries)) return;
  ancestors.push_back(id);
  for (const FolderEntry& entry : entries) {
    const fs::path path = folder / entry.name;
    // The lossy name serves the name tests; the path keeps the raw bytes, without which a file
    // with a non-UTF-8 name could not be opened.
    const std::string name = lossy_utf8(entry.name);
    if (is_folder_entry(path, entry.type)) {
      // Hidden and underscore names are skipped for subfolders only: the starting folder and note
      // files such as "_x.md" are not tested. The continue below also keeps a folder named "x.md"
      // from being read as a note.
      if (!starts_with(name, ".") && !starts_with(name, "_")) walk_folder(vault, path, ancestors, sink);
      continue;
    }
    if (!is_note_file_name(name)) continue;
    auto text = read_utf8_file(path);
    if (!text) {
      log_warn("vault", fmt::format("unreadable note: {}", path_to_text(path)));
      continue;
    }
    FrontmatterSplit split = split_front_matter(*text);
    sink(build_note_meta(vault, path, split.frontmatter), std::move(split.body));
  }
  // Balances the push above; the early return comes before that push, so the chain stays correct
  // for the next sibling.
  ancestors.pop_back();
}

}  // namespace

// Appends to `out` without clearing it. A folder that cannot be opened adds nothing and reports no
// error.
void walk_notes(const Vault& vault, const fs::path& folder, std::vector<Note>& out) {
  std::vector<FolderId> ancestors;
  auto sink = [&](NoteMeta meta, std::string body) {
    out.push_back(Note{std::move(meta), std::move(body)});
  };
  walk_folder(vault, folder, ancestors, sink);
}

// Each file is still read and split in full; dropping the bodies saves memory, not reading.
void walk_note_metas(const Vault& vault, const fs::path& folder, std::vector<NoteMeta>& out) {
  std::vector<FolderId> ancestors;
  auto sink = [&](NoteMeta meta, std::string) { out.push_back(std::move(meta)); };
  walk_folder(vault, folder, ancestors, sink);
}

std::vector<Note> load_workspace_notes(const Vault& vault) {
  std::vector<Note> notes;
  walk_notes(vault, workspace_dir(vault), notes);
  sort_notes(notes);
  return notes;
}

std::vector<NoteMeta> load_workspace_note_metas(const Vault& vault) {
  std::vector<NoteMeta> metas;
  walk_note_metas(vault, workspace_dir(vault), metas);
  sort_note_metas(metas);
  return metas;
}

// An exact path wins over any name, so a reference that is one note's path is never ambiguous.
// "Plans\Q1" is tried as "Plans/Q1" and "Plans/Q1.md" before names are compared.
Result<std::string> find_note(const Vault& vault, std::string_view reference) {
  const std::vector<NoteMeta> metas = load_workspace_note_metas(vault);
  const std::string query = replace_all(reference, "\\", "/");
  const std::string file_form = ends_with(query, ".md") ? query : query + ".md";
  for (const NoteMeta& meta : metas)
    if (meta.path == query || meta.path == file_form) return meta.path;

  const std::string stem = strip_md_extension(query);
  std::vector<std::string> matches;
  for (const NoteMeta& meta : metas)
    if (ascii_iequals(meta.name, stem)) matches.push_back(meta.path);
  // A name must fit exactly one note; with several, the error lists their paths so that the caller
  // can choose one.
  if (matches.size() == 1) return matches.front();
  if (matches.empty()) return make_error(fmt::format("no note matches '{}'", reference));
  return make_error(fmt::format("'{}' is ambiguous: {}", reference, fmt::join(matches, ", ")));
}

namespace {

struct ReadNote {
  fs::path file;
  std::string text;
};

// A path that does not resolve returns its error unchanged, while a read failure is prefixed with
// the note path as the caller gave it.
Result<ReadNote> resolve_and_read(const Vault& vault, std::string_view note_path) {
  auto file = resolve_note_path(vault, note_path);
  if (!file) return make_error(file.error());
  auto text = read_utf8_file(*file);
  if (!text) return make_error(fmt::format("cannot read {}: {}", note_path, text.error()));
  return ReadNote{std::move(*file), std::move(*text)};
}

}  // namespace

Result<std::string> read_note_text(const Vault& vault, std::string_view note_path) {
  auto read = resolve_and_read(vault, note_path);
  if (!read) return make_error(read.error());
  return std::move(read->text);
}

Result<Note> load_note(const Vault& vault, std::string_view note_path) {
  auto read = resolve_and_read(vault, note_path);
  if (!read) return make_error(read.error());
  FrontmatterSplit split = split_front_matter(read->text);
  return Note{build_note_meta(vault, read->file, split.frontmatter), std::move(split.body)};
}

}  // namespace kestro
