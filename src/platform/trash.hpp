// Moving files and folders to the desktop's trash (freedesktop trash via GIO).
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace kestro::platform {

// Moves `path` (a file, a folder or a symbolic link, which is moved as the
// link) to the trash. The error is GIO's message.
Status move_to_trash(const std::filesystem::path& path);

}  // namespace kestro::platform
