/*
 * Treats the folders under `Workspaces` as the list of workspaces: no index is kept, so each call
 * reads the disk again. `workspace_names` gathers the names in whatever order the directory yields
 * them, and the functions that list or walk workspaces sort them afterwards with
 * `workspace_name_less`. Creating, renaming and trashing run their refusals first, then make one
 * change on disk, and log only once that has succeeded. Problems met while listing shorten or
 * blank the result, while problems in a change come back as errors.
 */
#include "vault/vault_workspaces.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "platform/fs_write.hpp"
#include "platform/trash.hpp"
#include "vault/vault_listing.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {

fs::path workspaces_dir(const fs::path& root) {
  return root / "Workspaces";
}

// Joins without checking. An absolute `name` would replace the root altogether and ".." would
// climb out of `Workspaces`, so a name from outside has to pass `is_single_folder_name` before
// anything is changed at the result.
fs::path workspace_folder(const fs::path& root, std::string_view name) {
  return workspaces_dir(root) / fs::path(std::string(name));
}

// Whether anything is at `path`, following links (a broken link is nothing).
bool exists_following_links(const fs::path& path) {
  // Any failure of `stat` answers false, so a folder that cannot be reached counts as absent too.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The shape test comes first, so a name such as "../x" is turned down without the disk being asked
// about it.
bool names_existing_workspace(const fs::path& root, std::string_view name) {
  return is_single_folder_name(name) && exists_following_links(workspace_folder(root, name));
}

// A missing file, broken JSON, a value that is no object and a description that is no string all
// give "", so one damaged file cannot spoil a listing. Callers cannot tell these cases from an
// empty description.
std::string read_description(const fs::path& folder) {
  auto text = read_utf8_file(folder / std::string(kWorkspaceDescriptionFile));
  if (!text) return {};
  auto json = parse_json_strict(*text);
  if (!json || !json->is_object()) return {};
  auto it = json->find("description");
  if (it == json->end() || !it->is_string()) return {};
  return it->get<std::string>();
}

std::uint64_t note_count(const fs::path& root, const std::string& name) {
  return count_workspace_notes(Vault{root, name});
}

// The workspace folders' names as the folder listing gives them.
std::vector<std::string> workspace_names(const fs::path& root) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(workspaces_dir(root), ec);
  // A `Workspaces` folder that does not exist yet lands here and simply means no workspaces.
  if (ec) return names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // A read error midway ends the walk but keeps the names found so far.
    if (ec) break;
    std::error_code type_ec;
    // `is_directory` follows links, so a link to a folder is a workspace; plain files, broken
    // links and entries whose type cannot be read are passed over.
    if (!it->is_directory(type_ec)) continue;
    names.push_back(path_to_text(it->path().filename()));
  }
  return names;
}

// "Archive", "Default", "Zed" come out as "Default", "Archive", "Zed". The match is exact, so
// "default" gets no special place. Two equal names fall through to `byte_less`, which keeps this a
// strict ordering as the sorts require.
bool workspace_name_less(std::string_view a, std::string_view b) {
  const bool a_default = a == kDefaultWorkspace;
  const bool b_default = b == kDefaultWorkspace;
  if (a_default != b_default) return a_default;
  return byte_less(a, b);
}

// Identifies a folder whatever path led to it. The device is needed beside the inode because inode
// numbers repeat between file systems; the ordering is what `std::set` needs.
struct FolderId {
  dev_t dev;
  ino_t ino;
  auto operator<=>(const FolderId&) const = default;
};

// `entered` is shared by the whole recursion, and a folder is put in before its entries are
// walked, so a link back to a parent finds it there and adds 0. A folder holding a 10-byte file
// and a link to itself therefore gives 10. Folders that cannot be read add 0 without stopping the
// rest.
std::uint64_t dir_size_once(const fs::path& folder, std::set<FolderId>& entered) {
  struct stat st {};
  // `stat` rather than `lstat`: a link and the folder it points to must give the same id, or the
  // folder would count twice.
  if (::stat(folder.c_str(), &st) != 0) return 0;
  if (!entered.insert(FolderId{st.st_dev, st.st_ino}).second) return 0;
  std::uint64_t total = 0;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return 0;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path& entry = it->path();
    std::error_code type_ec;
    if (it->is_directory(type_ec)) {
      total += dir_size_once(entry, entered);
      continue;
    }
    // `lstat` here, so a link to a file adds the size of the link itself and not that of its
    // target. A file with two hard links below the folder is counted once per name.
    struct stat own {};
    if (::lstat(entry.c_str(), &own) == 0) total += static_cast<std::uint64_t>(own.st_size);
  }
  return total;
}

}  // namespace

