// The settings and set-up commands: the profile, re-opening the vault, the
// first-run wizard's status, the vault folder and the log history.
#include <filesystem>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "desktop/app_menu.hpp"
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_commands.hpp"
#include "platform/opener.hpp"
#include "vault/vault.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

Json optional_text_record(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

CommandAnswer settings_set_command(DesktopApp& app, const DesktopArgs& args) {
  auto profile = args.profile("profile");
  if (!profile) return profile.failure();
  // Refuses an activeWorkspace that is not one folder name before it
  // creates anything.
  auto opened = init_vault(*profile);
  if (!opened) return opened.failure();
  Vault vault = std::move(opened.value());

  std::optional<std::string> warning;
  if (auto saved = save_profile(*profile); !saved) {
    warning = fmt::format(
        "settings could not be saved ({}); this vault is used for the current session only",
        saved.error());
    log_error("settings", *warning);
  }
  (void)app.host.grant_file_scope(vault.root);
  std::vector<Note> notes = load_all_notes(vault.root);
  std::vector<PluginMeta> plugins = discover_plugins(vault.root);

  // One lock at a time, in this order; the old watcher goes only once its
  // lock is released.
  swap_vault_watcher(app.state, start_vault_watcher(app, vault.root)).reset();
  *app.state.active_vault.lock() = vault;
  SearchIndex index = search_index_build(std::move(notes));
  *app.state.search_index.lock() = std::move(index);
  *app.state.plugin_registry.lock() = plugins;
  {
    auto setup = app.state.setup_state.lock();
    setup->first_launch = false;
    setup->vault_error.reset();
    setup->profile_error = warning;
  }
  build_app_menu(app, plugins);
  if (!warning) log_info("settings", "profile saved");
  emit_event(app, "vault-changed", Json(nullptr));
  return optional_text_record(warning);
}

CommandAnswer setup_status_command(DesktopApp& app, const DesktopArgs&) {
  const SetupState setup = *app.state.setup_state.lock();
  const bool has_vault = app.state.active_vault.lock()->has_value();
  Json out = Json::object();
  out["needsSetup"] = !has_vault;
  out["firstLaunch"] = setup.first_launch;
  out["vaultError"] = optional_text_record(setup.vault_error);
  out["profileError"] = optional_text_record(setup.profile_error);
  out["vaultPath"] = load_profile().profile.vaultPath;
  return out;
}

CommandAnswer pick_vault_directory_command(DesktopApp& app, const DesktopArgs&) {
  const std::optional<fs::path> folder = app.host.pick_folder();
  if (!folder || !folder->is_absolute()) return Json(nullptr);
  return Json(lossy_utf8(folder->native()));
}

CommandAnswer open_vault_folder_command(DesktopApp& app, const DesktopArgs&) {
  const std::string stored = load_profile().profile.vaultPath;
  std::error_code ec;
  // "~" means the home folder here as it does when the vault is opened; an
  // empty path is no vault folder, not the working folder.
  fs::path folder = stored.empty() ? fs::path() : fs::absolute(expand_vault_path(stored), ec);
  if (folder.empty() || ec || !fs::exists(folder, ec)) {
    return make_error(ErrorKind::not_found,
                      "Vault directory does not exist or has not been configured yet.");
  }
  if (auto opened = app.host.open_with_system(platform::file_uri(folder)); !opened) {
    return opened.failure();
  }
  return Json(nullptr);
}

CommandAnswer mcp_set_allowed_workspaces_command(DesktopApp&, const DesktopArgs& args) {
  auto names = args.texts("names");
  if (!names) return names.failure();
  ProfileLoad load = load_profile();
  // Saving the defaults over a file that could not be read would lose it.
  if (load.error) return make_error(ErrorKind::failed, *load.error);
  load.profile.mcpAllowedWorkspaces = std::move(names.value());
  if (auto saved = save_profile(load.profile); !saved) return saved.failure();
  return Json(nullptr);
}

CommandAnswer log_history_command(DesktopApp&, const DesktopArgs&) {
  Json out = Json::array();
  for (const LogEntry& entry : log_history_snapshot()) {
    out.push_back(Json{{"ts", entry.ts},
                       {"level", entry.level},
                       {"source", entry.source},
                       {"message", entry.message}});
  }
  return out;
}

}  // namespace kestro
