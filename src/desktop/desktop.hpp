// The desktop application: its state, the dispatch of the page's commands,
// the menu and the set-up hook, all without a window.
#pragma once

#include "desktop/app_menu.hpp"
#include "desktop/app_state.hpp"
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_dispatch.hpp"
#include "desktop/desktop_host.hpp"
#include "desktop/desktop_prepare.hpp"
#include "desktop/vault_watcher.hpp"
