#include "vault/vault_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "markdown/markdown.hpp"
#include "config/config.hpp"
#include "base/parallel_for.hpp"
#include "base/text.hpp"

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

Result<std::string> read_utf8_file(const fs::path& path) {
  // Opened without blocking and checked before reading, so that a named
  // pipe or a device file with a note's name cannot stall a listing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return make_error(last_os_error());
  const FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return make_error(last_os_error());
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return make_error(kNotRegularFileText);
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

// A folder by device and inode, so that a folder reached again through a
// link is recognised whatever path leads to it.
struct FolderId {
  dev_t dev;
  ino_t ino;
  auto operator<=>(const FolderId&) const = default;
};

// The folders a walk has entered. Each is walked once: a link back to a
// folder being walked would loop, and links to folders already walked
// elsewhere (two links to one folder, level after level) would multiply
// the walk.
using WalkedFolders = std::set<FolderId>;

struct FolderEntry {
  std::string name;  // raw bytes
  unsigned char type;
};

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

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

// Calls `visit` with the file path of every note file below `folder`, in
// walk order, before anything is read; stops when `visit` returns false.
// Returns false when it was stopped.
template <class Visit>
bool walk_note_files(const std::string& folder, WalkedFolders& walked, Visit& visit) {
  std::vector<FolderEntry> entries;
  if (!list_folder(folder, walked, entries)) return true;
  for (const FolderEntry& entry : entries) {
    std::string path = joined_path(folder, entry.name);
    bool going = true;
    if (is_folder_entry(path, entry.type)) {
      if (is_walked_folder_name(entry.name)) going = walk_note_files(path, walked, visit);
    } else if (is_note_file_name(entry.name)) {
      going = visit(std::move(path));
    }
    if (!going) return false;
  }
  return true;
}

template <class Visit>
void for_each_note_file(const fs::path& folder, Visit visit) {
  WalkedFolders walked;
  walk_note_files(folder.native(), walked, visit);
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

// A note as the walk reads it; empty when the file is unreadable.
template <class Item>
std::optional<Item> read_listed_note(const Vault& vault, const fs::path& file) {
  auto text = read_utf8_file(file);
  if (!text) return std::nullopt;
  FrontmatterSplit split = split_front_matter(*text);
  NoteMeta meta = build_note_meta(vault, file, split.frontmatter);
  if constexpr (std::is_same_v<Item, Note>)
    return Note{std::move(meta), std::move(split.body)};
  else
    return meta;
}

// Reading and parsing dominate a listing, so large folders are read by a
// few threads. Each file's result lands in its own slot; the warnings and
// the list follow walk order afterwards, as a one-thread walk gives them.
constexpr std::size_t kFilesPerThread = 64;

template <class Item>
void read_listed_notes(const Vault& vault, const fs::path& folder, std::vector<Item>& out) {
  const std::vector<std::string> files = note_files_below(folder);
  std::vector<std::optional<Item>> slots(files.size());
  parallel_for(files.size(), kFilesPerThread, [&](std::size_t i) {
    slots[i] = read_listed_note<Item>(vault, fs::path(files[i]));
  });

  out.reserve(out.size() + files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (slots[i])
      out.push_back(std::move(*slots[i]));
    else
      warn_unreadable(fs::path(files[i]));
  }
}

// Whether a file the walk yields is listed: it reads as UTF-8 text.
bool is_listable(const fs::path& file) {
  if (read_utf8_file(file)) return true;
  warn_unreadable(file);
  return false;
}

// What the lookup compares, taken from the file path alone.
struct NoteKey {
  fs::path file;
  std::string path;
  std::string name;
  std::string category;
};

}  // namespace

void walk_notes(const Vault& vault, const fs::path& folder, std::vector<Note>& out) {
  read_listed_notes(vault, folder, out);
}

void walk_note_metas(const Vault& vault, const fs::path& folder, std::vector<NoteMeta>& out) {
  read_listed_notes(vault, folder, out);
}

std::vector<Note> load_workspace_notes(const Vault& vault) {
  std::vector<Note> notes;
  walk_notes(vault, workspace_dir(vault), notes);
  sort_notes(notes);
  return notes;
}

void visit_workspace_note_files(const Vault& vault, const NoteFileVisitor& visit) {
  const std::vector<std::string> files = note_files_below(workspace_dir(vault));
  std::vector<char> unreadable(files.size(), 0);
  parallel_for_workers(files.size(), kFilesPerThread, [&](std::size_t worker, std::size_t i) {
    const fs::path file(files[i]);
    auto text = read_utf8_file(file);
    if (!text) {
      unreadable[i] = 1;
      return;
    }
    visit(worker, i, file, std::move(*text));
  });
  for (std::size_t i = 0; i < files.size(); ++i)
    if (unreadable[i]) warn_unreadable(fs::path(files[i]));
}

void visit_workspace_notes(const Vault& vault, const NoteVisitor& visit) {
  visit_workspace_note_files(
      vault, [&](std::size_t worker, std::size_t i, const fs::path& file, std::string text) {
        FrontmatterSplit split = split_front_matter(text);
        NoteMeta meta = build_note_meta(vault, file, split.frontmatter);
        visit(worker, i, Note{std::move(meta), std::move(split.body)});
      });
}

std::vector<NoteMeta> load_workspace_note_metas(const Vault& vault) {
  std::vector<NoteMeta> metas;
  walk_note_metas(vault, workspace_dir(vault), metas);
  sort_note_metas(metas);
  return metas;
}

namespace {

std::optional<NoteMetaCache::FileState> file_state(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  constexpr std::int64_t kNs = 1000000000;
  return NoteMetaCache::FileState{
      static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
      static_cast<std::uint64_t>(st.st_size),
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec,
      static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec};
}

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Whether a file seen in `state` before a read that began at `started`
// may be taken as unchanged while it keeps that state: a change later than
// a second before the read may share its time with the state seen.
bool is_trusted(const std::optional<NoteMetaCache::FileState>& state, std::int64_t started) {
  constexpr std::int64_t kTrustedAge = 1000000000;
  return state && state->ctime_ns + kTrustedAge < started;
}

}  // namespace

void NoteMetaCache::follow_workspace(const Vault& vault) {
  const std::string workspace = workspace_dir(vault).native() + '\n' + vault.workspace;
  if (workspace_ == workspace) return;
  entries_.clear();
  listed_files_.clear();
  listed_.reset();
  workspace_ = workspace;
}

std::vector<Note> load_workspace_notes(const Vault& vault, NoteMetaCache& cache) {
  std::lock_guard lock(cache.mutex_);
  cache.follow_workspace(vault);
  const std::vector<std::string> files = note_files_below(workspace_dir(vault));
  const std::int64_t started = now_ns();
  const std::uint64_t generation = ++cache.generation_;
  std::vector<std::optional<NoteMetaCache::FileState>> states(files.size());
  std::vector<std::optional<Note>> slots(files.size());
  parallel_for(files.size(), kFilesPerThread, [&](std::size_t i) {
    states[i] = file_state(files[i]);
    slots[i] = read_listed_note<Note>(vault, fs::path(files[i]));
  });

  // Every file is read, so the cache keeps exactly what this reading saw.
  cache.entries_.clear();
  std::vector<Note> notes;
  notes.reserve(files.size());
  bool all_kept = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!slots[i]) {
      warn_unreadable(fs::path(files[i]));
      all_kept = false;
      continue;
    }
    if (is_trusted(states[i], started))
      cache.entries_.insert_or_assign(files[i],
                                      NoteMetaCache::Entry{*states[i], slots[i]->meta, generation});
    else
      all_kept = false;
    notes.push_back(std::move(*slots[i]));
  }
  sort_notes(notes);
  // The list is handed out again only while every file is held unchanged,
  // which a file not kept now never is.
  cache.listed_.reset();
  cache.listed_files_.clear();
  if (all_kept) {
    std::vector<NoteMeta> metas;
    metas.reserve(notes.size());
    for (const Note& note : notes) metas.push_back(note.meta);
    cache.listed_ = std::make_shared<const std::vector<NoteMeta>>(std::move(metas));
    cache.listed_files_ = files;
  }
  return notes;
}

