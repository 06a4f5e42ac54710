// The web mode's server: binding, the banner, and the routes for the
// interface's files, the workspace's files and the commands.
#include "serve/serve.hpp"
#include "serve/serve_connections.hpp"
#include "serve/serve_module.hpp"

#include <malloc.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>

#include <fmt/format.h>
#include <httplib.h>

#include "base/json.hpp"
#include "base/parallel_for.hpp"
#include "base/text.hpp"
#include "context/context.hpp"
#include "platform/fs_write.hpp"
#include "platform/random_hex.hpp"
#include "search/search.hpp"
#include "serve/web_commands.hpp"
#include "vault/vault.hpp"

namespace kestro {
namespace {

constexpr const char* kTextType = "text/plain; charset=UTF-8";
constexpr const char* kJsonType = "application/json";
// The page's policy: the window's, for a browser. Only the program's own
// scripts run (no inline script, no handler attribute, no eval), the page
// talks to its own server only, notes may show images of the web, and no
// other site may frame it or receive a form of it. A note's text that ever
// became markup could therefore run nothing and send nothing elsewhere.
constexpr const char* kPagePolicy =
    "default-src 'self'; script-src 'self'; connect-src 'self'; img-src 'self' https: data:; "
    "style-src 'self' 'unsafe-inline'; font-src 'self'; object-src 'none'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";
// A vault file opened by itself (an HTML or SVG file in the workspace) is
// shown in a sandbox of its own origin, with no script at all.
constexpr const char* kVaultFilePolicy =
    "default-src 'none'; img-src 'self' data:; style-src 'unsafe-inline'; sandbox";
// An answer from this size on was built from a tree of many times its size
// (a graph, a long note list): its memory is handed back once it is sent.
constexpr std::size_t kLargeAnswer = std::size_t{1} << 20;
// Threads that run requests once they have arrived.
constexpr std::size_t kServeThreads = 64;

struct ServeConfig {
  std::string bind;
  std::optional<std::string> token;
  bool loopback = true;
};

// SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which
// would let a second server share the port instead of failing to bind.
void reuse_address_only(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// Why `host`:`port` cannot be bound, found by trying it once ourselves.
std::string bind_failure_reason(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    return gai_strerror(rc);
  }
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);
  std::string reason = "no address to bind";
  for (addrinfo* ai = found; ai; ai = ai->ai_next) {
    const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      reason = last_os_error();
      continue;
    }
    reuse_address_only(fd);
    const bool bound = bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && listen(fd, 1) == 0;
    if (!bound) reason = last_os_error();
    close(fd);
    if (bound) return "the address became busy while binding";
  }
  return reason;
}

// The host to bind for the address text: an IPv6 address may be written
// in brackets as in a URL, which the resolver does not take.
std::string bind_host(const std::string& bind) {
  if (bind.size() >= 2 && bind.front() == '[' && bind.back() == ']')
    return bind.substr(1, bind.size() - 2);
  return bind;
}

// 32 hexadecimal characters from the system's random source.
Result<std::string> generate_token() {
  return platform::random_hex(16);
}

// Fails when the banner cannot be written: nobody would learn the address
// (or the generated token) of a server that went on listening.
Status print_banner(const ServeConfig& config, std::uint16_t port, bool generated) {
  const std::string host = config.bind == "0.0.0.0" ? fmt::format("localhost:{}", port)
                                                    : fmt::format("{}:{}", config.bind, port);
  const std::string address = "http://" + host;
  fmt::print("Kestro web server listening on {}\n", address);
  if (!config.token) {
    fmt::print(
        "No access token set (--token to require one). Anyone who can reach this address can "
        "read/write your vault.\n");
  } else if (generated) {
    fmt::print("Access token required; one was generated for this run (--token to choose one).\n");
    fmt::print("Open {}/?token={} in a browser.\n", address, *config.token);
  } else {
    fmt::print("Access token required (the --token value).\n");
    fmt::print("Open {}/?token=<your token> in a browser.\n", address);
  }
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
    return make_error(
        fmt::format("cannot write to file: {}", std::strerror(errno != 0 ? errno : EIO)));
  return {};
}

// An arena of the allocator for each thread the server runs: its reading
// threads, a long command's helpers, the helpers a second loop starts while
// those are busy, and a few of its own (accepting, the waiting room, the
// graph file's removal). Threads that share an arena queue for its lock:
// a long command's helpers slept on each other's thousands of times a
// graph, and a read waited milliseconds for the arena it shared with a
// helper that held it while the helper waited for a processor, which it
// gets only when no request wants one (parallel_for_helpers_give_way).
// Blocks of a big answer's size are mapped apart (the allocator would
// otherwise raise that threshold after each big free and keep the next
// answer in its heap), so that what an answer freed goes back to the
// system, and an arena keeps only small blocks; the rest is handed back
// after each big answer (release_memory_after_answer).
constexpr std::size_t kServerThreadsOfItsOwn = 4;

