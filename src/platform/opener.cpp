// Opening through GIO's default applications and the file manager's D-Bus
// interface; programs are shown, never started.
#include "platform/opener.hpp"

#include <gio/gio.h>
#include <sys/stat.h>

#include <array>
#include <memory>

#include "base/text.hpp"

namespace kestro::platform {
namespace {

// When this runs out, the call ends in an error, and on_show_items_reply opens the folder as for
// any other failure.
constexpr int kRevealTimeoutMs = 10000;

// Content types that a default application would run rather than show.
constexpr std::array<const char*, 7> kRunnableTypes = {
    "application/x-executable",     "application/x-desktop", "application/x-ms-dos-executable",
    "application/x-msdownload",     "application/x-msi",     "application/x-java-archive",
    "application/x-java-jnlp-file",
};

struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

// Takes ownership of `error` and copies its message before freeing it; `fallback` serves when GLib
// set no error.
std::string take_error(GError* error, std::string_view fallback) {
  std::string message = error != nullptr ? error->message : std::string(fallback);
  if (error != nullptr) g_error_free(error);
  return message;
}

// Guesses from the file name alone, as no contents are passed in. A type derived from a listed one
// matches too.
bool has_runnable_type(const std::filesystem::path& file) {
  GText type(g_content_type_guess(file.filename().c_str(), nullptr, 0, nullptr));
  if (!type) return false;
  for (const char* runnable : kRunnableTypes) {
    if (g_content_type_is_a(type.get(), runnable)) return true;
  }
  return false;
}

// Follows links, so a link to a program counts as one. A path that cannot be examined is not a
// program here and goes on to be launched as a URI.
bool is_program(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  // Tested before the mode bits, because on a folder the execute bits mean permission to enter: a
  // folder with mode 0755 would otherwise pass for a program.
  if (S_ISDIR(st.st_mode)) return false;
  if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
  if (ends_with(ascii_lowercase(file.filename().string()), ".desktop")) return true;
  return has_runnable_type(file);
}

// Runs later on the main context, after reveal_in_file_manager has returned. `data` is the folder
// URI duplicated there, and the GText frees it on both ways out.
void on_show_items_reply(GObject* source, GAsyncResult* result, gpointer data) {
  GText folder_uri(static_cast<gchar*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply != nullptr) {
    g_variant_unref(reply);
    return;
  }
  g_error_free(error);
  // No file manager took the request: its folder is the next best thing.
  [[maybe_unused]] const Status opened = open_uri(folder_uri.get());
}

}  // namespace

Status open_uri(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
  return make_error(take_error(error, "cannot open " + uri));
}

bool is_web_address(std::string_view text) {
  return starts_with(text, "http://") || starts_with(text, "https://");
}

// GLib answers null for a path it cannot convert, such as a relative one; the fallback then joins
// the text on without percent-encoding.
std::string file_uri(const std::filesystem::path& absolute) {
  GText uri(g_filename_to_uri(absolute.c_str(), nullptr, nullptr));
  return uri ? std::string(uri.get()) : std::string("file://") + absolute.string();
}

OpenPlan plan_open(std::string_view text) {
  if (is_web_address(text)) return {OpenPlan::Action::launch_uri, std::string(text)};
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(text), ec);
  if (ec) absolute = std::filesystem::current_path(ec) / std::filesystem::path(text);
  // Resolves "." and ".." in the text alone, without looking at the disk. It comes before
  // is_program so the path that is examined is the one put in the plan: in /srv, "docs/../run.sh"
  // becomes /srv/run.sh and is revealed if executable.
  absolute = absolute.lexically_normal();
  if (is_program(absolute)) return {OpenPlan::Action::reveal, absolute.string()};
  return {OpenPlan::Action::launch_uri, file_uri(absolute)};
}

// A reveal reports success at once, since its outcome is known only when the reply arrives; only a
// launch can return an error here.
Status carry_out(const OpenPlan& plan) {
  if (plan.action == OpenPlan::Action::reveal) {
    reveal_in_file_manager(plan.target);
    return {};
  }
  return open_uri(plan.target);
}

Status open_with_system(std::string_view text) {
  return carry_out(plan_open(text));
}

void reveal_in_file_manager(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec) absolute = file;
  absolute = absolute.lexically_normal();
  // Worked out up front because both fallbacks need it: the one just below when there is no
  // session bus, and the one in the reply handler.
  const std::string folder = file_uri(absolute.parent_path());

  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_error_free(error);
    [[maybe_unused]] const Status opened = open_uri(folder);
    return;
  }
  GVariantBuilder items;
  g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&items, "s", file_uri(absolute).c_str());
  // The arguments "(ass)" are a list of URIs, here just one, and an empty startup id.
  // g_variant_new uses up the builder and the call takes over the resulting variant, so neither is
  // freed here. The duplicated folder URI passes to on_show_items_reply.
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kRevealTimeoutMs, nullptr, on_show_items_reply, g_strdup(folder.c_str()));
  // Gives up only this function's reference; the pending call holds its own until the reply is
  // handled.
  g_object_unref(bus);
}

}  // namespace kestro::platform
