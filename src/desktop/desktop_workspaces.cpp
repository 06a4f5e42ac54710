// The workspace commands on the open vault, and keeping the profile's
// active workspace in step with a switch or a rename.
#include <algorithm>

#include <fmt/format.h>

#include "config/config.hpp"
#include "desktop/desktop_vault_access.hpp"
#include "vault/vault.hpp"

namespace kestro {
namespace {

// Stores `name` as the profile's active workspace. A profile.json that
// exists but cannot be read is left alone: saving the defaults over it
// would lose the user's settings. A missing one is written.
void remember_active_workspace(const std::string& name) {
  ProfileLoad load = load_profile();
  if (load.error) return;
  load.profile.activeWorkspace = name;
  (void)save_profile(load.profile);
}

}  // namespace

CommandAnswer workspace_list_command(DesktopApp& app, const DesktopArgs&) {
  return with_open_vault(app, [](const Vault& vault) -> CommandAnswer {
    Json list = Json::array();
    for (const WorkspaceInfo& info : list_workspaces(vault.root)) {
      list.push_back(workspace_info_to_record(info));
    }
    return list;
  });
}

CommandAnswer workspace_active_command(DesktopApp& app, const DesktopArgs&) {
  return with_open_vault(app, [](const Vault& vault) -> CommandAnswer { return Json(vault.workspace); });
}

CommandAnswer workspace_create_command(DesktopApp& app, const DesktopArgs& args) {
  auto name = args.text("name");
  if (!name) return name.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    auto info = create_workspace(vault.root, *name);
    if (!info) return info.failure();
    return workspace_info_to_record(*info);
  });
}

CommandAnswer workspace_rename_command(DesktopApp& app, const DesktopArgs& args) {
  auto old_name = args.text("oldName");
  if (!old_name) return old_name.failure();
  auto new_name = args.text("newName");
  if (!new_name) return new_name.failure();
  auto vault = app.state.active_vault.lock();
  if (!*vault) return no_vault_error();
  if (auto renamed = rename_workspace((*vault)->root, *old_name, *new_name); !renamed) {
    return renamed.failure();
  }
  const std::string now_named = sanitize_note_name(*new_name);
  if ((*vault)->workspace == *old_name) (*vault)->workspace = now_named;
  // The next start must open the renamed folder, not re-create the old one
  // with fresh guide pages.
  ProfileLoad load = load_profile();
  if (!load.error && !load.created && load.profile.activeWorkspace == *old_name) {
    load.profile.activeWorkspace = now_named;
    (void)save_profile(load.profile);
  }
  return Json(nullptr);
}

CommandAnswer workspace_delete_command(DesktopApp& app, const DesktopArgs& args) {
  auto name = args.text("name");
  if (!name) return name.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    if (auto trashed = trash_workspace(vault, *name); !trashed) return trashed.failure();
    return Json(nullptr);
  });
}

CommandAnswer workspace_switch_command(DesktopApp& app, const DesktopArgs& args) {
  auto name = args.text("name");
  if (!name) return name.failure();
  auto vault = app.state.active_vault.lock();
  if (!*vault) return no_vault_error();
  const auto workspaces = list_workspaces((*vault)->root);
  const bool exists = std::any_of(workspaces.begin(), workspaces.end(),
                                  [&](const WorkspaceInfo& w) { return w.name == *name; });
  if (!exists) return make_error(ErrorKind::not_found, fmt::format("workspace not found: {}", *name));
  (*vault)->workspace = *name;
  Json answer = note_metas_record(load_workspace_note_metas(**vault));
  remember_active_workspace(*name);
  log_info("vault", fmt::format("switched to workspace {}", *name));
  return answer;
}

CommandAnswer workspace_set_description_command(DesktopApp& app, const DesktopArgs& args) {
  auto name = args.text("name");
  if (!name) return name.failure();
  auto description = args.text("description");
  if (!description) return description.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    if (auto set = set_workspace_description(vault.root, *name, *description); !set) {
      return set.failure();
    }
    return Json(nullptr);
  });
}

}  // namespace kestro