void set_allocator_arenas() {
  const std::size_t threads = kServeThreads + 2 * kMaxParallelWorkers + kServerThreadsOfItsOwn;
  mallopt(M_ARENA_MAX, static_cast<int>(threads));
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
}

// --- answers -------------------------------------------------------------

void answer_text(httplib::Response& res, int status, std::string_view text) {
  res.status = status;
  res.set_content(std::string(text), kTextType);
}

// Sends `bytes` as they are. The system's HTTP library compresses a plain
// body for any client that accepts Brotli, at the slowest quality: seconds
// for the note list or the diagram library, far more than sending them
// uncompressed costs, on loopback or a local network. A body of known
// length given by a provider is sent unchanged.
void answer_uncompressed(httplib::Response& res, std::shared_ptr<const std::string> owned,
                         std::string_view bytes, const std::string& type) {
  if (bytes.empty()) return res.set_content(std::string(), type);
  res.set_content_provider(bytes.size(), type,
                           [owned = std::move(owned), bytes](std::size_t offset, std::size_t length,
                                                             httplib::DataSink& sink) {
                             return sink.write(bytes.data() + offset, length);
                           });
}

void answer_uncompressed(httplib::Response& res, std::string bytes, const std::string& type) {
  auto owned = std::make_shared<const std::string>(std::move(bytes));
  const std::string_view view = *owned;
  answer_uncompressed(res, std::move(owned), view, type);
}

void answer_json_error(httplib::Response& res, int status, std::string_view text) {
  res.status = status;
  res.set_content(json_compact(JsonValue{{"error", std::string(text)}}), kJsonType);
}

// --- checks before the API -----------------------------------------------

const std::string* first_header(const httplib::Request& req, const char* name) {
  const auto it = req.headers.find(name);  // case-insensitive, first received
  return it == req.headers.end() ? nullptr : &it->second;
}

// A loopback server answers only requests addressed to a loopback name, so
// a page of another site cannot reach it through a rebound DNS name.
bool host_allowed(const ServeConfig& config, const httplib::Request& req) {
  if (!config.loopback) return true;
  const std::string* host = first_header(req, "Host");
  if (!host) return false;
  const std::string_view name = host_header_name(*host);
  return ascii_iequals(name, "localhost") || name == "[::1]" || name == config.bind ||
         (is_loopback_bind(name) && name.find(':') == std::string_view::npos);
}

// The reason a request from another site is refused, or none.
std::optional<std::string> cross_site_refusal(const httplib::Request& req) {
  if (const std::string* site = first_header(req, "Sec-Fetch-Site")) {
    if (ascii_iequals(*site, "cross-site")) return "cross-site request refused";
  }
  if (const std::string* origin = first_header(req, "Origin")) {
    const std::string* host = first_header(req, "Host");
    if (!host || *origin != "http://" + *host) return "cross-origin request refused";
  }
  return std::nullopt;
}

bool token_passes(const std::string& token, const httplib::Request& req, std::string_view query) {
  if (const std::string* auth = first_header(req, "Authorization")) {
    if (starts_with(*auth, "Bearer ") &&
        constant_time_equals(std::string_view(*auth).substr(7), token)) {
      return true;
    }
  }
  if (const auto piece = query_piece_value(query, "token")) {
    return constant_time_equals(*piece, token);
  }
  return false;
}

// "application/json", ignoring case and parameters.
bool is_json_media_type(const httplib::Request& req) {
  const std::string* type = first_header(req, "Content-Type");
  if (!type) return false;
  std::string_view media = *type;
  media = media.substr(0, std::min(media.find(';'), media.size()));
  return ascii_iequals(trim_unicode_space(media), "application/json");
}

// --- routes ----------------------------------------------------------------

void serve_workspace_file(ServeState& state, std::string_view query, httplib::Response& res) {
  res.headers.erase("Content-Security-Policy");
  res.set_header("Content-Security-Policy", kVaultFilePolicy);
  const auto raw = query_piece_value(query, "path");
  if (!raw) return answer_text(res, 400, "missing path");
  const std::string path = decode_query_value(*raw);
  if (path.find('\0') != std::string::npos) {
    return answer_text(res, 400, fmt::format("invalid note path: {}", path));
  }
  const ServeState::Hold hold(state, Access::reads);
  state.with_vault([&](Vault& vault) {
    const auto file = resolve_note_path(vault, path);
    if (!file) return answer_text(res, 400, file.error());
    std::string bytes;
    if (read_file(*file, bytes)) return answer_text(res, 404, "not found");
    res.status = 200;
    answer_uncompressed(res, std::move(bytes), std::string(mime_type_for(path_to_text(*file))));
  });
}

