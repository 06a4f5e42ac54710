// The vault handle and the rules between note paths and files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kestro {

struct Vault {
  std::filesystem::path root;
  std::string workspace;
};

// root/Workspaces/<workspace>
std::filesystem::path workspace_dir(const Vault& vault);
// The note file of a note path, or "invalid note path: {}".
Result<std::filesystem::path> resolve_note_path(const Vault& vault, std::string_view note_path);
// The note path of a file ('/' separators); the whole path when outside.
std::string workspace_relative_path(const Vault& vault, const std::filesystem::path& file);
// Trimmed, ".md" removed, / \ : * ? " < > | replaced by '-'.
std::string sanitize_note_name(std::string_view text);
std::string strip_md_extension(std::string_view text);

}  // namespace kestro
