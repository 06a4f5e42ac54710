// The desktop application: its state, the dispatch of the page's commands,
// the menu and the set-up hook, all without a window.
//
// The hosts, from the command core down to the toolkit; each stands for
// what lies below it to what lies above:
//   CommandHost (commands/)        what the shared commands need of a front
//                                  end: the vault, the index, marks, the log
//   DesktopCommandHost             that need met from AppState, under its locks
//   DesktopHost                    what the desktop core needs of a window:
//                                  events, dialogs, the menu, the clipboard
//   WindowDesktopHost              that need met by the window, turning its
//                                  asynchronous answers into waiting calls
//   window::WindowHost (gtk/)      what the window module offers, in the
//                                  module's own types, across its table
//   GtkWindowHost (gtk/window.cpp) that offer made with GTK and WebKit
// Tests put FakeDesktopHost in DesktopHost's place.
#pragma once

#include "context/context.hpp"
#include "desktop/app_menu.hpp"
#include "desktop/app_state.hpp"
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_dispatch.hpp"
#include "desktop/desktop_host.hpp"
#include "desktop/desktop_prepare.hpp"
#include "desktop/vault_watcher.hpp"
