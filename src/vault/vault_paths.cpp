/*
 * Converts between note paths and files by text alone: nothing here touches the disk, so a result
 * says nothing about whether the file exists. Both directions start from the same workspace
 * folder.
 */
#include "vault/vault_paths.hpp"

#include <fmt/format.h>

#include "base/text.hpp"

namespace kestro {

namespace fs = std::filesystem;

fs::path workspace_dir(const Vault& vault) {
  return vault.root / "Workspaces" / vault.workspace;
}

Result<fs::path> resolve_note_path(const Vault& vault, std::string_view note_path) {
  const auto invalid = [&] {
    return make_error(ErrorKind::invalid_path, fmt::format("invalid note path: {}", note_path));
  };
  // The system reads a path only up to a NUL, so "a\0" would name "a".
  if (note_path.empty() || note_path.find('\0') != std::string_view::npos) return invalid();
  std::string normal(note_path);
  // Backslashes turn into separators before the checks below, so "a\..\b" is refused just as
  // "a/../b" is.
  for (char& c : normal)
    if (c == '\\') c = '/';
  if (normal.front() == '/') return invalid();
  for (std::string_view piece : split(normal, '/'))
    if (piece == "." || piece == "..") return invalid();
  // Join as text so that doubled separators stay as they are.
  return fs::path(workspace_dir(vault).native() + "/" + normal);
}

std::string workspace_relative_path(const Vault& vault, const fs::path& file) {
  const fs::path base = workspace_dir(vault);
  auto b = base.begin();
  auto f = file.begin();
  // Compares whole components, so a file under "Workspaces/ab" is not taken to lie in
  // "Workspaces/a".
  for (; b != base.end() && f != file.end(); ++b, ++f) {
    if (b->empty() && std::next(b) == base.end()) break;  // trailing separator of the base
    if (*b != *f) break;
  }
  std::string rel;
  // The base was used up, so what remains of the file is its note path; the workspace folder
  // itself gives an empty text.
  if (b == base.end() || (b->empty() && std::next(b) == base.end())) {
    fs::path rest;
    for (; f != file.end(); ++f) rest /= *f;
    rel = path_to_text(rest);
  } else {
    rel = path_to_text(file);
  }
  for (char& c : rel)
    if (c == '\\') c = '/';
  return rel;
}

// Strips repeatedly: "a.md.md" gives "a", and ".md" gives an empty text.
std::string strip_md_extension(std::string_view text) {
  while (ends_with(text, ".md")) text.remove_suffix(3);
  return std::string(text);
}

// Trims before stripping, so "x/y.md " becomes "x-y". The result can be empty, which rename_note
// refuses.
std::string sanitize_note_name(std::string_view text) {
  std::string name = strip_md_extension(trim_unicode_space(text));
  for (char& c : name) {
    switch (c) {
      case '/':
      case '\\':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        c = '-';
        break;
      default:
        break;
    }
  }
  return name;
}

}  // namespace kestro
