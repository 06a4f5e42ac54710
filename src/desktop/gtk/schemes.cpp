// Serving the window's page and the vault's files to the web view.
#include "desktop/gtk/schemes.hpp"

#include <array>
#include <memory>
#include <utility>

#include "base/free_memory.hpp"

namespace kestro::window {

namespace fs = std::filesystem;

namespace {

struct SchemeContext {
  const WindowCore* core;
  FileScope* scope;
  AnswerStore* answers;
};

void finish_with(WebKitURISchemeRequest* request, int status, const char* type, std::string body) {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void refuse(WebKitURISchemeRequest* request, int status, const char* text) {
  finish_with(request, status, "text/plain; charset=utf-8", text);
}

// The host and the still-encoded path of a request's address.
std::optional<std::pair<std::string, std::string>> host_and_path(const char* uri) {
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  if (!parsed) return std::nullopt;
  const char* host = g_uri_get_host(parsed);
  std::pair<std::string, std::string> out{host ? host : "", g_uri_get_path(parsed)};
  g_uri_unref(parsed);
  return out;
}

// The body's bytes are the kept string, handed to the stream without a
// copy and freed once the page has read it all.
GBytes* bytes_owning(std::string text) {
  auto owned = std::make_unique<std::string>(std::move(text));
  const char* data = owned->data();
  const std::size_t size = owned->size();
  return g_bytes_new_with_free_func(
      data, size,
      [](gpointer text) {
        std::unique_ptr<std::string>(static_cast<std::string*>(text)).reset();
        hand_back_free_memory();
      },
      owned.release());
}

// A kept answer, read once: a second request for the same id, or one for
// an id never handed out, is refused. The body is the answer as it was
// kept, a large one as gzip (the web view takes a body a few kilobytes at
// a time, each piece a message to the page's process: compressed, a tenth
// of them).
void serve_answer(WebKitURISchemeRequest* request, const SchemeContext& context,
                  std::string_view id) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::string_view(method) != "GET") {
    return refuse(request, 405, "method not allowed");
  }
  std::optional<AnswerStore::Answer> answer = context.answers->take(id);
  if (!answer) return refuse(request, 404, "not found");
  const auto size = static_cast<gint64>(answer->body.size());
  const char* type = answer->gzip ? "application/gzip" : "application/json";
  GBytes* bytes = bytes_owning(std::move(answer->body));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void serve_interface(WebKitURISchemeRequest* request, gpointer data) {
  const auto* context = static_cast<SchemeContext*>(data);
  const auto parts = host_and_path(webkit_uri_scheme_request_get_uri(request));
  if (!parts || parts->first != "localhost") return refuse(request, 404, "not found");
  if (parts->second.starts_with(kAnswerPath)) {
    return serve_answer(request, *context,
                        std::string_view(parts->second).substr(kAnswerPath.size()));
  }
  const std::string key =
      parts->second.empty() || parts->second == "/" ? "/index.html" : parts->second;
  const std::optional<PackedAsset> packed = context->core->asset(key);
  std::optional<std::string> bytes = packed ? unpack_asset(*packed) : std::nullopt;
  if (!bytes) return refuse(request, 404, "not found");
  finish_with(request, 200, content_type_for(key), std::move(*bytes));
}

// A vault file: the path arrives percent-encoded after the first '/'; it
// is decoded, resolved and checked against the scope on its canonical form.
void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  const auto* context = static_cast<SchemeContext*>(data);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::string_view(method) != "GET") {
    return refuse(request, 405, "method not allowed");
  }
  const auto parts = host_and_path(webkit_uri_scheme_request_get_uri(request));
  if (!parts || parts->first != "localhost") return refuse(request, 404, "not found");
  const std::string_view encoded =
      std::string_view(parts->second).substr(parts->second.starts_with("/") ? 1 : 0);
  const std::optional<std::string> decoded = percent_decode(encoded);
  if (!decoded) return refuse(request, 400, "invalid path");
  const std::optional<fs::path> file = context->scope->resolve(*decoded);
  if (!file) return refuse(request, 403, "forbidden");
  GFile* gfile = g_file_new_for_path(file->c_str());
  GFileInputStream* stream = g_file_read(gfile, nullptr, nullptr);
  g_object_unref(gfile);
  if (!stream) return refuse(request, 404, "not found");
  std::error_code ec;
  const auto size = fs::file_size(*file, ec);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(G_INPUT_STREAM(stream), ec ? -1 : static_cast<gint64>(size));
  webkit_uri_scheme_response_set_content_type(response, content_type_for(file->string()));
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

const char* content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, const char*>, 18> types{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".md", "text/markdown; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".svg", "image/svg+xml"},
      {".bmp", "image/bmp"},
      {".ico", "image/x-icon"},
      {".ttf", "font/ttf"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
  }};
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) {
    std::string ext(path.substr(dot));
    for (auto& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    for (const auto& [suffix, type] : types) {
      if (ext == suffix) return type;
    }
  }
  return "application/octet-stream";
}

void register_schemes(WebKitWebContext* context, const WindowCore& core, FileScope& scope,
                      AnswerStore& answers) {
  static SchemeContext scheme_context;
  scheme_context = {&core, &scope, &answers};
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A secure scheme makes the page a secure context (navigator.clipboard).
  webkit_security_manager_register_uri_scheme_as_secure(security, "kestro");
  webkit_security_manager_register_uri_scheme_as_secure(security, "asset");
  webkit_web_context_register_uri_scheme(context, "kestro", serve_interface, &scheme_context,
                                         nullptr);
  webkit_web_context_register_uri_scheme(context, "asset", serve_asset, &scheme_context, nullptr);
}

}  // namespace kestro::window
