// The note vault: the one interface through which front ends reach notes.
#pragma once

#include "backup.hpp"
#include "frontmatter.hpp"
#include "guide_pages.hpp"
#include "note_records.hpp"
#include "profile.hpp"
#include "vault_import.hpp"
#include "vault_init.hpp"
#include "vault_listing.hpp"
#include "vault_paths.hpp"
#include "vault_relink.hpp"
#include "vault_workspaces.hpp"
#include "vault_write.hpp"
