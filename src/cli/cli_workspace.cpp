// The workspace command: list, new, rename, delete.
#include <fmt/format.h>

#include "base/json.hpp"
#include "cli/cli_commands.hpp"
#include "vault/vault.hpp"

namespace kestro {

namespace {

Status list_workspaces_command(const CliCommand& cmd) {
  const std::vector<WorkspaceInfo> workspaces = list_workspaces(cmd.vault.root);
  if (has_flag(cmd.args, "--json")) {
    Json list = Json::array();
    for (const auto& ws : workspaces) list.push_back(workspace_info_to_record(ws));
    fmt::print("{}\n", json_pretty(list));
    return {};
  }
  fmt::print("{} NOTES\n", pad_right("NAME", 24));
  for (const auto& ws : workspaces) fmt::print("{} {}\n", pad_right(ws.name, 24), ws.noteCount);
  return {};
}

Status new_workspace_command(const CliCommand& cmd) {
  // Word 0 is the subcommand itself, so its operands start at index 1.
  const std::string* name = cmd.positional(1);
  if (name == nullptr) return usage_error();
  auto created = create_workspace(cmd.vault.root, *name);
  if (!created) return created.failure();
  // The name comes from the created workspace, not from the typed word.
  fmt::print("created workspace {}\n", created->name);
  return {};
}

Status rename_workspace_command(const CliCommand& cmd) {
  const std::string* old_name = cmd.positional(1);
  const std::string* new_name = cmd.positional(2);
  if (old_name == nullptr || new_name == nullptr) return usage_error();
  if (auto renamed = rename_workspace(cmd.vault.root, *old_name, *new_name); !renamed) {
    return renamed.failure();
  }
  // The active workspace is the default for later commands, so the profile must follow the rename
  // or they would look for the old name. This runs only after the rename succeeded; if saving then
  // fails, the command reports an error although the workspace already has its new name.
  if (*old_name == cmd.profile.activeWorkspace) {
    Profile updated = cmd.profile;
    updated.activeWorkspace = sanitize_note_name(*new_name);
    if (auto saved = save_profile(updated); !saved) return saved.failure();
  }
  fmt::print("renamed workspace {} -> {}\n", *old_name, *new_name);
  return {};
}

Status delete_workspace_command(const CliCommand& cmd) {
  const std::string* name = cmd.positional(1);
  if (name == nullptr) return usage_error();
  // Takes the whole vault, not just its root. Its workspace is the one it was opened with, because
  // cli_dispatch does not apply --workspace to this command.
  if (auto trashed = trash_workspace(cmd.vault, *name); !trashed) return trashed.failure();
  fmt::print("deleted workspace {}\n", *name);
  return {};
}

}  // namespace

Status cli_workspace(const CliCommand& cmd) {
  const std::string* sub = cmd.positional(0);
  // A bare `workspace` lists. Any word other than the four tested here falls through to the usage
  // error.
  if (sub == nullptr || *sub == "list") return list_workspaces_command(cmd);
  if (*sub == "new") return new_workspace_command(cmd);
  if (*sub == "rename") return rename_workspace_command(cmd);
  if (*sub == "delete") return delete_workspace_command(cmd);
  return usage_error();
}

}  // namespace kestro
