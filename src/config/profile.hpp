// The configuration folder and the user's settings in its profile.json.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"

namespace kestro {

// KESTRO_CONFIG_DIR exactly as set (even empty), else
// $XDG_CONFIG_HOME/kestro when that is absolute, else ~/.config/kestro,
// else ./kestro. Decided afresh at every call.
std::filesystem::path config_dir();

inline constexpr const char* kProfileFileName = "profile.json";

struct Profile {
  std::string vaultPath;
  std::string theme;
  std::uint32_t editorFontSize = 0;
  std::string logLevel;
  std::string themeMode;
  std::string activeWorkspace;
  std::vector<std::string> mcpAllowedWorkspaces;

  bool operator==(const Profile&) const = default;
};

inline Profile clone_profile(const Profile& profile) {
  return profile;
}

// ~/Documents/KestroVault, "fluent-blue", 14, "info", "system", "Default", [].
Profile default_profile();
std::string default_theme_mode();        // "system"
std::string default_active_workspace();  // "Default"

// The seven keys in their serialized order, then every other key.
enum class ProfileField {
  VaultPath,
  Theme,
  EditorFontSize,
  LogLevel,
  ThemeMode,
  ActiveWorkspace,
  McpAllowedWorkspaces,
  Skip,
};
inline constexpr std::size_t kProfileFieldCount = 7;
inline constexpr std::size_t kRequiredProfileFields = 4;

ProfileField profile_field_visitor(std::string_view key);
const char* profile_field_name(ProfileField field);

struct ProfileLoad {
  Profile profile;
  bool created = false;              // profile.json did not exist
  std::optional<std::string> error;  // it existed but could not be used
};

// Never fails: a missing file gives the defaults and `created`; an
// unreadable or invalid one gives the defaults and an error (logged), an
// invalid one is copied to profile.json.bak first.
ProfileLoad load_profile();

// Writes profile.json through "profile.json.tmp" and a rename, so a failed
// save leaves the old file whole; a symbolic link is kept and its target
// replaced. The error is the system's text.
Status save_profile(const Profile& profile);

// Two-space indented JSON of the seven keys, no final line break.
Result<std::string> profile_to_pretty_json(const Profile& profile);
JsonValue profile_to_value(const Profile& profile);

// Reads a profile from its file text; every reason ends
// " at line {} column {}".
Result<Profile> parse_profile_text(std::string_view text);
// Builds a profile from a parsed value by the same rules (reasons without a
// position).
Result<Profile> profile_deserialize(const Json& value);
Result<Profile> profile_deserialize(const JsonValue& value);

}  // namespace kestro
