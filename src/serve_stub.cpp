// Placeholder until the web mode is built: `kestro serve` fails clearly.
// The web mode's own source replaces this file.
#include "serve.hpp"

namespace kestro {

Status serve_run(const std::string&, std::uint16_t, Vault, std::optional<std::string>) {
  return make_error("the web mode is not built yet");
}

}  // namespace kestro
