// The web mode: the interface's commands and the vault's files over HTTP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "vault/vault.hpp"

namespace kestro {

inline constexpr std::uint16_t kDefaultServePort = 8420;
inline constexpr const char* kDefaultServeBind = "127.0.0.1";
// Request bodies above this size are refused with 413.
inline constexpr std::size_t kMaxRequestBody = std::size_t{256} << 20;

// Binds `bind`:`port`, loads the vault's notes, prints the banner and serves
// until the listener fails. A bind failure answers "cannot bind {}: {}"
// before anything is loaded. `token`, when set, guards the API; a server
// bound to an address other than loopback always has one (generated and
// printed once when none is given).
Status serve_run(const std::string& bind, std::uint16_t port, Vault vault,
                 std::optional<std::string> token);

// The Content-Type of a path, by the text after its last '.'.
std::string_view mime_type_for(std::string_view path);
// A query value decoded as a form: '+' is a space, "%XX" a byte, any other
// '%' kept; the bytes read as UTF-8 (invalid sequences replaced).
std::string decode_query_value(std::string_view raw);
// The raw value of the first "key=" piece of a query split at '&'.
std::optional<std::string_view> query_piece_value(std::string_view query, std::string_view key);
// Whether the bind text names a loopback address (localhost, 127.x.x.x, ::1).
bool is_loopback_bind(std::string_view bind);
// The name part of a Host header ("[::1]" kept in brackets), without port.
std::string_view host_header_name(std::string_view host);
// Byte comparison whose time does not depend on where the texts differ.
bool constant_time_equals(std::string_view a, std::string_view b);
// The entity tag of a file's bytes: a quoted hash and the size.
std::string asset_etag(std::string_view bytes);
// Whether an If-None-Match value (a list of tags, weak ones with "W/", or
// "*") names `etag`.
bool etag_matches(std::string_view if_none_match, std::string_view etag);

}  // namespace kestro
