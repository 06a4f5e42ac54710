// The web mode: the interface's commands and the vault's files over HTTP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "result.hpp"
#include "vault_paths.hpp"

namespace kestro {

inline constexpr std::uint16_t kDefaultServePort = 8420;
inline constexpr const char* kDefaultServeBind = "127.0.0.1";

// Binds `bind`:`port` and serves until the process is stopped; ends the
// process itself when it cannot bind. `token`, when set, guards the API.
Status serve_run(const std::string& bind, std::uint16_t port, Vault vault,
                 std::optional<std::string> token);

}  // namespace kestro