void visit_workspace_notes(const Vault& vault, NoteMetaCache& cache, const NoteVisitor& visit) {
  std::lock_guard lock(cache.mutex_);
  cache.follow_workspace(vault);
  const std::vector<std::string> files = note_files_below(workspace_dir(vault));
  const std::int64_t started = now_ns();
  const std::uint64_t generation = ++cache.generation_;
  std::vector<std::optional<NoteMetaCache::FileState>> states(files.size());
  std::vector<std::optional<NoteMeta>> metas(files.size());
  parallel_for_workers(files.size(), kFilesPerThread, [&](std::size_t worker, std::size_t i) {
    states[i] = file_state(files[i]);
    auto note = read_listed_note<Note>(vault, fs::path(files[i]));
    if (!note) return;
    metas[i] = note->meta;
    visit(worker, i, std::move(*note));
  });

  // As load_workspace_notes keeps them: every file was read.
  cache.entries_.clear();
  std::vector<NoteMeta> listed;
  listed.reserve(files.size());
  bool all_kept = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!metas[i]) {
      warn_unreadable(fs::path(files[i]));
      all_kept = false;
      continue;
    }
    if (is_trusted(states[i], started))
      cache.entries_.insert_or_assign(files[i],
                                      NoteMetaCache::Entry{*states[i], *metas[i], generation});
    else
      all_kept = false;
    listed.push_back(std::move(*metas[i]));
  }
  sort_note_metas(listed);
  cache.listed_.reset();
  cache.listed_files_.clear();
  if (all_kept) {
    cache.listed_ = std::make_shared<const std::vector<NoteMeta>>(std::move(listed));
    cache.listed_files_ = files;
  }
}

