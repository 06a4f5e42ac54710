// The application context: who the application is, its one window, the
// security policy of its page and the embedded interface, built once when
// the desktop starts.
#pragma once

#include <span>
#include <string>

#include "context/context.hpp"

namespace kestro {

struct AppIdentity {
  std::string product_name = "Kestro";
  std::string version;
  std::string description = "A personal markdown note editor for the LLM era";
  std::string executable_name = "kestro";
  std::string bundle_identifier = "dev.kestro.Kestro";
  std::string authors = "The Kestro developers";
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
