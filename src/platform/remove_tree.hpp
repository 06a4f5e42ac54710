// Removing a file, a symbolic link or a whole folder without ever following
// a symbolic link on the way.
#pragma once

#include <filesystem>
#include <system_error>

namespace kestro::platform {

// Removes `path`: a symbolic link is removed as the link, a folder with
// everything below it, each level opened relative to the one above with
// O_NOFOLLOW, so a link swapped in during the walk is removed, not entered.
// On failure what was removed before stays removed.
std::error_code remove_tree_no_follow(const std::filesystem::path& path);

}  // namespace kestro::platform
