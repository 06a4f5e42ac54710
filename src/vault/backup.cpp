#include "vault/backup.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include <fmt/format.h>

#include "base/text.hpp"
#include "platform/fs_write.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {
thread_local bool t_plugin_running = false;
// A stamp's length: "%Y%m%d-%H%M%S%3f".
constexpr std::size_t kStampLength = 18;
}  // namespace

bool plugin_running() {
  return t_plugin_running;
}
void set_plugin_running(bool running) {
  t_plugin_running = running;
}

fs::path note_backups_dir(const fs::path& workspace_folder, std::string_view note_path) {
  // Joined as text: the note path is always relative and kept as given.
  return fs::path(workspace_folder.native() + "/" + kBackupsFolderName + "/" +
                  std::string(note_path));
}

std::uint64_t fnv1a_64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string backup_extension(std::string_view note_path) {
  const std::size_t slash = note_path.rfind('/');
  const std::string_view last =
      slash == std::string_view::npos ? note_path : note_path.substr(slash + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "md";
  const std::string_view ext = last.substr(dot + 1);
  return is_valid_utf8(ext) ? std::string(ext) : "md";
}

namespace {

bool backups_switched_off() {
  if (plugin_running()) return true;
  const char* skip = std::getenv("KESTRO_SKIP_BACKUP");
  return skip != nullptr && is_valid_utf8(skip);
}

// The note-path rules of the vault: a copy never lands outside the
// workspace's backups folder.
bool is_relative_note_path(std::string_view note_path) {
  // The system reads a path only up to a NUL.
  if (note_path.empty() || note_path.find('\0') != std::string_view::npos) return false;
  const std::string normal = replace_all(note_path, "\\", "/");
  if (normal.front() == '/') return false;
  for (std::string_view piece : split(normal, '/'))
    if (piece == "." || piece == "..") return false;
  return true;
}

std::error_code write_and_close(int fd, std::string_view bytes, BackupFlush flush) {
  std::error_code ec = write_all(fd, bytes);
  if (!ec && flush == BackupFlush::now && ::fsync(fd) != 0) ec = errno_code();
  if (::close(fd) != 0 && !ec) ec = errno_code();
  return ec;
}

// Writes the copy to a fresh temporary file in the workspace's backups
// folder, outside every note's own folder, so that an interrupted copy is
// never listed as a backup.
std::error_code write_temp_copy(const fs::path& backups_root, std::string_view bytes,
                                BackupFlush flush, fs::path& temp) {
  static std::atomic<unsigned> sequence{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = backups_root / fmt::format(".incoming-{}-{}.tmp", ::getpid(), sequence.fetch_add(1));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno_code();
    }
    const std::error_code ec = write_and_close(fd, bytes, flush);
    if (ec) ::unlink(temp.c_str());
    return ec;
  }
  return {EEXIST, std::system_category()};
}

// Renames without ever replacing `to`; where the file system knows no
// RENAME_NOREPLACE, a hard link (which fails on a taken name just the same)
// and an unlink do the move.
std::error_code move_without_replacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno_code();
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return {};
  }
  if (errno == EPERM || errno == ENOTSUP) return rename_no_replace(from, to);  // no hard links
  return errno_code();
}

// Moves the temporary copy to the first free stamped name, never replacing
// a copy that is already there.
std::error_code move_to_stamped_name(const fs::path& temp, const fs::path& folder,
                                     std::string_view stamp, std::string_view ext,
                                     std::string& name) {
  for (std::uint64_t counter = 0;; ++counter) {
    name = counter == 0 ? fmt::format("{}.{}", stamp, ext)
                        : fmt::format("{}-{}.{}", stamp, counter, ext);
    const fs::path target = folder / name;
    if (path_exists(target)) continue;
    const std::error_code ec = move_without_replacing(temp, target);
    if (ec.value() == EEXIST) continue;
    return ec;
  }
}

}  // namespace

