// Note backups: a copy of a note in the workspace's .kestro-backups folder
// before every overwrite, move or trash, and the listing of one note's
// copies, newest first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"
#include "vault/vault_paths.hpp"

namespace kestro {

// Set on a thread while a JavaScript plugin runs there; no note backup is
// taken on such a thread.
bool plugin_running();
void set_plugin_running(bool running);

// Sets the flag for the life of the scope.
class PluginRunningScope {
 public:
  PluginRunningScope() { set_plugin_running(true); }
  ~PluginRunningScope() { set_plugin_running(false); }
  PluginRunningScope(const PluginRunningScope&) = delete;
  PluginRunningScope& operator=(const PluginRunningScope&) = delete;
};

inline constexpr const char* kBackupsFolderName = ".kestro-backups";

// workspace_folder/.kestro-backups/<note path as given>
std::filesystem::path note_backups_dir(const std::filesystem::path& workspace_folder,
                                       std::string_view note_path);

// Copies the current content of `note_file` into the note's backups folder
// under a new stamped name ("%Y%m%d-%H%M%S%3f", "-1", "-2", ... on a clash).
// No copy, and success, when a plugin runs on this thread, when
// KESTRO_SKIP_BACKUP is set, when the note file cannot be read, or when
// `new_content` hashes equal to the current content. The copy is written
// to a temporary file first and moved to its name without replacing, so a
// listed copy is always complete. Errors are those of the folder creation
// and of the write; callers go on with their write regardless.
Status backup_before_write(const std::filesystem::path& workspace_folder,
                           std::string_view note_path, const std::filesystem::path& note_file,
                           std::optional<std::string_view> new_content);

// Moves the copies of a note from the backups folder of its old note path
// to that of its new one, as the note moves: a copy keeps its name, or
// takes the first free name of the counter rule ("{stamp}-{n}.{ext}") when
// the new folder holds one of that name already, so both are kept. Each
// copy is renamed on its own without replacing anything, so an
// interruption leaves every copy whole in one of the two folders. The old
// folder goes when it is left empty; folders inside it (the copies of a
// category folder's notes) stay. Errors are the system's; copies that
// could not be moved stay under the old path.
Status move_note_backups(const std::filesystem::path& workspace_folder,
                         std::string_view from_note_path, std::string_view to_note_path);

// Whether a copy is flushed to disk as it is written, or left for the
// caller to flush with the rest of its batch (one syncfs for many copies).
enum class BackupFlush { now, by_caller };

// As backup_before_write, with the copy's flush left to the caller: answers
// the copy's file, or none when no copy was taken.
Result<std::optional<std::filesystem::path>> backup_before_write_unflushed(
    const std::filesystem::path& workspace_folder, std::string_view note_path,
    const std::filesystem::path& note_file, std::optional<std::string_view> new_content);

// The last steps of a backup: writes `bytes` as a new copy in the note's
// backups folder (created as needed) named "{stamp}.{ext}", or
// "{stamp}-{n}.{ext}" with the first free counter, and answers the name.
Result<std::string> store_backup_copy(const std::filesystem::path& workspace_folder,
                                      std::string_view note_path, std::string_view bytes,
                                      std::string_view stamp, BackupFlush flush = BackupFlush::now);

// 64-bit FNV-1a.
std::uint64_t fnv1a_64(std::string_view bytes);

// The extension a copy of the note gets: the note path's own when it has a
// valid UTF-8 one, else "md".
std::string backup_extension(std::string_view note_path);

struct BackupEntry {
  std::string fileName;
  std::string ts;  // "YYYY-MM-DD HH:MM:SS" from the stamp
  std::uint64_t size = 0;

  bool operator==(const BackupEntry&) const = default;
};

// A listed entry with the keys it is ordered by.
struct KeyedBackupEntry {
  BackupEntry entry;
  std::string sort_key;  // at most 18 bytes of the name's stem
  std::uint32_t suffix = 0;
};

// The listing step for one entry of a backups folder; none when the
// entry's own metadata cannot be read.
std::optional<KeyedBackupEntry> backup_entries(const std::filesystem::path& entry_path);
// The keys and display stamp of a file name (size left 0).
KeyedBackupEntry backup_entry_keys(std::string_view file_name);

// The copies of one note, newest first; never fails.
std::vector<BackupEntry> list_note_backups(const Vault& vault, std::string_view note_path);

Json backup_entry_to_record(const BackupEntry& entry);  // fileName, ts, size
std::string backup_entries_to_json(const std::vector<BackupEntry>& entries);
JsonValue backup_entries_to_value(const std::vector<BackupEntry>& entries);

}  // namespace kestro
