// file:// URIs for local paths, the only form in which a path reaches the
// system's opener (never as a program argument it could take for an option).
#pragma once

#include <filesystem>
#include <string>

namespace kestro {

// "file://" and the absolute path with every byte but the unreserved ones
// and '/' percent-encoded.
std::string file_uri(const std::filesystem::path& absolute_path);

}  // namespace kestro
