// The gzip-compressed tar archive of kestro.archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace kestro {

// Writes the files under `source` into `archive` (GNU tar, gzip level 6),
// each as "<source name>/<relative path>", leaving out entries named in
// `leave_out` and the archive itself. Links are followed; a folder already
// entered is never entered again, so link cycles end. Answers the archive's
// size. Errors: the OS text when the parent folders cannot be made,
// "cannot create {}: {}", "archive error on {}: {}", the OS text on finishing.
Result<std::uint64_t> write_folder_archive(const std::filesystem::path& source,
                                           const std::filesystem::path& archive,
                                           const std::vector<std::string>& leave_out);

}  // namespace kestro
