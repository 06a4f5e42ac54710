// The web mode as the core sees it: the HTTP server's module is opened when
// `serve` starts, so no other command loads it.
#include "platform/module_loader.hpp"
#include "serve/serve.hpp"
#include "serve/serve_module.hpp"

namespace kestro {
namespace {

void keep_error(void* context, const char* text, std::size_t size) {
  static_cast<std::string*>(context)->assign(text, size);
}

}  // namespace

Status serve_run(const std::string& bind, std::uint16_t port, Vault vault,
                 std::optional<std::string> token) {
  auto table = load_module_table<ServeModuleTable>(kServeModuleName);
  if (!table) return make_error(table.error());
  std::string error;
  const int failed = (*table)->run(bind.c_str(), port, &vault, token ? token->data() : nullptr,
                                   token ? token->size() : 0, keep_error, &error);
  if (failed != 0) return make_error(std::move(error));
  return {};
}

}  // namespace kestro
