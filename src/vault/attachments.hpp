// Attachments: files that notes link to, in the workspace's "_attachements"
// folder.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "vault/vault_paths.hpp"

namespace kestro {

inline constexpr const char* kAttachmentsFolderName = "_attachements";

// The extension as stored: leading '.' removed, ASCII lower-cased.
std::string normalize_attachment_extension(std::string_view ext);

// Writes `bytes` as a new image "img-<local stamp>.<ext>" in the active
// workspace's attachments folder (which must exist) and answers its path
// relative to the workspace ("_attachements/img-...png"). The name is
// claimed without following links and without replacing anything: a name
// already taken becomes "img-<stamp>-<n>.<ext>". Fails with
// "unsupported attachment type: {}" or the system's error text.
Result<std::string> write_attachment(const Vault& vault, std::string_view bytes,
                                     std::string_view ext);
// The same with the stamp given ("%Y%m%d-%H%M%S%3f" of the local time).
Result<std::string> write_attachment_stamped(const Vault& vault, std::string_view bytes,
                                             std::string_view ext, std::string_view stamp);

}  // namespace kestro
