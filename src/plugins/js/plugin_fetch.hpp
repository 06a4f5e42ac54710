// The one HTTP request of kestro.fetchStatus.
#pragma once

#include <cstdint>
#include <string>

namespace kestro {

// The proxy for a request: the first usable one of ALL_PROXY, all_proxy,
// HTTPS_PROXY, https_proxy, HTTP_PROXY, http_proxy; empty for none.
std::string plugin_proxy_from_env();
// NO_PROXY, else no_proxy; empty for none.
std::string plugin_no_proxy_from_env();

// GET `url` (http or https only, redirects followed up to 10) within
// `timeout_seconds` and answer the final status code without reading the
// body; 0 on any failure.
long fetch_http_status(const std::string& url, std::uint32_t timeout_seconds);

}  // namespace kestro
