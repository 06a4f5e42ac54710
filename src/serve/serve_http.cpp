// The web mode's small HTTP rules: content types, query pieces and their
// decoding, loopback addresses and the token comparison.
#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "base/text.hpp"
#include "serve/serve.hpp"

namespace kestro {
namespace {

// Answers -1 for a character that is no hex digit, so callers test for >= 0: 0 is the valid value
// of '0'.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_ipv4_loopback(std::string_view text) {
  unsigned char addr[4];
  // inet_pton reads up to a terminating zero, which a view does not promise, so the text is copied
  // first.
  const std::string copy(text);
  return inet_pton(AF_INET, copy.c_str(), addr) == 1 && addr[0] == 127;
}

bool is_ipv6_loopback(std::string_view text) {
  // Brackets are optional here, so both a plain "::1" and the "[::1]" that host_header_name keeps
  // are recognised.
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
  }
  unsigned char addr[16];
  const std::string copy(text);
  if (inet_pton(AF_INET6, copy.c_str(), addr) != 1) return false;
  static constexpr unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  // Comparing the parsed bytes accepts every spelling of the address, such as "0:0:0:0:0:0:0:1".
  return std::equal(std::begin(addr), std::end(addr), std::begin(kLoopback));
}

}  // namespace

std::string_view mime_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kTypes = {{
      {"js", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"html", "text/html; charset=utf-8"},
      {"json", "application/json"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"svg", "image/svg+xml"},
      {"ttf", "font/ttf"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
  }};
  const auto dot = path.rfind('.');
  // Without a dot the whole path is the key, so a path of just "js" is JavaScript. The match is
  // case-sensitive: "PNG" gets the fallback type.
  const std::string_view key = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const auto& [ext, type] : kTypes) {
    if (ext == key) return type;
  }
  return "application/octet-stream";
}

std::string decode_query_value(std::string_view raw) {
  std::string bytes;
  bytes.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < raw.size() && hex_digit(raw[i + 1]) >= 0 &&
               hex_digit(raw[i + 2]) >= 0) {
      // "%2B" gives 2 * 16 + 11 = 43, a literal '+'. Decoded bytes are not scanned again, so it
      // does not turn into a space.
      bytes.push_back(static_cast<char>(hex_digit(raw[i + 1]) * 16 + hex_digit(raw[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  // Converted only once all bytes are joined, because one character can span several escapes, as
  // in "%C3%A9".
  return lossy_utf8(bytes);
}

std::optional<std::string_view> query_piece_value(std::string_view query, std::string_view key) {
  for (const std::string_view piece : split(query, '&')) {
    const auto eq = piece.find('=');
    if (eq == std::string_view::npos) continue;
    // Only the first '=' separates, so "a=1=2" yields "1=2"; "a=" yields an empty value, not
    // nullopt. The result points into `query`.
    if (piece.substr(0, eq) == key) return piece.substr(eq + 1);
  }
  return std::nullopt;
}

bool is_loopback_bind(std::string_view bind) {
  return ascii_iequals(bind, "localhost") || is_ipv4_loopback(bind) || is_ipv6_loopback(bind);
}

std::string_view host_header_name(std::string_view host) {
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    // "[::1]:8420" becomes "[::1]"; cutting at the first colon would leave "[". An unclosed
    // bracket returns the whole text.
    return close == std::string_view::npos ? host : host.substr(0, close + 1);
  }
  const auto colon = host.find(':');
  return colon == std::string_view::npos ? host : host.substr(0, colon);
}

bool constant_time_equals(std::string_view a, std::string_view b) {
  // Every byte of `b` (the secret) is looked at whatever `a` holds.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < b.size(); ++i) {
    // A shorter `a` is repeated to cover `b`; the length difference already in `diff` keeps "ab"
    // from equalling "abab".
    const unsigned char left = a.empty() ? 0 : static_cast<unsigned char>(a[i % a.size()]);
    diff |= static_cast<unsigned char>(left ^ static_cast<unsigned char>(b[i]));
  }
  return diff == 0;
}

std::string asset_etag(std::string_view bytes) {
  // FNV-1a: the tag only has to change when the bytes do.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    // The cast keeps bytes from 0x80 up from being sign-extended into the hash's upper bits.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return fmt::format("\"{:016x}-{:x}\"", hash, bytes.size());
}

bool etag_matches(std::string_view if_none_match, std::string_view etag) {
  for (std::string_view tag : split(if_none_match, ',')) {
    tag = trim_unicode_space(tag);
    if (tag == "*") return true;
    // Dropping the prefix makes W/"x" match "x"; the quotes remain part of the comparison, as
    // asset_etag writes them.
    if (starts_with(tag, "W/")) tag.remove_prefix(2);
    if (tag == etag) return true;
  }
  return false;
}

}  // namespace kestro
