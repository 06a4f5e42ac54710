// Running a command with the open vault held, and the list records the
// note commands answer.
#pragma once

#include <utility>
#include <vector>

#include "desktop/desktop_app.hpp"
#include "desktop/desktop_commands.hpp"

namespace kestro {

// Runs `fn(vault)` with `active_vault` held until it returns; the no-vault
// error when none is open.
template <class Fn>
CommandAnswer with_open_vault(DesktopApp& app, Fn&& fn) {
  auto vault = app.state.active_vault.lock();
  if (!*vault) return no_vault_error();
  return fn(**vault);
}

// The same, answering `empty` (an empty list) while no vault is open.
template <class Fn>
CommandAnswer with_open_vault_or_empty(DesktopApp& app, Fn&& fn) {
  auto vault = app.state.active_vault.lock();
  if (!*vault) return Json::array();
  return fn(**vault);
}

Json note_metas_record(const std::vector<NoteMeta>& metas);

}  // namespace kestro
