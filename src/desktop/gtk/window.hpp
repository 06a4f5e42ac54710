// The desktop window as the rest of the desktop sees it: what the window
// asks of the core, and what the core may ask of the window. No GTK type
// appears here, so the core and its tests never include GTK.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/gtk/packed_asset.hpp"
#include "platform/module_loader.hpp"

namespace kestro::window {

// One entry of a submenu of the application menu.
struct MenuEntry {
  enum class Kind { item, separator, undo, redo, cut, copy, paste, select_all };
  Kind kind = Kind::item;
  std::string id;
  std::string label;
  bool quit_accelerator = false;  // Control+Q, the menu's only shortcut
};

struct Submenu {
  std::string title;
  std::vector<MenuEntry> entries;
};

using MenuBar = std::vector<Submenu>;

// Pixels of an image read from the clipboard, tight RGBA rows.
struct ClipboardImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// A filter of a file picker: its name and the extensions it shows.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

// What the window offers the core. Every call may come from any thread;
// those that touch the window post to the GUI thread and return at once.
// Dialog outcomes arrive on a thread started for that dialog, clipboard
// images on the GUI thread.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  // Queues an event for the page; never waits.
  virtual void emit(std::string name, std::string payload_json) = 0;
  virtual void install_menu(MenuBar menu) = 0;
  // Adds a folder (and everything below it) to the files the page may show.
  virtual void grant_file_scope(const std::filesystem::path& root) = 0;
  virtual void pick_folder(std::function<void(std::optional<std::filesystem::path>)> done) = 0;
  // `done` gets no path when the picker was cancelled.
  virtual void pick_files(bool multiple, std::vector<FileFilter> filters,
                          std::function<void(std::vector<std::filesystem::path>)> done) = 0;
  // Reads the clipboard's image on the GUI thread; `done` gets none when the
  // clipboard holds no image, with the reason.
  virtual void read_clipboard_image(
      std::function<void(std::optional<ClipboardImage>, std::string error)> done) = 0;
  // Ends the process with `code` once the page agrees: a page holding
  // unsaved text asks the user first, who may keep the window open.
  virtual void request_quit(int code) = 0;
};

// An answer to a command: a compact JSON value, or the error text.
struct CommandAnswer {
  bool ok = true;
  std::string value_json = "null";
  std::string error;
};

// The window's fixed configuration, from the application context.
struct WindowConfig {
  std::string title = "Kestro";
  int width = 1280;
  int height = 820;
  int min_width = 900;
  int min_height = 600;
  std::string content_security_policy;
  std::string application_id;
  std::string version;
};

// What the window asks of the core.
struct WindowCore {
  WindowConfig config;
  // The packed bytes of an interface file by its key ("/index.html").
  std::function<std::optional<PackedAsset>(std::string_view key)> asset;
  // Runs a command off the GUI thread; `answer` may be called from any thread.
  std::function<void(std::string name, std::string args_json,
                     std::function<void(CommandAnswer)> answer)>
      invoke;
  std::function<void(const std::string& id)> menu_chosen;
  // The set-up hook: runs once on the GUI thread when the window exists.
  std::function<void(WindowHost& host)> started;
  // A secret of the run that every command message of the page carries;
  // only the page's own bridge knows it, never a frame inside the page.
  std::string bridge_secret;
  std::filesystem::path data_dir;  // the web view's persistent storage
  std::filesystem::path home;      // the first folder of the file scope
  bool automation = false;
};

// Creates the window and runs the event loop. Answers the process's exit
// status when the window could not be made, with the reason in `error`.
int run_window(WindowCore core, std::string& error);

// The window module's table, opened like every other module: `run` is
// run_window behind the module boundary.
inline constexpr const char* kWindowModuleName = "window";
struct WindowModuleTable {
  int (*run)(WindowCore* core, std::string* error);
};

}  // namespace kestro::window