std::shared_ptr<const std::vector<NoteMeta>> load_workspace_note_metas(const Vault& vault,
                                                                       NoteMetaCache& cache) {
  std::lock_guard lock(cache.mutex_);
  cache.follow_workspace(vault);
  const fs::path folder = workspace_dir(vault);
  const std::vector<std::string> files = note_files_below(folder);
  const std::int64_t started = now_ns();
  const std::uint64_t generation = ++cache.generation_;
  // The map is only looked up while the threads run: each marks the entry
  // of its own file as seen, and fresh reads wait in their slots.
  std::vector<const NoteMeta*> held(files.size(), nullptr);
  std::vector<std::optional<NoteMetaCache::Entry>> read(files.size());
  std::vector<char> trusted(files.size(), 0);
  parallel_for(files.size(), kFilesPerThread, [&](std::size_t i) {
    const auto state = file_state(files[i]);
    if (state) {
      const auto kept = cache.entries_.find(files[i]);
      if (kept != cache.entries_.end() && kept->second.state == *state) {
        kept->second.seen = generation;
        held[i] = &kept->second.meta;
        return;
      }
    }
    auto meta = read_listed_note<NoteMeta>(vault, fs::path(files[i]));
    if (!meta) return;
    trusted[i] = is_trusted(state, started) ? 1 : 0;
    read[i] = NoteMetaCache::Entry{state.value_or(NoteMetaCache::FileState{}), std::move(*meta),
                                   generation};
  });

  // Every file held unchanged: the entries were all seen, nothing is to be
  // dropped, and the list is the last one.
  const bool all_held = std::all_of(held.begin(), held.end(), [](const NoteMeta* m) { return m; });
  if (all_held && cache.listed_ && files == cache.listed_files_) return cache.listed_;

  std::vector<NoteMeta> metas;
  metas.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (held[i]) {
      metas.push_back(*held[i]);
    } else if (read[i]) {
      metas.push_back(read[i]->meta);
      if (trusted[i]) cache.entries_.insert_or_assign(files[i], std::move(*read[i]));
    } else {
      warn_unreadable(fs::path(files[i]));
    }
  }
  // Gone, changed too recently or unreadable now: read again next time.
  std::erase_if(cache.entries_, [&](const auto& entry) { return entry.second.seen != generation; });
  sort_note_metas(metas);
  // Handed out again only while every file is held, that is while each
  // file's entry is the one this list was made from.
  cache.listed_ = std::make_shared<const std::vector<NoteMeta>>(std::move(metas));
  cache.listed_files_ = files;
  return cache.listed_;
}

