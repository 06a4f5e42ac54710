// What a window provides to the desktop core: events to the page, native
// dialogs, the application menu, the local-file scope, the clipboard, the
// system opener and quitting. The window implements it; tests use a fake.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/json.hpp"
#include "base/result.hpp"
#include "platform/opener.hpp"

namespace kestro {

// The platform's own Edit items; the window gives them their labels,
// shortcuts and actions.
enum class PredefinedMenuItem { undo, redo, cut, copy, paste, select_all };

struct MenuItem {
  enum class Kind { item, separator, predefined };
  Kind kind = Kind::item;
  std::string id;
  std::string label;
  std::string accelerator;  // empty: none
  PredefinedMenuItem predefined = PredefinedMenuItem::undo;

  bool operator==(const MenuItem&) const = default;
};

struct Submenu {
  std::string title;
  std::vector<MenuItem> items;

  bool operator==(const Submenu&) const = default;
};

// A menu bar: its submenus in order.
struct MenuModel {
  std::vector<Submenu> submenus;

  bool operator==(const MenuModel&) const = default;
};

// Why a menu could not be installed: the window could not build it (the
// menu installed before stays) or could not set it.
struct MenuFailure {
  enum class Stage { build, install };
  Stage stage = Stage::build;
  std::string text;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct ClipboardImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // 8-bit RGBA, row by row
};

class DesktopHost {
 public:
  virtual ~DesktopHost() = default;

  // Queues the event with a copy of its payload for the GUI thread and
  // returns at once: it never waits, so it may be called under any lock.
  virtual void emit(const std::string& event, const Json& payload) = 0;

  // The dialogs block the calling thread (never the GUI thread, never one
  // holding an AppState lock) until the user closes them; none on cancel.
  virtual std::optional<std::filesystem::path> pick_folder() = 0;
  virtual std::optional<std::filesystem::path> pick_file(
      const std::vector<FileFilter>& filters) = 0;
  virtual std::optional<std::vector<std::filesystem::path>> pick_files(
      const std::vector<FileFilter>& filters) = 0;

  // Replaces the application menu.
  virtual std::optional<MenuFailure> install_menu(const MenuModel& menu) = 0;

  // Lets the page load files below `folder`.
  virtual Status grant_file_scope(const std::filesystem::path& folder) = 0;

  // The clipboard's image, none when it holds none.
  virtual std::optional<ClipboardImage> read_clipboard_image() = 0;

  // Hands a file:// URI to the system's opener, without waiting for it.
  virtual Status open_with_system(const std::string& uri) = 0;

  // Shows `file` selected in the file manager (its folder when no file
  // manager answers), without waiting for it.
  virtual Status reveal_in_file_manager(const std::filesystem::path& file) {
    platform::reveal_in_file_manager(file);
    return {};
  }

  // Asks the application to end with `code`; the window first lets its
  // page ask about unsaved text, and may stay open.
  virtual Status quit(int code) = 0;
};

}  // namespace kestro
