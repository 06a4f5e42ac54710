// The application menu's model, the set-up hook and the menu-event handler.
#include <thread>

#include <gtest/gtest.h>

#include "desktop_fixture.hpp"

namespace kestro {
namespace {

using test::DesktopFixture;

// Flattens a submenu into short texts, so that a whole menu can be compared in one line: a dash
// for a separator, a star for a predefined item, and `id=label` for the rest.
std::vector<std::string> ids(const Submenu& menu) {
  std::vector<std::string> out;
  for (const MenuItem& item : menu.items) {
    out.push_back(item.kind == MenuItem::Kind::separator    ? "-"
                  : item.kind == MenuItem::Kind::predefined ? "*"
                                                            : item.id + "=" + item.label);
  }
  return out;
}

TEST(AppMenuModel, ItemsIdsAndLabels) {
  PluginMeta a, b;
  a.name = "Zeta";
  // A name with colons checks that only the `plugin:` prefix is added and the name is not split or
  // escaped.
  b.name = "a:b:c";
  const MenuModel menu = app_menu_model({a, b});
  ASSERT_EQ(menu.submenus.size(), 5u);
  const std::vector<std::string> titles = {"File", "Edit", "View", "Plugins", "Settings"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(menu.submenus[i].title, titles[i]);
  using V = std::vector<std::string>;
  EXPECT_EQ(ids(menu.submenus[0]),
            (V{"new_note=New Note", "refresh=Refresh", "import=Import\u2026", "-", "quit=Quit"}));
  EXPECT_EQ(ids(menu.submenus[1]), (V{"*", "*", "-", "*", "*", "*", "*"}));
  EXPECT_EQ(ids(menu.submenus[2]), (V{"view_dashboard=Dashboard", "view_calendar=Calendar",
                                      "view_graph=Graph", "view_history=History"}));
  // Plugins in the list's order, not sorted again; a colon stays in the id.
  EXPECT_EQ(ids(menu.submenus[3]),
            (V{"view_plugins=Plugins", "plugins_manage=Manage Plugins\u2026",
               "plugins_refresh=Refresh Plugins", "-", "plugin:Zeta=Zeta", "plugin:a:b:c=a:b:c"}));
  EXPECT_EQ(ids(menu.submenus[4]), (V{"settings_general=General\u2026", "-", "settings_help=Help",
                                      "settings_about=About Kestro"}));
  // Each item with a shortcut adds one. Together with the check on Quit, this shows that no other
  // item has one.
  int accelerators = 0;
  for (const auto& sub : menu.submenus)
    for (const auto& item : sub.items) accelerators += !item.accelerator.empty();
  EXPECT_EQ(accelerators, 1);
  EXPECT_EQ(menu.submenus[0].items[4].accelerator, "CmdOrCtrl+Q");
  // No plugins: the three items and the trailing separator.
  EXPECT_EQ(ids(app_menu_model({}).submenus[3]).size(), 4u);
}

class DesktopMenu : public DesktopFixture {};

TEST_F(DesktopMenu, SetupAppGrantsWatchesBuildsTheMenuAndLogs) {
  start();
  // Before set-up a log line is kept but not sent to the page; the event for log entries starts
  // with `setup_app`.
  log_info("test", "before set-up");
  EXPECT_TRUE(host_.events_named("log-entry").empty());
  setup_app(*app_);
  // The grant and the watcher cover the vault folder and no other.
  EXPECT_EQ(host_.grants(), std::vector<std::filesystem::path>{vault_});
  EXPECT_EQ(watched_, std::vector<std::filesystem::path>{vault_});
  EXPECT_EQ(watchers_alive_, 1);
  ASSERT_EQ(host_.menus().size(), 1u);
  EXPECT_EQ(host_.menus()[0].submenus[3].items.back().id, "plugin:WordCount");
  EXPECT_TRUE(logged("info", "app", "Kestro started"));
  const auto entries = host_.events_named("log-entry");
  ASSERT_FALSE(entries.empty());
  // The time stamp varies, so the text is matched on both sides of it, which still fixes the order
  // of the keys.
  EXPECT_TRUE(entries.back().payload.starts_with(R"({"ts":")"));
  EXPECT_TRUE(entries.back().payload.ends_with(
      R"(","level":"info","source":"app","message":"Kestro started"})"));
  // The watcher belongs to the application and must end with it.
  app_.reset();
  EXPECT_EQ(watchers_alive_, 0);
}

TEST_F(DesktopMenu, MenuFailuresAreLoggedAndTheAppRunsOn) {
  start();
  // The two stages fail with different texts: this one while the menu is built, the one below when
  // it is handed to the window system.
  host_.menu_failure = MenuFailure{MenuFailure::Stage::build, "no bar"};
  setup_app(*app_);
  EXPECT_TRUE(logged("error", "menu", "cannot build menu: no bar"));
  host_.menu_failure = MenuFailure{MenuFailure::Stage::install, "refused"};
  // The menu is built directly here, so the second failure is reached without a second set-up.
  build_app_menu(*app_, {});
  EXPECT_TRUE(logged("error", "menu", "cannot set menu: refused"));
  // The start message is logged even though the menu failed, so set-up did not stop there.
  EXPECT_TRUE(logged("info", "app", "Kestro started"));
}

TEST_F(DesktopMenu, MenuEvents) {
  start(false);
  setup_app(*app_);
  // With no vault there is no folder to grant or watch.
  EXPECT_TRUE(host_.grants().empty());
  EXPECT_EQ(watchers_alive_, 0);
  // Set-up sends events of its own, such as log entries, and the final count of two depends on
  // starting from none.
  host_.clear_events();
  handle_menu_event(*app_, "new_note");
  // The id is passed on whole, with both colons; the handler does not take it apart.
  handle_menu_event(*app_, "plugin:a:b");
  const auto actions = host_.events_named("menu-action");
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].payload, "\"new_note\"");
  EXPECT_EQ(actions[1].payload, "\"plugin:a:b\"");
  handle_menu_event(*app_, "quit");
  EXPECT_EQ(host_.quits(), std::vector<int>{0});
  // Import: the picker opens on its own thread; cancelling changes nothing.
  handle_menu_event(*app_, "import");
  // The picker runs as a background task, so the checks below have to wait until it is over.
  app_->tasks.wait_idle();
  EXPECT_EQ(host_.dialogs_opened(), 1);
  ASSERT_EQ(host_.last_filters().size(), 1u);
  EXPECT_EQ(host_.last_filters()[0].name, "Markdown");
  EXPECT_EQ(host_.last_filters()[0].extensions,
            (std::vector<std::string>{"md", "markdown", "txt"}));
  // The two `menu-action` events are still the only ones: neither quitting nor a cancelled import
  // sends any.
  EXPECT_EQ(host_.events().size(), 2u);
}

}  // namespace
}  // namespace kestro
