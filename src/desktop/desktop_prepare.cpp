// The desktop start up to the window: log, profile, vault, plugins and the
// search index, in that order, all on the calling thread.
#include "desktop/desktop_prepare.hpp"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "base/free_memory.hpp"
#include "base/text.hpp"
#include "config/config.hpp"
#include "vault/vault.hpp"

namespace kestro {

DesktopStartState prepare_desktop_without_notes() {
  init_logger(config_dir() / "kestro.log");
  ProfileLoad load = load_profile();
  DesktopStartState state;
  state.setup.profile_error = load.error;
  state.setup.first_launch = load.created;
  if (!load.error && !load.created) {
    auto vault = init_vault(load.profile);
    if (vault) {
      log_info("app", fmt::format("vault: {}", path_to_text(vault->root)));
      state.plugins = discover_plugins(vault->root);
      state.active_vault = std::move(*vault);
    } else {
      log_error("vault", vault.error());
      state.setup.vault_error = vault.error();
    }
  }
  return state;
}

SearchIndex index_start_notes(const Vault& vault, NoteMetaCache& listing) {
  // The page lists the active workspace first thing; what is read here is
  // kept for that listing, which then reads no note again.
  // Compressing every body would lengthen the start by half again: they
  // are stored as read and compressed once the page has its notes.
  SearchIndex index = search_index_of_vault(vault.root, vault, listing, Packing::as_is);
  // The notes were read and parsed on several threads, and the texts they
  // read are freed; what the allocator keeps of them is handed back.
  hand_back_free_memory();
  return index;
}

DesktopStartState prepare_desktop() {
  DesktopStartState state = prepare_desktop_without_notes();
  if (state.active_vault) {
    state.search_index = index_start_notes(*state.active_vault, *state.note_listing);
    search_index_prepare_packing(state.search_index);
    search_index_pack(state.search_index, 0, state.search_index.size());
    hand_back_free_memory();
  }
  return state;
}

}  // namespace kestro
