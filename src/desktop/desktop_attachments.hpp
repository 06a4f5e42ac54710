// The completion of the attachment picker.
#pragma once

#include <filesystem>
#include <optional>

namespace kestro {

struct DesktopApp;

// Runs on the dialog's thread: copies the chosen file (none: cancelled) into
// the active workspace's attachments folder under a free name ("photo.png",
// "photo-1.png", ...) and sends `attachment-picked` with its path, or logs
// and sends `attachment-pick-error`.
void on_attachment_picked(DesktopApp& app, const std::optional<std::filesystem::path>& chosen);

}  // namespace kestro