Result<std::string> store_backup_copy(const fs::path& workspace_folder, std::string_view note_path,
                                      std::string_view bytes, std::string_view stamp,
                                      BackupFlush flush) {
  if (!is_relative_note_path(note_path))
    return make_error(ErrorKind::invalid_path, fmt::format("invalid note path: {}", note_path));
  const fs::path folder = note_backups_dir(workspace_folder, note_path);
  if (const auto ec = create_dirs(folder)) return make_error(os_error_text(ec));
  fs::path temp;
  if (const auto ec = write_temp_copy(workspace_folder / kBackupsFolderName, bytes, flush, temp))
    return make_error(os_error_text(ec));
  std::string name;
  if (const auto ec =
          move_to_stamped_name(temp, folder, stamp, backup_extension(note_path), name)) {
    ::unlink(temp.c_str());
    return make_error(os_error_text(ec));
  }
  return name;
}

namespace {

// The name a moved copy takes where its own is taken: the counter rule of
// new copies on the copy's stamp (a counter it carried already dropped)
// and its extension.
std::string name_with_counter(std::string_view file_name, std::uint64_t counter) {
  const std::size_t dot = file_name.find('.');
  std::string_view stem = file_name.substr(0, dot);
  const std::string_view rest = dot == std::string_view::npos ? "" : file_name.substr(dot);
  if (stem.size() > kStampLength + 1 && stem[kStampLength] == '-' &&
      stem.find_first_not_of("0123456789", kStampLength + 1) == std::string_view::npos)
    stem = stem.substr(0, kStampLength);
  return fmt::format("{}-{}{}", stem, counter, rest);
}

// Moves one copy into `folder` under its own name, or the first free name
// of the counter rule; never replaces a file there.
std::error_code move_copy_keeping_both(const fs::path& from, const fs::path& folder,
                                       const std::string& name) {
  for (std::uint64_t counter = 0;; ++counter) {
    const fs::path target = folder / (counter == 0 ? name : name_with_counter(name, counter));
    if (path_exists(target)) continue;
    const std::error_code ec = move_without_replacing(from, target);
    if (ec.value() != EEXIST) return ec;
  }
}

std::optional<std::pair<dev_t, ino_t>> folder_identity(const fs::path& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::pair{st.st_dev, st.st_ino};
}

}  // namespace