// The NUL test matters because a `string_view` can carry one while the system calls stop at it:
// "a\0b" would act on the folder "a".
bool is_single_folder_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

Status validate_workspace_name(std::string_view name) {
  if (is_single_folder_name(name)) return {};
  return make_error(ErrorKind::invalid_path, fmt::format("invalid workspace name: {}", name));
}

void sort_workspaces(std::vector<WorkspaceInfo>& workspaces) {
  std::stable_sort(workspaces.begin(), workspaces.end(),
                   [](const WorkspaceInfo& a, const WorkspaceInfo& b) {
                     return workspace_name_less(a.name, b.name);
                   });
}

std::vector<WorkspaceInfo> list_workspace_names(const fs::path& root) {
  std::vector<WorkspaceInfo> list;
  for (auto& name : workspace_names(root)) {
    WorkspaceInfo info;
    info.name = std::move(name);
    list.push_back(std::move(info));
  }
  sort_workspaces(list);
  return list;
}

std::vector<WorkspaceInfo> list_workspaces(const fs::path& root) {
  std::vector<WorkspaceInfo> list;
  for (auto& name : workspace_names(root)) {
    WorkspaceInfo info;
    info.description = read_description(workspace_folder(root, name));
    info.noteCount = note_count(root, name);
    // Moved last, because the two reads above still need `name`.
    info.name = std::move(name);
    list.push_back(std::move(info));
  }
  sort_workspaces(list);
  return list;
}

namespace {

// `kept` and `cache` go together: `cache` is dereferenced only when `kept` is set, so both may be
// null, but a `kept` without a cache may not be passed.
std::vector<Note> load_all_notes_keeping(const fs::path& root, const Vault* kept,
                                         NoteMetaCache* cache) {
  // Only the names and their order matter here, so the workspaces are not
  // counted first: every note is read once.
  std::vector<std::string> names = workspace_names(root);
  std::stable_sort(names.begin(), names.end(), workspace_name_less);
  std::vector<Note> all;
  for (const auto& name : names) {
    const Vault vault{root, name};
    // The root has to match as well as the name, since another root can hold a workspace of the
    // same name. Paths compare by spelling, so the same root written differently is read without
    // the cache.
    std::vector<Note> notes = kept != nullptr && name == kept->workspace && root == kept->root
                                  ? load_workspace_notes(vault, *cache)
                                  : load_workspace_notes(vault);
    all.insert(all.end(), std::make_move_iterator(notes.begin()),
               std::make_move_iterator(notes.end()));
  }
  return all;
}

}  // namespace

std::vector<Note> load_all_notes(const fs::path& root) {
  return load_all_notes_keeping(root, nullptr, nullptr);
}

std::vector<Note> load_all_notes(const fs::path& root, const Vault& kept, NoteMetaCache& cache) {
  return load_all_notes_keeping(root, &kept, &cache);
}

void visit_all_notes(const fs::path& root,
                     const std::function<void(std::size_t, const std::string&)>& begin_workspace,
                     const NoteVisitor& visit) {
  std::vector<std::string> names = workspace_names(root);
  std::stable_sort(names.begin(), names.end(), workspace_name_less);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Called on the calling thread before any note of that workspace is visited, and also for a
    // workspace that turns out to hold no notes.
    begin_workspace(i, names[i]);
    visit_workspace_notes(Vault{root, names[i]}, visit);
  }
}

void visit_all_notes(const fs::path& root, const Vault& kept, NoteMetaCache& cache,
                     const std::function<void(std::size_t, const std::string&)>& begin_workspace,
                     const PackedNoteVisitor& visit) {
  std::vector<std::string> names = workspace_names(root);
  std::stable_sort(names.begin(), names.end(), workspace_name_less);
  for (std::size_t i = 0; i < names.size(); ++i) {
    begin_workspace(i, names[i]);
    const Vault vault{root, names[i]};
    if (names[i] == kept.workspace && root == kept.root) {
      visit_workspace_notes(vault, cache, visit);
    } else {
      // The uncached walk hands over whole notes, so each is packed here and `visit` sees one form
      // for both kinds of workspace. The worker and walk index pass through unchanged.
      visit_workspace_notes(vault, [&](std::size_t worker, std::size_t walk_index, Note note) {
        visit(worker, walk_index, PackedMeta(note.meta), std::move(note.body));
      });
    }
  }
}

