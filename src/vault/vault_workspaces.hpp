// Workspaces: the folders under <root>/Workspaces, their note counts and
// descriptions, and creating, renaming and trashing them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"
#include "vault/note_records.hpp"
#include "vault/vault_listing.hpp"
#include "vault/vault_paths.hpp"

namespace kestro {

struct WorkspaceInfo {
  std::string name;
  std::uint64_t noteCount = 0;
  std::string description;

  bool operator==(const WorkspaceInfo&) const = default;
};

inline constexpr std::string_view kDefaultWorkspace = "Default";
inline constexpr std::string_view kWorkspaceDescriptionFile = ".workspace.json";

// One folder name: not empty, not "." or "..", no '/' and no NUL byte.
bool is_single_folder_name(std::string_view name);
// The same check as an error for names taken from users, profiles and
// requests: "invalid workspace name: {}".
Status validate_workspace_name(std::string_view name);

// "Default" first, then byte order; stable.
void sort_workspaces(std::vector<WorkspaceInfo>& workspaces);

// Every folder (or link to one) in <root>/Workspaces, in workspace order,
// with its note count and description. Never fails.
std::vector<WorkspaceInfo> list_workspaces(const std::filesystem::path& root);
// The same workspaces with their names only (the note counts stay 0):
// counting would read every note of every workspace.
std::vector<WorkspaceInfo> list_workspace_names(const std::filesystem::path& root);
Result<WorkspaceInfo> create_workspace(const std::filesystem::path& root, std::string_view name);
// Never replaces an existing folder; renaming to the same name succeeds.
Status rename_workspace(const std::filesystem::path& root, std::string_view old_name,
                        std::string_view new_name);
// Refuses the active workspace, the last one and one that holds notes.
Status trash_workspace(const Vault& vault, std::string_view name);
Status set_workspace_description(const std::filesystem::path& root, std::string_view name,
                                 std::string_view description);
// The notes of every workspace, workspace by workspace in workspace order,
// each in note order. Never fails.
std::vector<Note> load_all_notes(const std::filesystem::path& root);
// The same notes, the workspace `kept` names read through `cache`
// (load_workspace_notes), so that its next listing through the cache
// reads only what changed.
std::vector<Note> load_all_notes(const std::filesystem::path& root, const Vault& kept,
                                 NoteMetaCache& cache);
// Reads every note as load_all_notes does, handing each to `visit` on the
// thread that read it; `workspace_index` is the workspace's place in that
// order, `name` its name.
void visit_all_notes(const std::filesystem::path& root,
                     const std::function<void(std::size_t workspace_index,
                                              const std::string& name)>& begin_workspace,
                     const NoteVisitor& visit);
// visit_all_notes, the workspace `kept` names read through `cache`
// (visit_workspace_notes), as load_all_notes with the cache reads it; every
// record handed over packed.
void visit_all_notes(const std::filesystem::path& root, const Vault& kept, NoteMetaCache& cache,
                     const std::function<void(std::size_t workspace_index,
                                              const std::string& name)>& begin_workspace,
                     const PackedNoteVisitor& visit);
// Bytes below a folder, following links to folders; a folder reached twice
// (a link cycle, or two links to one folder) counts once. Never fails.
std::uint64_t dir_size(const std::filesystem::path& folder);

Json workspace_info_to_record(const WorkspaceInfo& info);  // keys in field order
std::string workspace_info_to_json(const WorkspaceInfo& info);
JsonValue workspace_info_to_value(const WorkspaceInfo& info);
// The exact bytes of a .workspace.json holding `description`.
std::string workspace_description_file_text(std::string_view description);

}  // namespace kestro