bool workspace_has_notes(const Vault& vault) {
  bool found = false;
  for_each_note_file(workspace_dir(vault), [&](const fs::path& file) {
    found = is_listable(file);
    return !found;
  });
  return found;
}

std::size_t count_workspace_notes(const Vault& vault) {
  std::size_t count = 0;
  for_each_note_file(workspace_dir(vault), [&](const fs::path& file) {
    if (is_listable(file)) ++count;
    return true;
  });
  return count;
}

namespace {

// Walks as the listing does up to the entry `pieces` names below
// `folder`, and answers its path when the walk lists it there: each piece
// is an entry of the folder before it, byte for byte (a file system that
// ignores letter case opens what the walk would not list), folders up to
// the last, and no folder on the way was walked already under another
// path. So whatever the walk takes before that entry is walked too, for
// the folders it enters; what comes after it is never read.
std::optional<std::string> walk_up_to(std::string folder,
                                      const std::vector<std::string_view>& pieces) {
  WalkedFolders walked;
  const auto skip_notes = [](const std::string&) { return true; };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::vector<FolderEntry> entries;
    if (!list_folder(folder, walked, entries)) return std::nullopt;
    const bool last = i + 1 == pieces.size();
    bool found = false;
    for (const FolderEntry& entry : entries) {
      std::string path = joined_path(folder, entry.name);
      const bool is_folder = is_folder_entry(path, entry.type);
      if (entry.name == pieces[i]) {
        if (is_folder == last) return std::nullopt;
        folder = std::move(path);
        found = true;
        break;
      }
      if (is_folder && is_walked_folder_name(entry.name)) walk_note_files(path, walked, skip_notes);
    }
    if (!found) return std::nullopt;
  }
  return folder;
}

// The pieces of a query of the plain form the walk yields, or none.
std::optional<std::vector<std::string_view>> plain_note_path_pieces(std::string_view query) {
  if (!is_valid_utf8(query) || !ends_with(query, ".md")) return std::nullopt;
  std::vector<std::string_view> pieces = split(query, '/');
  for (std::string_view piece : pieces)
    if (piece.empty() || piece.front() == '.' || piece.front() == '_') return std::nullopt;
  if (!is_note_file_name(pieces.back())) return std::nullopt;
  return pieces;
}

}  // namespace

std::optional<std::string> find_listed_note_path(const Vault& vault, std::string_view query) {
  const auto pieces = plain_note_path_pieces(query);
  if (!pieces) return std::nullopt;
  // The walk's own path text, built as the walk joins it.
  const auto path = walk_up_to(workspace_dir(vault).native(), *pieces);
  if (!path) return std::nullopt;
  // A note that does not read is left out of the listing with a warning,
  // which the full rule writes.
  if (!read_utf8_file(*path)) return std::nullopt;
  std::string relative = workspace_relative_path(vault, fs::path(*path));
  if (relative != query) return std::nullopt;
  return relative;
}

