// Opening a vault: the folder layout, the move of an old vault's loose
// items into "Default", and the seeded guide, welcome note and sample
// plugin. Only adds what is missing; never overwrites a file.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "config/config.hpp"
#include "vault/vault_paths.hpp"

namespace kestro {

// The vault root of a configured vault path: a leading "~" means the home
// folder (when one is known); anything else is taken as it is.
std::filesystem::path expand_vault_path(std::string_view vault_path);

// Whether loose items may be moved out of `root`: not when it is the home
// folder, the working folder, "/" or a folder above the home folder.
bool migration_allowed(const std::filesystem::path& root);

// Prepares the vault and returns {expanded root, active workspace}.
// Fails with "invalid workspace name: {}" (before anything is created),
// "cannot create vault at {}: {}" or "cannot create workspace {}: {}".
Result<Vault> init_vault(std::string_view vault_path, std::string_view active_workspace);
// The same from a profile's `vaultPath` and `activeWorkspace`; the profile
// file is neither read nor written.
Result<Vault> init_vault(const Profile& profile);

}  // namespace kestro
