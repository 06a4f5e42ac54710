// The desktop start after the preparation: the application context, the
// window module and the event loop.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "config/config.hpp"
#include "context/context.hpp"
#include "desktop/app_menu.hpp"
#include "desktop/desktop_app.hpp"
#include "desktop/desktop_dispatch.hpp"
#include "desktop/desktop_prepare.hpp"
#include "desktop/window_desktop_host.hpp"
#include "platform/random_hex.hpp"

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

// The page's command: its arguments parsed, the dispatch's answer handed
// back to the window. Arguments that are not a JSON object reach the
// dispatch as they are, which answers its invalid-args text.
void invoke_from_page(DesktopApp& app, std::string name, const std::string& args_json,
                      std::function<void(window::CommandAnswer)> answer) {
  Json args = Json::parse(args_json, nullptr, false);
  if (args.is_discarded()) args = Json::object();
  invoke_handler(app, name, std::move(args), [answer = std::move(answer)](DesktopAnswer reply) {
    if (reply.ok) {
      answer({true, reply.body.empty() ? "null" : reply.body, {}});
    } else {
      answer({false, "null", reply.body});
    }
  });
}

}  // namespace

void run_desktop(bool automation) {
  // Both live until the process ends: quitting ends it without unwinding,
  // so no command is cut off by a destructor.
  static WindowDesktopHost host;
  static std::unique_ptr<DesktopApp> app =
      std::make_unique<DesktopApp>(host, prepare_desktop_without_notes());
  // The notes are read while the window and its page start (the largest
  // part of a start with many notes); the page's first commands wait for
  // them on the command worker.
  index_notes_after_start(*app);
  const AppContext context = build_app_context_on_thread();
  auto window_module = load_module_table<window::WindowModuleTable>(window::kWindowModuleName);
  if (!window_module) fail_to_run(window_module.error());
  window::WindowCore core;
  core.config = window_config(context);
  core.asset = [](std::string_view key) -> std::optional<window::PackedAsset> {
    const EmbeddedAsset* asset = embedded_asset_find(key);
    if (!asset) return std::nullopt;
    return window::PackedAsset{asset->bytes(), asset->size};
  };
  core.invoke = [](std::string name, std::string args,
                   std::function<void(window::CommandAnswer)> answer) {
    invoke_from_page(*app, std::move(name), args, std::move(answer));
  };
  core.menu_chosen = [](const std::string& id) { handle_menu_event(*app, id); };
  core.started = [](window::WindowHost& window) {
    host.attach(window);
    setup_app(*app);
  };
  auto secret = platform::random_hex(32);
  if (!secret) fail_to_run(secret.error());
  core.bridge_secret = std::move(*secret);
  core.data_dir = config_dir() / "webview";
  core.home = home_folder();
  core.automation = automation;
  std::string error;
  const int status = (*window_module)->run(&core, &error);
  if (!error.empty()) fail_to_run(error);
  std::fflush(stdout);
  std::_Exit(status);
}

}  // namespace kestro
