// Helpers of the desktop's own commands around the open vault.
#include <fmt/format.h>

#include "desktop/desktop_vault_access.hpp"
#include "vault/vault.hpp"

namespace kestro {

Json note_metas_record(const std::vector<NoteMeta>& metas) {
  Json list = Json::array();
  for (const NoteMeta& meta : metas) list.push_back(note_meta_to_record(meta));
  return list;
}

bool has_active_vault(DesktopApp& app) {
  return app.state.active_vault.lock()->has_value();
}

Error not_built_yet(std::string_view command) {
  return make_error(ErrorKind::failed, fmt::format("{} is not built yet", command));
}

}  // namespace kestro
