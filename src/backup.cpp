/*
 * Saves a note's old bytes under a time-stamped name before they are overwritten. The cheap
 * refusals come first: a plugin running on this thread, or the environment switch. The old file is
 * then read, and its hash is compared with that of the new content, so an unchanged save leaves no
 * copy. Only after that are folders made and the copy written, and only those two steps can return
 * an error.
 */
#include "backup.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "fs_write.hpp"
#include "text.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {
thread_local bool t_plugin_running = false;

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // The bytes must be unsigned: a negative char would be sign-extended and flip the upper bits of
  // the hash.
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

bool backups_switched_off() {
  const char* value = std::getenv("KESTRO_SKIP_BACKUP");
  // The value itself does not matter: "0" or an empty string also switches copies off.
  return value != nullptr && is_valid_utf8(value);
}

// "Projects/a.tar.gz" gives "gz"; "note" and ".hidden" give "md".
std::string backup_extension(std::string_view note_path) {
  const std::string_view last = note_path.substr(note_path.find_last_of('/') + 1);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return "md";
  const std::string_view ext = last.substr(dot + 1);
  return is_valid_utf8(ext) ? std::string(ext) : "md";
}

bool name_taken(const fs::path& path) {
  std::error_code ec;
  // A failed lookup counts as free, so the counter loop ends and the write reports the trouble.
  return fs::exists(path, ec);
}

}  // namespace

bool plugin_running() { return t_plugin_running; }
void set_plugin_running(bool running) { t_plugin_running = running; }

Status backup_before_write(const fs::path& workspace_folder, std::string_view note_path,
                           const fs::path& note_file, std::optional<std::string_view> new_content) {
  if (plugin_running() || backups_switched_off()) return {};
  std::string old_bytes;
  if (read_file(note_file, old_bytes)) return {};
  if (new_content && fnv1a(old_bytes) == fnv1a(*new_content)) return {};
  const fs::path folder = workspace_folder / ".kestro-backups" / fs::path(std::string(note_path));
  if (auto ec = create_dirs(folder)) return make_error(os_error_text(ec));
  const std::string stamp = format_local_time_now("%Y%m%d-%H%M%S%3f");
  const std::string ext = backup_extension(note_path);
  fs::path copy = folder / fmt::format("{}.{}", stamp, ext);
  for (std::uint32_t counter = 1; name_taken(copy); ++counter)
    copy = folder / fmt::format("{}-{}.{}", stamp, counter, ext);
  if (auto ec = write_file_in_place(copy, old_bytes)) return make_error(os_error_text(ec));
  return {};
}

}  // namespace kestro