// The lookup compares paths and names only, and those come from the file
// paths; so the walk reads no file, and only the notes that match are read
// to learn whether they are listed at all. Filtering keeps walk order and
// the sort is stable, so the matches come in note order as in the full
// list.
Result<std::string> find_note(const Vault& vault, std::string_view reference) {
  const std::string query = replace_all(reference, "\\", "/");
  const std::string file_form = ends_with(query, ".md") ? query : query + ".md";
  // A path the walk would list is the one path match; no walk is needed.
  if (auto listed = find_listed_note_path(vault, file_form)) return std::move(*listed);
  const std::string stem = strip_md_extension(query);

  std::vector<NoteKey> path_matches;
  std::vector<NoteKey> name_matches;
  for_each_note_file(workspace_dir(vault), [&](std::string file) {
    // Cheap tests on the file name first: a name match needs the name, and
    // a path match needs the query to end with the path's last piece.
    const std::string_view file_name = std::string_view(file).substr(file.rfind('/') + 1);
    std::string last_piece = replace_all(lossy_utf8(file_name), "\\", "/");
    const bool maybe_path = ends_with(query, last_piece) || ends_with(file_form, last_piece);
    const bool by_name = ascii_iequals(lossy_utf8(file_name.substr(0, file_name.rfind('.'))), stem);
    if (!maybe_path && !by_name) return true;
    NoteKey key{fs::path(std::move(file)), {}, {}, {}};
    key.path = workspace_relative_path(vault, key.file);
    key.name = note_name_of(key.file);
    const bool by_path = key.path == query || key.path == file_form;
    if (!by_path && !by_name) return true;
    key.category = note_category_of(key.path);
    if (by_path && by_name) name_matches.push_back(key);
    (by_path ? path_matches : name_matches).push_back(std::move(key));
    return true;
  });

  auto note_order = [](std::vector<NoteKey>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const NoteKey& a, const NoteKey& b) {
      if (const int c = a.category.compare(b.category); c != 0) return c < 0;
      return a.name.compare(b.name) < 0;
    });
  };
  note_order(path_matches);
  for (const NoteKey& key : path_matches)
    if (is_listable(key.file)) return key.path;

  note_order(name_matches);
  std::vector<std::string> matches;
  for (const NoteKey& key : name_matches)
    if (is_listable(key.file)) matches.push_back(key.path);
  if (matches.size() == 1) return matches.front();
  if (matches.empty())
    return make_error(ErrorKind::not_found, fmt::format("no note matches '{}'", reference));
  return make_error(ErrorKind::ambiguous,
                    fmt::format("'{}' is ambiguous: {}", reference, fmt::join(matches, ", ")));
}

namespace {

struct ReadNote {
  fs::path file;
  std::string text;
};

Result<ReadNote> resolve_and_read(const Vault& vault, std::string_view note_path) {
  auto file = resolve_note_path(vault, note_path);
  if (!file) return file.failure();
  auto text = read_utf8_file(*file);
  if (!text) return make_error(fmt::format("cannot read {}: {}", note_path, text.error()));
  return ReadNote{std::move(*file), std::move(*text)};
}

}  // namespace

std::vector<NoteMeta> retain_notes_in_category(std::vector<NoteMeta> notes,
                                               std::string_view category) {
  std::erase_if(notes,
                [&](const NoteMeta& meta) { return !ascii_iequals(meta.category, category); });
  return notes;
}

Result<std::string> read_note_text(const Vault& vault, std::string_view note_path) {
  auto read = resolve_and_read(vault, note_path);
  if (!read) return read.failure();
  return std::move(read->text);
}

Result<Note> load_note(const Vault& vault, std::string_view note_path) {
  auto read = resolve_and_read(vault, note_path);
  if (!read) return read.failure();
  FrontmatterSplit split = split_front_matter(read->text);
  return Note{build_note_meta(vault, read->file, split.frontmatter), std::move(split.body)};
}

}  // namespace kestro