// Sends an answer of known size as it is written, once the command has let
// the vault go: the graph of a big vault is never whole in memory. The
// text goes out at the provider's first call; a text that came out shorter
// or longer than its size ends the connection.
void answer_as_written(httplib::Response& res, CommandReply reply, std::size_t size) {
  auto owned = std::make_shared<const CommandReply>(std::move(reply));
  res.set_content_provider(
      size, kJsonType, [owned, size](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (offset != 0) return false;
        std::size_t sent = 0;
        bool open = true;
        owned->write(CommandReply::Form::sorted, [&](std::span<const std::string> pieces) {
          for (const auto& piece : pieces) {
            sent += piece.size();
            open = open && sent <= size && sink.write(piece.data(), piece.size());
          }
        });
        return open && sent == size;
      });
}

// The body has passed the checks on the headers and has been read.
void run_command(ServeState& state, const httplib::Request& req, httplib::Response& res) {
  if (!is_valid_utf8(req.body)) return answer_text(res, 400, "bad request");
  auto answer = web_invoke_reply(req.body, state);
  if (!answer) return answer_json_error(res, 400, answer.error());
  res.status = 200;
  if (const auto size = answer->known_size(CommandReply::Form::sorted); size && *size > 0) {
    if (*size >= kLargeAnswer) release_memory_after_answer();
    return answer_as_written(res, std::move(*answer), *size);
  }
  std::string text = answer->text(CommandReply::Form::sorted);
  if (text.size() >= kLargeAnswer) release_memory_after_answer();
  answer_uncompressed(res, std::move(text), kJsonType);
}

// Each tag is worked out once: the embedded bytes never change while the
// program runs.
std::string cached_etag(const AssetEntry& entry) {
  static std::mutex mutex;
  static std::unordered_map<const AssetEntry*, std::string> tags;
  std::lock_guard lock(mutex);
  auto [it, fresh] = tags.try_emplace(&entry);
  if (fresh) it->second = asset_etag(entry.bytes());
  return it->second;
}

// The interface's files are built into the program, so their bytes change
// only with a new program: the browser may keep them but asks each time
// whether its copy is still current, and an unchanged file costs a 304
// instead of its bytes (the diagram library alone is 3.5 MB).
void serve_interface_file(const httplib::Request& req, std::string_view path,
                          httplib::Response& res) {
  const AssetEntry* entry = web_asset_lookup(path);
  if (!entry || entry->is_dir) return answer_text(res, 404, "not found");
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) path = "index.html";
  const std::string etag = cached_etag(*entry);
  res.headers.erase("Cache-Control");
  res.set_header("Cache-Control", "no-cache");
  res.set_header("ETag", etag);
  const std::string* wanted = first_header(req, "If-None-Match");
  if (wanted && etag_matches(*wanted, etag)) {
    res.status = 304;
    return;
  }
  res.status = 200;
  // The embedded bytes live as long as the program.
  answer_uncompressed(res, nullptr, entry->bytes(), std::string(mime_type_for(path)));
}

// The target as sent, split at its first '?'; routing never looks at
// decoded forms.
struct Target {
  std::string_view path;
  std::string_view query;
};

Target split_target(const httplib::Request& req) {
  const std::string_view target = req.target;
  const auto question = target.find('?');
  if (question == std::string_view::npos) return {target, {}};
  return {target.substr(0, question), target.substr(question + 1)};
}

bool is_command(const httplib::Request& req) {
  return req.method == "POST" && split_target(req).path == "/api/invoke";
}

// Whether the request says a body follows its headers.
bool carries_body(const httplib::Request& req) {
  if (req.has_header("Transfer-Encoding")) return true;
  const std::string* length = first_header(req, "Content-Length");
  return length && *length != "0";
}

// The declared length, when every Content-Length header gives the same
// number; none when there is no such header; an error for any other text.
Result<std::optional<std::uint64_t>> declared_length(const httplib::Request& req) {
  std::optional<std::uint64_t> length;
  const auto [from, to] = req.headers.equal_range("Content-Length");
  for (auto it = from; it != to; ++it) {
    const std::string_view text = trim_unicode_space(it->second);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        (length && *length != value)) {
      return make_error("bad request");
    }
    length = value;
  }
  return length;
}

