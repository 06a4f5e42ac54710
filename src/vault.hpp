// The note vault: the one interface through which front ends reach notes.
#pragma once

#include "frontmatter.hpp"
#include "note_records.hpp"
#include "vault_paths.hpp"
#include "vault_listing.hpp"
#include "backup.hpp"
#include "profile.hpp"
