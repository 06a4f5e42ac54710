// The window's local-file scope.
#include "desktop/gtk/file_scope.hpp"

#include <algorithm>

namespace kestro::window {

namespace fs = std::filesystem;

namespace {

// Decides which local files a request may reach. percent_decode turns escaped text back into
// bytes, and resolve() makes the requested path canonical and compares it with the roots, which
// grant() stores in canonical form too, so links and ".." are gone from both sides. The mutex
// guards roots_ alone; home_ is set once, in the constructor.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<fs::path> canonical_or_none(const fs::path& path) {
  std::error_code ec;
  // Canonicalising needs the path to exist, so a missing file or folder gives none.
  fs::path canonical = fs::canonical(path, ec);
  if (ec) return std::nullopt;
  return canonical;
}

// Whether `path` is `root` or lies below it, component by component.
bool is_within(const fs::path& path, const fs::path& root) {
  // Whole components are compared: /data/notes2 is not within /data/notes, though its text starts
  // the same.
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: "%4" has size 2, and 0 + 2 >= 2 refuses it.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[i + 1]);
    const int low = hex_value(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (out.find('\0') != std::string::npos) return std::nullopt;
  return out;
}

FileScope::FileScope(const fs::path& home) : home_(home) {
  grant(home);
}

void FileScope::grant(const fs::path& root) {
  auto canonical = canonical_or_none(root);
  // A folder that cannot be resolved is skipped silently, the home folder included.
  if (!canonical) return;
  std::lock_guard lock(mutex_);
  if (std::find(roots_.begin(), roots_.end(), *canonical) == roots_.end()) {
    roots_.push_back(*canonical);
  }
}

std::optional<fs::path> FileScope::resolve(std::string_view requested) const {
  if (requested.empty() || requested.find('\0') != std::string_view::npos) return std::nullopt;
  fs::path path;
  if (requested == "~" || requested.starts_with("~/")) {
    path = home_ / std::string(requested.substr(requested.size() > 1 ? 2 : 1));
  } else {
    path = fs::path(std::string(requested));
    if (path.is_relative()) {
      std::error_code ec;
      path = fs::current_path(ec) / path;
      if (ec) return std::nullopt;
    }
  }
  auto canonical = canonical_or_none(path);
  if (!canonical) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*canonical, ec)) return std::nullopt;
  // Locked only after the file system calls, so a slow disk does not hold up grant().
  std::lock_guard lock(mutex_);
  for (const auto& root : roots_) {
    if (is_within(*canonical, root)) return canonical;
  }
  return std::nullopt;
}

}  // namespace kestro::window
