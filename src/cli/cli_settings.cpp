// The settings command: print the profile, or set one of its keys.
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "cli/cli_commands.hpp"

namespace kestro {

namespace {

// Sets `key` of `profile` from the text as typed.
Status set_profile_key(Profile& profile, std::string_view key, const std::string& value) {
  // The text settings are stored as typed, with no check of the value here; only the font size is
  // parsed.
  if (key == "theme") {
    profile.theme = value;
  } else if (key == "logLevel") {
    profile.logLevel = value;
  } else if (key == "themeMode") {
    profile.themeMode = value;
  } else if (key == "vaultPath") {
    profile.vaultPath = value;
  } else if (key == "editorFontSize") {
    // The limit is the largest 32-bit value, so the cast below cannot lose digits.
    const auto size = parse_unsigned_decimal(value, std::numeric_limits<std::uint32_t>::max());
    if (!size) return make_error("editorFontSize must be a number");
    profile.editorFontSize = static_cast<std::uint32_t>(*size);
  } else {
    return make_error(fmt::format("unknown setting: {}", key));
  }
  return {};
}

}  // namespace

Status cli_settings(const CliCommand& cmd) {
  const std::string* sub = cmd.positional(0);
  if (sub == nullptr || *sub == "get") {
    auto text = profile_to_pretty_json(cmd.profile);
    if (!text) return text.failure();
    fmt::print("{}\n", *text);
    return {};
  }
  if (*sub != "set") return usage_error();
  const std::string* key = cmd.positional(1);
  const std::string* value = cmd.positional(2);
  // A value that starts with "--" is no positional word, so `set theme --dark` has no third word
  // and ends here.
  if (key == nullptr || value == nullptr) return usage_error();
  // The profile is const, so the change is made on a copy. An unknown key or bad number returns
  // before save_profile, leaving the stored profile as it was.
  Profile updated = cmd.profile;
  if (auto set = set_profile_key(updated, *key, *value); !set) return set;
  if (auto saved = save_profile(updated); !saved) return saved.failure();
  fmt::print("{} = {}\n", *key, *value);
  return {};
}

}  // namespace kestro