Result<WorkspaceInfo> create_workspace(const fs::path& root, std::string_view name) {
  const std::string clean = sanitize_note_name(name);
  if (clean.empty()) return make_error("workspace name is empty");
  const fs::path folder = workspace_folder(root, clean);
  // Tested before the name's shape, so a taken name is reported as existing whichever other rule
  // it might break.
  if (exists_following_links(folder))
    return make_error(ErrorKind::exists, "workspace already exists: " + clean);
  if (auto valid = validate_workspace_name(clean); !valid) return valid.failure();
  // One call makes the workspace folder along with its attachments folder.
  if (auto ec = create_dirs(folder / "_attachements")) return make_error(os_error_text(ec));
  log_info("vault", "created workspace " + clean);
  log_info("history", "create workspace: " + clean);
  // The name is the sanitized one and may differ from what was asked for, so callers should go on
  // with this and not with their own text.
  return WorkspaceInfo{clean, 0, {}};
}

Status rename_workspace(const fs::path& root, std::string_view old_name,
                        std::string_view new_name) {
  const std::string clean = sanitize_note_name(new_name);
  if (clean.empty()) return make_error("new workspace name is empty");
  // `old_name` is taken as it stands. Only the new name is sanitized, so a folder whose name
  // sanitizing would alter can still be renamed.
  if (!names_existing_workspace(root, old_name))
    return make_error(ErrorKind::not_found, fmt::format("workspace not found: {}", old_name));
  const fs::path from = workspace_folder(root, old_name);
  const fs::path to = workspace_folder(root, clean);
  // With equal paths the check below would find the workspace itself and refuse, so the move is
  // skipped and the call succeeds.
  if (from != to) {
    if (exists_following_links(to))
      return make_error(ErrorKind::exists, "workspace already exists: " + clean);
    if (auto valid = validate_workspace_name(clean); !valid) return valid.failure();
    // Never replaces: a folder that appeared meanwhile, even an empty one, stays.
    if (auto ec = rename_no_replace(from, to)) return make_error(os_error_text(ec));
  }
  log_info("vault", fmt::format("renamed workspace {} -> {}", old_name, clean));
  log_info("history", fmt::format("rename workspace: {} -> {}", old_name, clean));
  return {};
}

Status trash_workspace(const Vault& vault, std::string_view name) {
  if (name == vault.workspace)
    return make_error("cannot delete the active workspace; switch away first");
  // Comes before the lookup of `name`: with a single workspace left, even an unknown name gets
  // this message and not "workspace not found".
  if (list_workspaces(vault.root).size() <= 1)
    return make_error("cannot delete the only remaining workspace");
  if (!names_existing_workspace(vault.root, name))
    return make_error(ErrorKind::not_found, fmt::format("workspace not found: {}", name));
  if (workspace_has_notes(Vault{vault.root, std::string(name)}))
    return make_error(
        "Cannot delete a workspace that contains notes. Please delete or move all notes first.");
  if (auto trashed = platform::move_to_trash(workspace_folder(vault.root, name)); !trashed)
    return make_error("Error during a `trash` operation: " + trashed.error());
  log_info("vault", fmt::format("moved workspace to trash: {}", name));
  log_info("history", fmt::format("delete workspace: {}", name));
  return {};
}

// The key has to stay the one `read_description` looks up.
std::string workspace_description_file_text(std::string_view description) {
  Json object = Json::object();
  object["description"] = std::string(description);
  return json_pretty(object);
}

Status set_workspace_description(const fs::path& root, std::string_view name,
                                 std::string_view description) {
  if (!names_existing_workspace(root, name)) return make_error("workspace does not exist");
  const fs::path file = workspace_folder(root, name) / std::string(kWorkspaceDescriptionFile);
  // The text is built from an empty object, so any other keys the file held are dropped.
  if (auto ec = write_file_in_place(file, workspace_description_file_text(description)))
    return make_error(os_error_text(ec));
  return {};
}

std::uint64_t dir_size(const fs::path& folder) {
  // A fresh set for each call: folders are counted once within a call, but two calls on
  // overlapping folders each count the shared part.
  std::set<FolderId> entered;
  return dir_size_once(folder, entered);
}

Json workspace_info_to_record(const WorkspaceInfo& info) {
  Json object = Json::object();
  object["name"] = info.name;
  object["noteCount"] = info.noteCount;
  object["description"] = info.description;
  return object;
}

std::string workspace_info_to_json(const WorkspaceInfo& info) {
  return json_compact(workspace_info_to_record(info));
}

// Carries the same three keys as `workspace_info_to_record`, so a new field has to be added in
// both places.
JsonValue workspace_info_to_value(const WorkspaceInfo& info) {
  JsonValue object = JsonValue::object();
  object["name"] = info.name;
  object["noteCount"] = info.noteCount;
  object["description"] = info.description;
  return object;
}

}  // namespace kestro
