// The byte writer behind pasted and dropped images.
#include "vault/attachments.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "platform/fs_write.hpp"

namespace kestro {
namespace {

// Compared with the normalized extension, so entries must be lower case and carry no dot.
constexpr std::array<std::string_view, 7> kImageExtensions = {"png", "jpg",  "gif", "bmp",
                                                              "svg", "jpeg", "webp"};

bool is_accepted_extension(std::string_view ext) {
  for (const auto accepted : kImageExtensions) {
    if (ext == accepted) return true;
  }
  return false;
}

// For stamp S and "png", counter 0 gives "img-S.png" and counter 2 gives "img-S-2.png".
std::string candidate_name(std::string_view stamp, std::uint32_t counter, std::string_view ext) {
  if (counter == 0) return fmt::format("img-{}.{}", stamp, ext);
  return fmt::format("img-{}-{}.{}", stamp, counter, ext);
}

}  // namespace

// Every leading dot goes, so "..PNG" becomes "png"; inner dots stay.
std::string normalize_attachment_extension(std::string_view ext) {
  while (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  return ascii_lowercase(ext);
}

Result<std::string> write_attachment(const Vault& vault, std::string_view bytes,
                                     std::string_view ext) {
  return write_attachment_stamped(vault, bytes, ext, format_local_time_now("%Y%m%d-%H%M%S%3f"));
}

Result<std::string> write_attachment_stamped(const Vault& vault, std::string_view bytes,
                                             std::string_view ext, std::string_view stamp) {
  const std::string normalized = normalize_attachment_extension(ext);
  // Checked before the name is built: only the listed words pass, so the extension cannot bring a
  // '/' into the path.
  if (!is_accepted_extension(normalized)) {
    return make_error(fmt::format("unsupported attachment type: {}", normalized));
  }
  const auto folder = workspace_dir(vault) / kAttachmentsFolderName;

  for (std::uint32_t counter = 0;; ++counter) {
    const std::string name = candidate_name(stamp, counter, normalized);
    const auto file = folder / name;
    // O_EXCL tests and claims the name in one step, so two writers with the same stamp cannot get
    // the same file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      // Only a taken name leads to another try; a missing folder, say, ends the call. The bound
      // keeps the counter from wrapping to 0 and looping forever.
      if (errno == EEXIST && counter < UINT32_MAX) continue;
      return make_error(last_os_error());
    }
    int err = write_all(fd, bytes).value();
    // Closing can report a late write error, but an earlier error is kept. It is held in `err`
    // because unlink may change errno.
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
      // The name was ours: a half-written image is no use to anyone.
      ::unlink(file.c_str());
      return make_error(os_error_text(err));
    }
    const std::string relative = fmt::format("{}/{}", kAttachmentsFolderName, name);
    log_info("vault", fmt::format("attachment saved: {}", relative));
    return relative;
  }
}

}  // namespace kestro
