#include "plugins/js/plugin_fetch.hpp"

#include <curl/curl.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

#include "base/text.hpp"

namespace kestro {

namespace {

constexpr const char* kUserAgent = "Kestro-LinkChecker/2.0";
constexpr long kMaxRedirects = 10;

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string env_text(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A proxy the client can use: a host, optionally with a scheme it knows.
bool usable_proxy(std::string_view text) {
  text = trim_unicode_space(text);
  if (text.empty()) return false;
  const auto scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos) return true;
  const std::string scheme = ascii_lowercase(text.substr(0, scheme_end));
  if (text.size() == scheme_end + 3) return false;
  for (std::string_view known : {"http", "https", "socks4", "socks4a", "socks5", "socks5h"})
    if (scheme == known) return true;
  return false;
}

// Status of the final response: the body of a response that is not a
// redirect is never read; the transfer is cut at its first byte.
struct Transfer {
  CURL* curl;
};

size_t stop_at_body(char*, size_t size, size_t count, void* data) {
  auto* transfer = static_cast<Transfer*>(data);
  long code = 0;
  curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &code);
  char* next = nullptr;
  curl_easy_getinfo(transfer->curl, CURLINFO_REDIRECT_URL, &next);
  // A redirect about to be followed: let its body pass.
  if (code >= 300 && code < 400 && next != nullptr) return size * count;
  return 0;
}

// Only absolute http and https addresses; the client would otherwise guess a
// scheme for a bare host name.
bool has_http_scheme(std::string_view url) {
  const std::string head = ascii_lowercase(url.substr(0, 8));
  return starts_with(head, "http://") || starts_with(head, "https://");
}

}  // namespace

std::string plugin_proxy_from_env() {
  for (const char* name :
       {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"}) {
    const std::string value = env_text(name);
    if (usable_proxy(value)) return std::string(trim_unicode_space(value));
  }
  return {};
}

std::string plugin_no_proxy_from_env() {
  if (const char* value = std::getenv("NO_PROXY"); value != nullptr) return value;
  return env_text("no_proxy");
}

long fetch_http_status(const std::string& url, std::uint32_t timeout_seconds) {
  if (!has_http_scheme(url)) return 0;
  init_curl_once();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return 0;
  CURL* c = curl.get();
  Transfer transfer{c};
  const std::string proxy = plugin_proxy_from_env();
  const std::string no_proxy = plugin_no_proxy_from_env();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(timeout_seconds));
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Our own lookup decides; an empty proxy turns curl's own lookup off.
  curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(c, CURLOPT_NOPROXY, no_proxy.empty() ? nullptr : no_proxy.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, stop_at_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK && rc != CURLE_WRITE_ERROR) return 0;
  long code = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

}  // namespace kestro
