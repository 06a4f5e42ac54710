// The note vault: the one interface through which front ends reach notes.
#pragma once

#include "config/config.hpp"
#include "markdown/markdown.hpp"
#include "vault/attachments.hpp"
#include "vault/backup.hpp"
#include "vault/guide_pages.hpp"
#include "vault/note_records.hpp"
#include "vault/vault_import.hpp"
#include "vault/vault_init.hpp"
#include "vault/vault_listing.hpp"
#include "vault/vault_paths.hpp"
#include "vault/vault_relink.hpp"
#include "vault/vault_workspaces.hpp"
#include "vault/vault_write.hpp"
