// The web mode module's C entry point: the table that runs the server.
#include "serve/serve_module.hpp"

namespace kestro {
namespace {

int run_from_table(const char* bind, std::uint16_t port, void* vault, const char* token,
                   std::size_t token_size, ServeErrorCallback error, void* error_context) {
  std::optional<std::string> token_text;
  if (token) token_text.emplace(token, token_size);
  const Status status =
      serve_listen(bind, port, std::move(*static_cast<Vault*>(vault)), std::move(token_text));
  if (status) return 0;
  error(error_context, status.error().data(), status.error().size());
  return 1;
}

constexpr ServeModuleTable kTable{run_from_table};

}  // namespace
}  // namespace kestro

extern "C" const void* kestro_module_serve() {
  return &kestro::kTable;
}
