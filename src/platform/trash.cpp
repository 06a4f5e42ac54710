/*
 * Hands the path to GIO and turns the outcome into a Status.
 */
#include "platform/trash.hpp"

#include <gio/gio.h>

namespace kestro::platform {

Status move_to_trash(const std::filesystem::path& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  const gboolean moved = g_file_trash(file, nullptr, &error);
  g_object_unref(file);
  if (moved) return {};
  // The text is copied because freeing the error frees its message too.
  std::string message = error != nullptr ? error->message : "cannot move to the trash";
  if (error != nullptr) g_error_free(error);
  return make_error(ErrorKind::system, std::move(message));
}

}  // namespace kestro::platform
