// kestro.notes, files, read, write, exists, mkdir, remove and stat.
#include <sys/stat.h>

#include <fmt/format.h>

#include "base/text.hpp"
#include "platform/fs_write.hpp"
#include "plugins/js/plugin_js_engine.hpp"

namespace kestro::js {

namespace fs = std::filesystem;

namespace {

// The sandboxed path of the argument; none when the conversion or the
// sandbox threw (the exception is pending).
std::optional<fs::path> sandboxed_arg(Call& call, std::size_t index) {
  // Both failures leave an exception pending, so callers only need to return nullptr when the
  // result is empty.
  auto text = arg_string(call, index);
  if (!text) return std::nullopt;
  auto path = resolve_sandboxed_path(call.host, *text);
  if (!path) {
    throw_error(call, path.error());
    return std::nullopt;
  }
  return std::move(*path);
}

// Follows links, so a dangling link counts as missing, while a folder counts as present. Only the
// lookup is tested, not whether the file can be opened.
bool status_readable(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

JSCValue* api_notes(Call& call) {
  JsonValue list = JsonValue::array();
  const fs::path workspace(call.host.workspace);
  list_plugin_files(workspace, workspace, true, list);
  return from_json(call, list);
}

JSCValue* api_files(Call& call) {
  auto folder = sandboxed_arg(call, 0);
  if (!folder) return nullptr;
  JsonValue list = JsonValue::array();
  list_plugin_files(*folder, *folder, false, list);
  return from_json(call, list);
}

JSCValue* api_read(Call& call) {
  auto path = sandboxed_arg(call, 0);
  if (!path) return nullptr;
  // Both kinds of failure are gathered in `error`, so the script sees one message form, "read
  // <path>: <reason>". Bytes that are not UTF-8 are refused rather than altered, since the result
  // has to become a JavaScript string.
  std::string text;
  std::string error;
  if (const auto ec = read_file(*path, text))
    error = os_error_text(ec);
  else if (!is_valid_utf8(text))
    error = "stream did not contain valid UTF-8";
  if (!error.empty())
    return throw_error(call, fmt::format("read {}: {}", path_to_text(*path), error));
  return string_value(call.ctx, text);
}

// Both arguments are converted before the disk is touched, so a text argument that fails to
// convert creates no folders and changes no file.
JSCValue* api_write(Call& call) {
  auto path = sandboxed_arg(call, 0);
  if (!path) return nullptr;
  auto text = arg_string(call, 1);
  if (!text) return nullptr;
  // Parent folders come first, so writing "a/b/c.md" works even when "a" does not exist yet.
  if (path->has_parent_path())
    if (const auto ec = create_dirs(path->parent_path()))
      return throw_error(call, os_error_text(ec));
  if (const auto ec = write_file_in_place(*path, *text))
    return throw_error(call, fmt::format("write {}: {}", path_to_text(*path), os_error_text(ec)));
  return undefined(call);
}

JSCValue* api_exists(Call& call) {
  auto path = sandboxed_arg(call, 0);
  if (!path) return nullptr;
  return jsc_value_new_boolean(call.ctx, status_readable(*path));
}

JSCValue* api_mkdir(Call& call) {
  auto path = sandboxed_arg(call, 0);
  if (!path) return nullptr;
  if (const auto ec = create_dirs(*path)) return throw_error(call, os_error_text(ec));
  return undefined(call);
}

JSCValue* api_remove(Call& call) {
  auto path = sandboxed_arg(call, 0);
  if (!path) return nullptr;
  struct stat st {};
  // The order of the tests matters: a missing path or a folder stops before unlink and the call
  // still ends without an error. Only a regular file whose deletion fails throws.
  if (::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path->c_str()) != 0)
    return throw_error(call, last_os_error());
  return undefined(call);
}

JSCValue* api_stat(Call& call) {
  auto path = sandboxed_arg(call, 0);
  if (!path) return nullptr;
  // A path that cannot be looked up gives null instead of an exception, so a script can test for
  // it without a try block.
  if (!status_readable(*path)) return jsc_value_new_null(call.ctx);
  return from_json(call, plugin_file_info(*path, fs::path(call.host.workspace)));
}

}  // namespace kestro::js
