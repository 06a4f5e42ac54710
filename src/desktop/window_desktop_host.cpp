// The desktop host over the window.
#include "desktop/window_desktop_host.hpp"

#include <cstdio>
#include <cstdlib>
#include <future>

namespace kestro {

namespace fs = std::filesystem;

namespace {

// Separators and ordinary items never come through here; window_entry calls this only for entries
// whose kind is predefined.
window::MenuEntry::Kind predefined_kind(PredefinedMenuItem item) {
  switch (item) {
    case PredefinedMenuItem::undo:
      return window::MenuEntry::Kind::undo;
    case PredefinedMenuItem::redo:
      return window::MenuEntry::Kind::redo;
    case PredefinedMenuItem::cut:
      return window::MenuEntry::Kind::cut;
    case PredefinedMenuItem::copy:
      return window::MenuEntry::Kind::copy;
    case PredefinedMenuItem::paste:
      return window::MenuEntry::Kind::paste;
    case PredefinedMenuItem::select_all:
      return window::MenuEntry::Kind::select_all;
  }
  // Reached only by a value that none of the cases names.
  return window::MenuEntry::Kind::undo;
}

window::MenuEntry window_entry(const MenuItem& item) {
  window::MenuEntry entry;
  switch (item.kind) {
    case MenuItem::Kind::separator:
      entry.kind = window::MenuEntry::Kind::separator;
      break;
    case MenuItem::Kind::predefined:
      entry.kind = predefined_kind(item.predefined);
      break;
    case MenuItem::Kind::item:
      entry.kind = window::MenuEntry::Kind::item;
      break;
  }
  // Copied for every kind, so separators and predefined entries carry whatever id and label the
  // model gave them.
  entry.id = item.id;
  entry.label = item.label;
  // The menu has one shortcut, Quit's "CmdOrCtrl+Q": Control+Q here.
  entry.quit_accelerator = !item.accelerator.empty();
  return entry;
}

}  // namespace

window::MenuBar window_menu(const MenuModel& menu) {
  window::MenuBar bar;
  for (const auto& submenu : menu.submenus) {
    window::Submenu out{submenu.title, {}};
    for (const auto& item : submenu.items) out.entries.push_back(window_entry(item));
    bar.push_back(std::move(out));
  }
  return bar;
}

// Loads the pointer once, so the check and the call see the same window. The payload is turned
// into text only when there is a window to take it.
void WindowDesktopHost::emit(const std::string& event, const Json& payload) {
  if (auto* window = window_.load()) window->emit(event, json_compact(payload));
}

// Blocks the calling thread until the picker's callback delivers the paths. It must not run on the
// GUI thread, which has to stay free to show the picker. An empty result means either a cancelled
// picker or no window yet.
std::vector<fs::path> WindowDesktopHost::pick(bool multiple,
                                              const std::vector<FileFilter>& filters) {
  auto* window = window_.load();
  if (!window) return {};
  std::vector<window::FileFilter> window_filters;
  for (const auto& filter : filters) window_filters.push_back({filter.name, filter.extensions});
  // Shared because std::function needs a copyable callable and a promise can only be moved. The
  // callback must run exactly once: a second set_value throws, and dropping it uncalled makes
  // get() throw broken_promise.
  auto chosen = std::make_shared<std::promise<std::vector<fs::path>>>();
  std::future<std::vector<fs::path>> outcome = chosen->get_future();
  window->pick_files(multiple, std::move(window_filters), [chosen](std::vector<fs::path> paths) {
    chosen->set_value(std::move(paths));
  });
  return outcome.get();
}

// Waits in the same way as pick; no value means the picker was cancelled or no window is attached.
std::optional<fs::path> WindowDesktopHost::pick_folder() {
  auto* window = window_.load();
  if (!window) return std::nullopt;
  auto chosen = std::make_shared<std::promise<std::optional<fs::path>>>();
  std::future<std::optional<fs::path>> outcome = chosen->get_future();
  window->pick_folder(
      [chosen](std::optional<fs::path> path) { chosen->set_value(std::move(path)); });
  return outcome.get();
}

std::optional<fs::path> WindowDesktopHost::pick_file(const std::vector<FileFilter>& filters) {
  std::vector<fs::path> paths = pick(false, filters);
  if (paths.empty()) return std::nullopt;
  return paths.front();
}

// An empty list becomes no value, so a caller that gets a list can rely on at least one path in
// it.
std::optional<std::vector<fs::path>> WindowDesktopHost::pick_files(
    const std::vector<FileFilter>& filters) {
  std::vector<fs::path> paths = pick(true, filters);
  if (paths.empty()) return std::nullopt;
  return paths;
}

// No value means the menu was handed to the window, not that it is already showing.
std::optional<MenuFailure> WindowDesktopHost::install_menu(const MenuModel& menu) {
  auto* window = window_.load();
  if (!window) return MenuFailure{MenuFailure::Stage::install, "the window is not open"};
  // Installed on the GUI thread; callers elsewhere do not wait for it.
  window->install_menu(window_menu(menu));
  return std::nullopt;
}

Status WindowDesktopHost::grant_file_scope(const fs::path& folder) {
  auto* window = window_.load();
  if (!window) return make_error("the window is not open");
  window->grant_file_scope(folder);
  return {};
}

// The image arrives on the GUI thread, so a call from that thread would wait for itself forever.
// The window's reason for a missing image is dropped here; callers see only that there is none.
std::optional<ClipboardImage> WindowDesktopHost::read_clipboard_image() {
  auto* window = window_.load();
  if (!window) return std::nullopt;
  auto read = std::make_shared<std::promise<std::optional<window::ClipboardImage>>>();
  auto outcome = read->get_future();
  window->read_clipboard_image([read](std::optional<window::ClipboardImage> image, std::string) {
    read->set_value(std::move(image));
  });
  std::optional<window::ClipboardImage> image = outcome.get();
  if (!image) return std::nullopt;
  return ClipboardImage{image->width, image->height, std::move(image->rgba)};
}

Status WindowDesktopHost::open_with_system(const std::string& uri) {
  return platform::open_uri(uri);
}

// With a window this returns at once and the process may live on, since the page can refuse.
// Without one it does not return.
Status WindowDesktopHost::quit(int code) {
  if (auto* window = window_.load()) {
    window->request_quit(code);
    return {};
  }
  // _Exit runs no atexit handlers or static destructors and need not flush stdio, so buffered
  // output is written out first.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace kestro
