// The local files the window's page may show: the home folder and every
// vault folder granted at run time, checked on canonical paths.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::window {

// Decodes %XX escapes; none when an escape is malformed or yields a NUL.
std::optional<std::string> percent_decode(std::string_view text);

class FileScope {
 public:
  explicit FileScope(const std::filesystem::path& home);

  // Adds a folder; it is canonicalised now, so a vault reached through a
  // symbolic link is granted where it really lies. Only ever grows.
  void grant(const std::filesystem::path& root);

  // The canonical path of a requested file when it is a regular file inside
  // a granted folder. A path that is not absolute is taken as the vault path
  // is: a leading "~" against the home folder, otherwise the working folder.
  std::optional<std::filesystem::path> resolve(std::string_view requested) const;

 private:
  std::filesystem::path home_;
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> roots_;
};

}  // namespace kestro::window
