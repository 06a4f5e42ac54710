// The desktop start after the preparation: the application context, the
// window module and the event loop.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "config/config.hpp"
#include "desktop/app_context.hpp"
#include "desktop/desktop_prepare.hpp"
#include "desktop/window_module.hpp"

namespace kestro {

namespace {

[[noreturn]] void fail_to_run(const std::string& reason) {
  std::fflush(stdout);
  fmt::print(stderr, "error while running kestro: {}\n", reason);
  std::fflush(stderr);
  std::exit(101);
}

window::WindowConfig window_config(const AppContext& context) {
  window::WindowConfig config;
  config.title = context.window.title;
  config.width = static_cast<int>(context.window.width);
  config.height = static_cast<int>(context.window.height);
  config.min_width = static_cast<int>(context.window.min_width);
  config.min_height = static_cast<int>(context.window.min_height);
  config.content_security_policy = context.policy.content_security_policy;
  config.application_id = context.identity.bundle_identifier;
  config.version = context.identity.version;
  return config;
}

std::filesystem::path home_folder() {
  const char* home = std::getenv("HOME");
  return home && *home ? std::filesystem::path(home) : std::filesystem::path("/");
}

}  // namespace

void run_desktop(bool automation) {
  [[maybe_unused]] DesktopStartState state = prepare_desktop();
  const AppContext context = build_app_context_on_thread();
  auto entry = load_window_module();
  if (!entry) fail_to_run(entry.error());
  window::WindowCore core;
  core.config = window_config(context);
  core.asset = [](std::string_view key) { return embedded_asset_get(key); };
  core.invoke = [](std::string name, std::string, std::function<void(window::CommandAnswer)> answer) {
    answer({false, "null", fmt::format("Command {} not found", name)});
  };
  core.data_dir = config_dir() / "webview";
  core.home = home_folder();
  core.automation = automation;
  std::string error;
  const int status = (*entry)(&core, &error);
  if (!error.empty()) fail_to_run(error);
  std::fflush(stdout);
  std::exit(status);
}

}  // namespace kestro
