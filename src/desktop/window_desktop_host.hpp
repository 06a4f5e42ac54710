// The desktop core's host over the real window: it turns the window's
// asynchronous dialogs and clipboard into the waiting calls the core makes
// from its own threads.
#pragma once

#include <atomic>

#include "desktop/desktop_host.hpp"
#include "desktop/gtk/window.hpp"

namespace kestro {

class WindowDesktopHost final : public DesktopHost {
 public:
  // The window exists once its event loop runs; until then events are
  // dropped (the page that would receive them is not there yet).
  void attach(window::WindowHost& window) { window_.store(&window); }

  void emit(const std::string& event, const Json& payload) override;
  std::optional<std::filesystem::path> pick_folder() override;
  std::optional<std::filesystem::path> pick_file(const std::vector<FileFilter>& filters) override;
  std::optional<std::vector<std::filesystem::path>> pick_files(
      const std::vector<FileFilter>& filters) override;
  std::optional<MenuFailure> install_menu(const MenuModel& menu) override;
  Status grant_file_scope(const std::filesystem::path& folder) override;
  std::optional<ClipboardImage> read_clipboard_image() override;
  Status open_with_system(const std::string& uri) override;
  Status quit(int code) override;

 private:
  std::vector<std::filesystem::path> pick(bool multiple, const std::vector<FileFilter>& filters);

  std::atomic<window::WindowHost*> window_ = nullptr;
};

// The window's menu bar for the core's menu model.
window::MenuBar window_menu(const MenuModel& menu);

}  // namespace kestro
