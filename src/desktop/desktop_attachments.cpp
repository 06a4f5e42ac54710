// Attachments the desktop alone takes: clipboard images, and a picked file
// copied into the workspace's attachments folder.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "base/text.hpp"
#include "config/config.hpp"
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_attachments.hpp"
#include "desktop/desktop_commands.hpp"
#include "platform/fs_write.hpp"
#include "platform/png_writer.hpp"

namespace kestro {
namespace {

namespace fs = std::filesystem;

// The view shares the vector's memory and copies nothing, so it holds only as long as the vector
// lives and keeps its size.
std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct PickedName {
  std::string text;  // the file name as text
  std::string base;  // cleaned like a note name
  std::string ext;   // empty: none
};

// Splits the name at its last dot. "a.tar.gz" gives base "a.tar" and ext "gz"; ".env" has its only
// dot at position 0, so the whole name is the base and ext stays empty; "photo." also ends with an
// empty ext, so its trailing dot is lost. Only the base is cleaned, and `base` views out.text, so
// that string must not change before the cleaning.
PickedName picked_name(const fs::path& name) {
  PickedName out;
  out.text = path_to_text(name);
  const std::size_t dot = out.text.rfind('.');
  std::string_view base = out.text;
  if (dot != std::string::npos && dot != 0) {
    out.ext = out.text.substr(dot + 1);
    base = std::string_view(out.text).substr(0, dot);
  }
  out.base = sanitize_note_name(base);
  return out;
}

// The counter goes before the extension so that the copy keeps its file type: base "photo", ext
// "png" and counter 2 give "photo-2.png", and without an ext "photo-2".
std::string candidate(const PickedName& name, std::uint32_t counter) {
  if (counter == 0) return name.ext.empty() ? name.base : fmt::format("{}.{}", name.base, name.ext);
  return name.ext.empty() ? fmt::format("{}-{}", name.base, counter)
                          : fmt::format("{}-{}.{}", name.base, counter, name.ext);
}

// Claims the first free name: created exclusively and never through a link,
// so an existing entry of any kind (a dangling link too) is passed over.
Result<fs::path> claim_attachment_name(const fs::path& folder, const PickedName& name, int& fd) {
  for (std::uint32_t counter = 0;; ++counter) {
    const fs::path target = folder / candidate(name, counter);
    // On success the open descriptor leaves through `fd`, and the caller has to close it. Creating
    // and claiming are one step, so no other process can take the name between a check and the
    // creation.
    fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return target;
    // Only a taken name is worth another try; other errors, such as a folder that can't be
    // written, end the search at once. The test for the largest counter keeps it from wrapping to
    // 0 and trying the same names again.
    if (errno != EEXIST || counter == std::numeric_limits<std::uint32_t>::max()) {
      return make_error(last_os_error());
    }
  }
}

// Copies up to 64 KiB at a time until a read gives 0 bytes, and returns an empty code on success.
// `out_fd` stays open, and after a failure the target may hold part of the data, so the caller
// both closes and removes it.
std::error_code copy_into(const fs::path& source, int out_fd) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno_code();
  char buffer[64 * 1024];
  std::error_code err;
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    // A signal interrupted the read before it delivered any bytes, so repeating it loses nothing.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The code is taken before `in` is closed, as the close could overwrite errno.
      err = errno_code();
      break;
    }
    if (got == 0) break;
    if ((err = write_all(out_fd, std::string_view(buffer, static_cast<std::size_t>(got))))) break;
  }
  ::close(in);
  return err;
}

// Copies the chosen file in; the relative attachment path or the error text.
Result<std::string> attach_picked_file(const Vault& vault, const fs::path& chosen) {
  const fs::path name = chosen.filename();
  // A path that ends in a slash has an empty filename. Such paths are refused before the
  // attachments folder is made.
  if (name.empty() || name == "." || name == "..") {
    return make_error(fmt::format("invalid file: {}", path_to_text(chosen)));
  }
  const PickedName picked = picked_name(name);
  const fs::path folder = workspace_dir(vault) / kAttachmentsFolderName;
  if (auto err = create_dirs(folder)) return make_error(os_error_text(err));
  int fd = -1;
  auto target = claim_attachment_name(folder, picked, fd);
  if (!target) return make_error(fmt::format("attach {}: {}", picked.text, target.error()));
  std::error_code err = copy_into(chosen, fd);
  // A close can report a write error that came late, so it counts as a failed copy too. An error
  // from the copy itself came first and is the one kept.
  if (::close(fd) != 0 && !err) err = errno_code();
  if (err) {
    ::unlink(target->c_str());  // the claimed name was ours and holds nothing whole
    return make_error(fmt::format("attach {}: {}", picked.text, os_error_text(err)));
  }
  return workspace_relative_path(vault, *target);
}

}  // namespace

// An empty clipboard is not a failure here: it is logged and answered with null, while encoding, a
// missing vault and a failed write answer with an error.
CommandAnswer clipboard_image_save_command(DesktopApp& app, const DesktopArgs&) {
  // Read and encoded before any lock: the clipboard may take a while.
  const auto image = app.host.read_clipboard_image();
  if (!image) {
    log_warn("clipboard", "failed to get image from clipboard: the clipboard holds no image");
    return Json(nullptr);
  }
  auto png = platform::encode_png_rgba(image->width, image->height, as_text(image->rgba));
  if (!png) return png.failure();
  auto vault = app.state.active_vault.lock();
  if (!*vault) return no_vault_error();
  auto saved = write_attachment(**vault, *png, "png");
  if (!saved) return saved.failure();
  return Json(*saved);
}

// Answers null at once. The dialog blocks only the spawned task, and the outcome reaches the page
// later as an event. The task holds `app` by reference, so `app` must outlive it.
CommandAnswer attachment_pick_and_save_command(DesktopApp& app, const DesktopArgs&) {
  app.tasks.spawn([&app] { on_attachment_picked(app, app.host.pick_file({})); });
  return Json(nullptr);
}

void on_attachment_picked(DesktopApp& app, const std::optional<fs::path>& chosen) {
  if (!chosen) return;
  // Starts out as the no-vault failure, so when the block below finds no vault that text is what
  // gets reported.
  Result<std::string> saved = no_vault_error();
  {
    // Held from the folder lookup to the relative path, so both refer to the same workspace, and
    // released before the page is told.
    auto vault = app.state.active_vault.lock();
    if (*vault) {
      saved = attach_picked_file(**vault, *chosen);
      if (saved) log_info("vault", fmt::format("attachment saved: {}", *saved));
    }
  }
  if (saved) {
    emit_event(app, "attachment-picked", Json(*saved));
    return;
  }
  log_error("attachment", saved.error());
  emit_event(app, "attachment-pick-error", Json(saved.error()));
}

}  // namespace kestro