// Answers the refusal of a command on its headers alone and says so; false
// when its body is to be read and run. Nothing here reads the body.
bool refuse_command(const ServeConfig& config, const httplib::Request& req,
                    httplib::Response& res) {
  if (!host_allowed(config, req)) {
    answer_json_error(res, 403, "host not allowed");
  } else if (const auto refusal = cross_site_refusal(req)) {
    answer_json_error(res, 403, *refusal);
  } else if (config.token && !token_passes(*config.token, req, split_target(req).query)) {
    answer_text(res, 401, "unauthorized");
  } else if (!is_json_media_type(req)) {
    answer_json_error(res, 415, "the request body must be sent as application/json");
  } else if (const std::string* coding = first_header(req, "Content-Encoding");
             coding && !ascii_iequals(trim_unicode_space(*coding), "identity")) {
    // The library would inflate it whole, past any cap.
    answer_json_error(res, 415, "the request body must not be compressed");
  } else if (const auto length = declared_length(req); !length) {
    answer_text(res, 400, "bad request");
  } else if (*length && **length > kMaxRequestBody) {
    answer_json_error(res, 413, "request body too large");
  } else {
    return false;
  }
  return true;
}

// Every request that is not a command: the interface's files and the
// workspace's files, answered from the headers alone.
void handle_request(const ServeConfig& config, ServeState& state, const httplib::Request& req,
                    httplib::Response& res) {
  const auto [path, query] = split_target(req);
  if (!host_allowed(config, req)) return answer_json_error(res, 403, "host not allowed");
  if (path != "/api/asset") return serve_interface_file(req, path, res);
  if (const auto refusal = cross_site_refusal(req)) {
    return answer_json_error(res, 403, *refusal);
  }
  if (config.token && !token_passes(*config.token, req, query)) {
    return answer_text(res, 401, "unauthorized");
  }
  serve_workspace_file(state, query, res);
}

}  // namespace

Status serve_listen(const std::string& bind, std::uint16_t port, Vault vault,
                    std::optional<std::string> token) {
  if (token && token->empty()) return make_error("the access token must not be empty");
  set_allocator_arenas();
  const std::string host = bind_host(bind);
  ServeConfig config{bind, std::move(token), is_loopback_bind(host)};
  GuardedServer server(kServeThreads, kMaxRequestBody);
  server.set_socket_options(reuse_address_only);
  server.set_payload_max_length(kMaxRequestBody);
  server.set_keep_alive_max_count(1000);
  server.set_default_headers({{"Referrer-Policy", "no-referrer"},
                              {"Cache-Control", "no-store"},
                              {"X-Content-Type-Options", "nosniff"},
                              {"Content-Security-Policy", kPagePolicy}});

  // 1. Bind, before anything is loaded.
  if (!server.bind_to_port(host, port)) {
    return make_error(
        fmt::format("cannot bind {}:{}: {}", bind, port, bind_failure_reason(host, port)));
  }

  // 2. A server others can reach never runs without a token.
  bool generated = false;
  if (!config.token && !config.loopback) {
    auto fresh = generate_token();
    if (!fresh) return fresh.failure();
    config.token = std::move(fresh.value());
    generated = true;
  }

  // 3. Load every note of the vault into the index.
  SearchIndex index = search_index_build(load_all_notes(vault.root));
  ServeState state(std::move(vault), std::move(index));
  // A long command's helper threads (a graph, a search, a listing) give
  // way to the request threads: a read beside it gets a processor at once
  // instead of a turn among the helpers.
  parallel_for_helpers_give_way();

  // 4. The reading threads run requests side by side: the interface's
  // files take no lock, a command holds the vault and the index as its row
  // of the command table says (readers together, a writer alone). Every
  // request is decided on its headers before any body is read: only a
  // command that passes them has its body read (by the library) and run.
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    if (is_command(req)) {
      if (!refuse_command(config, req, res)) return httplib::Server::HandlerResponse::Unhandled;
    } else {
      handle_request(config, state, req, res);
    }
    // A body this answer leaves unread is not taken for the next request.
    if (carries_body(req)) close_connection_after_answer();
    return httplib::Server::HandlerResponse::Handled;
  });
  // A client that waits for leave to send its body gets the refusal instead.
  server.set_expect_100_continue_handler([&](const httplib::Request& req, httplib::Response& res) {
    if (!is_command(req) || !refuse_command(config, req, res)) return 100;
    close_connection_after_answer();
    return res.status;
  });
  server.Post("/api/invoke", [&](const httplib::Request& req, httplib::Response& res) {
    run_command(state, req, res);
  });
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 413) {
          answer_json_error(res, 413, "request body too large");
          return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
      }));

  // 5. The banner, then the request loop.
  if (Status shown = print_banner(config, port, generated); !shown) return shown;
  server.listen_after_bind();
  return {};
}

}  // namespace kestro
