// The application context: who the application is, its one window, the
// security policy of its page and the embedded interface, built once when
// the desktop starts.
#pragma once

#include <span>
#include <string>

#include "base/identity.hpp"
#include "context/web_assets.hpp"

namespace kestro {

struct AppIdentity {
  std::string product_name = kProductName;
  std::string version = kVersion;
  std::string description = kProductDescription;
  std::string executable_name = kExecutableName;
  std::string bundle_identifier = kApplicationId;
  std::string authors = kAuthors;
};

struct MainWindowConfig {
  std::string label = "main";
  std::string page = "index.html";
  std::string title = "Kestro";
  double width = 1280;
  double height = 820;
  double min_width = 900;
  double min_height = 600;
};

struct SecurityPolicy {
  // Directives in order, separated by "; ".
  std::string content_security_policy;
  bool asset_protocol = true;
  std::string initial_scope = "$HOME/**";
};

struct AppContext {
  AppIdentity identity;
  MainWindowConfig window;
  SecurityPolicy policy;
  std::span<const EmbeddedAsset> assets;
};

AppContext generate_app_context(std::span<const EmbeddedAsset> assets);

// Builds the context on a thread of its own with an 8 MiB stack and waits
// for it; ends the process with status 101 when that thread cannot be made
// or the building fails.
AppContext build_app_context_on_thread();

}  // namespace kestro
