#include "vault/vault_import.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "markdown/markdown.hpp"
#include "platform/fs_write.hpp"
#include "vault/vault_listing.hpp"

namespace kestro {

namespace fs = std::filesystem;

namespace {

// The last component, trailing separators and "." parts passed over; a
// root, ".." or nothing are no plain name.
std::optional<fs::path> plain_file_name(const fs::path& path) {
  fs::path last;
  for (const fs::path& part : path)
    if (!part.empty() && part != ".") last = part;
  if (last.empty() || last == ".." || last == last.root_path()) return std::nullopt;
  return last;
}

// Copies the bytes and permission bits of the regular file `from` to the
// new file `to`, which must not exist yet (EEXIST otherwise). Opened without
// blocking, so a named pipe cannot hang the import.
Status copy_to_new_file(const fs::path& from, const fs::path& to, bool& taken) {
  taken = false;
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return make_error(last_os_error());
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    const std::string error = last_os_error();
    ::close(in);
    return make_error(error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(in);
    // A folder reports the system's text; pipes and devices are no files to copy.
    if (S_ISDIR(st.st_mode)) return make_error(os_error_text(EISDIR));
    return make_error("not a regular file");
  }
  const mode_t mode = st.st_mode & 0777;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (out < 0) {
    taken = errno == EEXIST;
    const std::string error = last_os_error();
    ::close(in);
    return make_error(error);
  }
  std::error_code ec;
  char buf[65536];
  while (!ec) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ec = errno_code();
      break;
    }
    if (n == 0) break;
    ec = write_all(out, std::string_view(buf, static_cast<std::size_t>(n)));
  }
  // The permission bits exactly, whatever the umask.
  if (!ec && ::fchmod(out, mode) != 0) ec = errno_code();
  ::close(in);
  if (::close(out) != 0 && !ec) ec = errno_code();
  if (ec) {
    ::unlink(to.c_str());
    return make_error(os_error_text(ec));
  }
  return {};
}

// Copies `from` into `folder` as "{base}.md", else "{base}-1.md", ...;
// a name taken between the check and the copy moves on to the next.
Result<fs::path> copy_under_free_name(const fs::path& from, const fs::path& folder,
                                      const std::string& base) {
  fs::path target = folder / fmt::format("{}.md", base);
  for (unsigned counter = 1;; ++counter) {
    if (!path_exists(target)) {
      bool taken_meanwhile = false;
      const auto copied = copy_to_new_file(from, target, taken_meanwhile);
      if (copied) return target;
      if (!taken_meanwhile) return copied.failure();
    }
    target = folder / fmt::format("{}-{}.md", base, counter);
  }
}

void add_front_matter_if_missing(const fs::path& file, const std::string& base) {
  auto text = read_utf8_file(file);
  if (!text) return;
  const std::string with = ensure_front_matter(*text, base);
  if (with != *text) (void)write_file_in_place(file, with);
}

}  // namespace

ImportResult import_files(const Vault& vault, const std::vector<fs::path>& files) {
  ImportResult result;
  const fs::path folder = workspace_dir(vault);
  for (const fs::path& file : files) {
    const std::optional<fs::path> name = plain_file_name(file);
    if (!name) {
      result.error = fmt::format("invalid file: {}", path_to_text(file));
      return result;
    }
    const std::string name_text = lossy_utf8(name->native());
    const std::string base = sanitize_note_name(name_text);
    auto copied = copy_under_free_name(file, folder, base);
    if (!copied) {
      result.error = fmt::format("import {}: {}", name_text, copied.error());
      return result;
    }
    add_front_matter_if_missing(*copied, base);
    result.imported.push_back(workspace_relative_path(vault, *copied));
  }
  log_info("vault", fmt::format("imported {} file(s)", result.imported.size()));
  return result;
}

}  // namespace kestro
