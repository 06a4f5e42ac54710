// The table between the web mode's seam in the core and its module (the
// HTTP server library), opened when `serve` starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "serve/serve.hpp"

namespace kestro {

inline constexpr std::string_view kServeModuleName = "serve";

extern "C" {
using ServeErrorCallback = void (*)(void* context, const char* text, std::size_t size);

struct ServeModuleTable {
  // serve_run; `vault` is a Vault the call takes over, `token` null for
  // none. 0 when the listener ended, else 1 with the error's text handed to
  // `error`.
  int (*run)(const char* bind, std::uint16_t port, void* vault, const char* token,
             std::size_t token_size, ServeErrorCallback error, void* error_context);
};
}

// In the module: the server behind the table.
Status serve_listen(const std::string& bind, std::uint16_t port, Vault vault,
                    std::optional<std::string> token);

}  // namespace kestro
