// The desktop start: everything the window needs prepared before the
// desktop framework takes over.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/app_state.hpp"
#include "plugins/plugins.hpp"
#include "search/search.hpp"
#include "vault/vault.hpp"

namespace kestro {

// The desktop state as the start-up hands it over: the vault (none when the
// profile is new or unusable, or the vault failed), the search index over
// every workspace, the discovered plugins, the set-up state and the listing
// of the active workspace as read for the index.
struct DesktopStartState {
  std::optional<Vault> active_vault;
  SearchIndex search_index;
  std::vector<PluginMeta> plugins;
  SetupState setup;
  std::unique_ptr<NoteMetaCache> note_listing = std::make_unique<NoteMetaCache>();
};

// Starts the logger, loads the profile, opens the vault, discovers the
// plugins and indexes every note, the bodies packed. Never writes
// profile.json.
DesktopStartState prepare_desktop();
// prepare_desktop up to the notes: the index stays empty.
DesktopStartState prepare_desktop_without_notes();
// The index of every note of every workspace, as prepare_desktop builds it,
// the bodies not compressed yet (search_index_pack); the active
// workspace's listing is kept in `listing` for the page's first note_list.
SearchIndex index_start_notes(const Vault& vault, NoteMetaCache& listing);

// The desktop branch of the process entry; never returns. `automation`
// lets a WebDriver session drive the window (tests only).
[[noreturn]] void run_desktop(bool automation);

}  // namespace kestro
