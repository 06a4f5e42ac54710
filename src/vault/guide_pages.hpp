// The content a new vault is seeded with: the guide pages of the "Kestro"
// folder, the welcome note and the WordCount sample plugin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestro {

struct GuidePage {
  std::string_view file_name;
  std::string_view title;
  std::vector<std::string> tags;
  std::string_view body;
};

// The guide folder inside a workspace.
inline constexpr std::string_view kGuideFolder = "Kestro";

// The ten guide pages, in the order they are written.
const std::vector<GuidePage>& guide_pages();

inline constexpr std::string_view kWelcomeFileName = "Welcome.md";
inline constexpr std::string_view kWelcomeTitle = "Welcome to Kestro";
inline constexpr std::string_view kWelcomeTag = "welcome";
std::string_view welcome_note_body();

inline constexpr std::string_view kSamplePluginFolder = "WordCount";
std::string_view sample_plugin_manifest();  // plugin.json
std::string_view sample_plugin_script();    // main.js

// Bodies of the individual pages (one file per group of pages).
std::string_view guide_home_body();
std::string_view guide_getting_started_body();
std::string_view guide_notes_editing_body();
std::string_view guide_organization_search_body();
std::string_view guide_links_graph_body();
std::string_view guide_workspaces_vault_body();
std::string_view guide_plugins_body();
std::string_view guide_cli_mcp_body();
std::string_view guide_keyboard_shortcuts_body();
std::string_view guide_philosophy_body();

}  // namespace kestro
