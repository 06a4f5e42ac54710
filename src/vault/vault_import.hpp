// Import of outside files as notes of the workspace folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vault/vault_paths.hpp"

namespace kestro {

struct ImportResult {
  // The new note paths ('/' separators) in input order; on a failure, the
  // notes copied before it, which stay in the workspace.
  std::vector<std::string> imported;
  // "invalid file: {}" or "import {}: {}" when a file stopped the import.
  std::optional<std::string> error;

  bool ok() const { return !error.has_value(); }
};

// Copies each file byte for byte into the workspace folder under a free
// name ending in ".md" ("Plan.md", "Plan-1.md", ...) and gives a text
// without front matter one. The first failure ends the import.
ImportResult import_files(const Vault& vault, const std::vector<std::filesystem::path>& files);

}  // namespace kestro