Status move_note_backups(const fs::path& workspace_folder, std::string_view from_note_path,
                         std::string_view to_note_path) {
  if (!is_relative_note_path(from_note_path) || !is_relative_note_path(to_note_path))
    return make_error(ErrorKind::invalid_path, "invalid note path");
  const fs::path old_folder = note_backups_dir(workspace_folder, from_note_path);
  const fs::path new_folder = note_backups_dir(workspace_folder, to_note_path);
  const auto old_id = folder_identity(old_folder);
  if (!old_id) return {};
  // The copies only: a folder inside holds the copies of the notes of a
  // category folder of that name, which stay where they are.
  std::vector<std::string> copies;
  std::error_code ec;
  for (fs::directory_iterator it(old_folder, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat own {};
    if (::lstat(it->path().c_str(), &own) == 0 && !S_ISDIR(own.st_mode))
      copies.push_back(it->path().filename().native());
  }
  if (ec) return make_error(os_error_text(ec));
  if (!copies.empty()) {
    if (const auto made = create_dirs(new_folder)) return make_error(os_error_text(made));
    // One folder under two names (letter case on a file system that
    // ignores it): nothing to move.
    if (folder_identity(new_folder) == old_id) return {};
  }
  // Each copy is renamed on its own, never over another: whenever the move
  // stops, every copy is whole in one of the two folders.
  std::error_code first_error;
  std::sort(copies.begin(), copies.end());
  for (const std::string& name : copies) {
    const auto moved = move_copy_keeping_both(old_folder / name, new_folder, name);
    if (moved && !first_error) first_error = moved;
  }
  ::rmdir(old_folder.c_str());  // only when nothing is left in it
  if (first_error) return make_error(os_error_text(first_error));
  return {};
}

namespace {

Result<std::optional<fs::path>> take_backup(const fs::path& workspace_folder,
                                            std::string_view note_path, const fs::path& note_file,
                                            std::optional<std::string_view> new_content,
                                            BackupFlush flush) {
  if (backups_switched_off()) return std::optional<fs::path>();
  std::string old_bytes;
  if (read_file(note_file, old_bytes)) return std::optional<fs::path>();
  if (new_content && fnv1a_64(old_bytes) == fnv1a_64(*new_content))
    return std::optional<fs::path>();
  auto stored = store_backup_copy(workspace_folder, note_path, old_bytes,
                                  format_local_time_now("%Y%m%d-%H%M%S%3f"), flush);
  if (!stored) return stored.failure();
  return std::optional<fs::path>(note_backups_dir(workspace_folder, note_path) / *stored);
}

}  // namespace

Status backup_before_write(const fs::path& workspace_folder, std::string_view note_path,
                           const fs::path& note_file, std::optional<std::string_view> new_content) {
  auto taken = take_backup(workspace_folder, note_path, note_file, new_content, BackupFlush::now);
  if (!taken) return taken.failure();
  return {};
}

Result<std::optional<fs::path>> backup_before_write_unflushed(
    const fs::path& workspace_folder, std::string_view note_path, const fs::path& note_file,
    std::optional<std::string_view> new_content) {
  return take_backup(workspace_folder, note_path, note_file, new_content, BackupFlush::by_caller);
}

namespace {

// The rest of a long stem after its leading '-': an unsigned 32-bit
// decimal with an optional '+', else 0.
std::uint32_t parse_suffix(std::string_view rest) {
  while (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  std::uint32_t value = 0;
  if (rest.empty()) return 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (ec != std::errc() || end != rest.data() + rest.size()) return 0;
  return value;
}

std::string display_stamp(std::string_view key) {
  if (key.size() < 15) return lossy_utf8(key);
  return lossy_utf8(fmt::format("{}-{}-{} {}:{}:{}", key.substr(0, 4), key.substr(4, 2),
                                key.substr(6, 2), key.substr(9, 2), key.substr(11, 2),
                                key.substr(13, 2)));
}

}  // namespace

KeyedBackupEntry backup_entry_keys(std::string_view file_name) {
  KeyedBackupEntry keyed;
  keyed.entry.fileName = lossy_utf8(file_name);
  const std::string_view name = keyed.entry.fileName;
  const std::string_view stem = name.substr(0, name.find('.'));
  if (stem.size() > kStampLength) {
    keyed.sort_key = std::string(stem.substr(0, kStampLength));
    keyed.suffix = parse_suffix(stem.substr(kStampLength));
  } else {
    keyed.sort_key = std::string(stem);
  }
  keyed.entry.ts = display_stamp(keyed.sort_key);
  return keyed;
}

std::optional<KeyedBackupEntry> backup_entries(const fs::path& entry_path) {
  struct stat st {};
  if (::lstat(entry_path.c_str(), &st) != 0) return std::nullopt;
  KeyedBackupEntry keyed = backup_entry_keys(entry_path.filename().native());
  keyed.entry.size = static_cast<std::uint64_t>(st.st_size);
  return keyed;
}

std::vector<BackupEntry> list_note_backups(const Vault& vault, std::string_view note_path) {
  if (!resolve_note_path(vault, note_path)) return {};
  std::vector<KeyedBackupEntry> keyed;
  std::error_code ec;
  fs::directory_iterator it(note_backups_dir(workspace_dir(vault), note_path), ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec))
    if (auto entry = backup_entries(it->path())) keyed.push_back(std::move(*entry));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const KeyedBackupEntry& a, const KeyedBackupEntry& b) {
                     if (const int c = a.sort_key.compare(b.sort_key); c != 0) return c > 0;
                     return a.suffix > b.suffix;
                   });
  std::vector<BackupEntry> entries;
  entries.reserve(keyed.size());
  for (KeyedBackupEntry& k : keyed) entries.push_back(std::move(k.entry));
  return entries;
}

Json backup_entry_to_record(const BackupEntry& entry) {
  Json obj = Json::object();
  obj["fileName"] = entry.fileName;
  obj["ts"] = entry.ts;
  obj["size"] = entry.size;
  return obj;
}

std::string backup_entries_to_json(const std::vector<BackupEntry>& entries) {
  Json list = Json::array();
  for (const BackupEntry& e : entries) list.push_back(backup_entry_to_record(e));
  return json_compact(list);
}

JsonValue backup_entries_to_value(const std::vector<BackupEntry>& entries) {
  JsonValue list = JsonValue::array();
  for (const BackupEntry& e : entries) list.push_back(to_value(backup_entry_to_record(e)));
  return list;
}

}  // namespace kestro
