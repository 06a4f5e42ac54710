/*
 * Pairs each guide page's file name and title with its tags and body, and holds the text of the
 * shortcuts page, the welcome note and the sample plugin. The table is built on the first call to
 * guide_pages, which calls the body functions. The welcome note and plugin texts are not in it and
 * are fetched through their own functions. The texts defined here are views of string literals, so
 * they stay valid for the whole run and no caller frees them.
 */
#include "vault/guide_pages.hpp"

namespace kestro {

namespace {

// Makes a new vector on each call, since a GuidePage owns its tags while its other fields are only
// views.
std::vector<std::string> guide_tags() {
  return {"kestro", "docs"};
}

}  // namespace

const std::vector<GuidePage>& guide_pages() {
  // Initialised once, even when threads race to the first call, so the returned reference stays
  // valid. Links in the bodies, such as [[Getting Started]], repeat a title from here, so a
  // changed title must be changed there too.
  static const std::vector<GuidePage> pages{
      {"Home.md", "Kestro Documentation", guide_tags(), guide_home_body()},
      {"Getting-Started.md", "Getting Started", guide_tags(), guide_getting_started_body()},
      {"Notes-and-Editing.md", "Notes & Editing", guide_tags(), guide_notes_editing_body()},
      {"Organization-and-Search.md", "Organization & Search", guide_tags(),
       guide_organization_search_body()},
      {"Links-and-Graph.md", "Links & Graph View", guide_tags(), guide_links_graph_body()},
      {"Workspaces-and-Vault.md", "Workspaces & Vault", guide_tags(),
       guide_workspaces_vault_body()},
      {"Plugins.md", "Plugins", guide_tags(), guide_plugins_body()},
      {"Command-Line-and-MCP.md", "Command Line & MCP (AI Access)", guide_tags(),
       guide_cli_mcp_body()},
      {"Keyboard-Shortcuts.md", "Keyboard Shortcuts", guide_tags(),
       guide_keyboard_shortcuts_body()},
      {"Philosophy.md", "Philosophy", guide_tags(), guide_philosophy_body()},
  };
  return pages;
}

// Adjacent literals join without a separator, so each line carries its own \n. The empty line
// after the last row ends the table; without it the closing sentence would become another row.
std::string_view guide_keyboard_shortcuts_body() {
  return "# Keyboard Shortcuts\n"
         "\n"
         "| Shortcut | Action |\n"
         "|---|---|\n"
         "| Ctrl/Cmd + N | New note |\n"
         "| Ctrl/Cmd + S | Save |\n"
         "| Ctrl/Cmd + R | Refresh vault |\n"
         "| Ctrl/Cmd + B | Toggle sidebar |\n"
         "| Ctrl/Cmd + F | Find & replace (in editor) |\n"
         "| Ctrl/Cmd + Z | Undo |\n"
         "| Ctrl/Cmd + Shift+Z or Y | Redo |\n"
         "| Shift + Click (sidebar) | Select a range of notes |\n"
         "| Escape | Close dialog / search / clear selection |\n"
         "\n"
         "These are handled by the app itself rather than native OS menu shortcuts, so they "
         "behave consistently across Windows, macOS, and Linux.\n";
}

std::string_view welcome_note_body() {
  return "# Welcome to Kestro\n"
         "\n"
         "Kestro is your vault-based markdown editor for the LLM era.\n"
         "\n"
         "## Quick tour\n"
         "\n"
         "- **Notes** live as plain `.md` files; every folder is a **category**.\n"
         "- Paste an image straight into the editor \u2014 it lands in `_attachements/`.\n"
         "- Drop tools into `_plugins/<Name>/` with a `plugin.json` and run them from the "
         "**Plugins** menu. Portable `.js` plugins run on the built-in engine on every OS "
         "\u2014 no dependencies needed.\n"
         "- Search from the top-right box: `\"exact phrase\"`, `tag:dev`, `category:Projects`, "
         "`-excluded`.\n"
         "- Everything also works from the terminal: `kestro list`, `kestro search \"query\"`, "
         "`kestro run WordCount`\u2026\n"
         "\n"
         "| Shortcut | Action |\n"
         "|---|---|\n"
         "| Ctrl+N | New note |\n"
         "| Ctrl+S | Save |\n"
         "| Ctrl+R | Refresh vault |\n"
         "\n"
         "Happy writing! \u270d\ufe0f\n";
}

// The entrypoint must match the name the script is stored under, main.js. guide_plugins_body shows
// the same manifest, so the two change together.
std::string_view sample_plugin_manifest() {
  return "{\n"
         "  \"name\": \"WordCount\",\n"
         "  \"description\": \"Counts words across the active workspace\",\n"
         "  \"version\": \"2.0.0\",\n"
         "  \"entrypoint\": \"main.js\",\n"
         "  \"args\": []\n"
         "}\n";
}

// The doubled backslash gives the script /\s+/. Splitting " a b " yields empty strings at both
// ends, which filter(Boolean) drops, leaving 2; an empty note counts 0 in the same way.
std::string_view sample_plugin_script() {
  return "// Kestro sample plugin: counts words per note in the active workspace.\n"
         "// Runs on the embedded engine \u2014 works on every OS, no dependencies.\n"
         "kestro.log(\"Word count for workspace: \" + kestro.workspaceName);\n"
         "for (const n of kestro.notes()) {\n"
         "  const words = kestro.read(n.rel).split(/\\s+/).filter(Boolean).length;\n"
         "  kestro.log(String(words).padStart(6) + \"  \" + n.rel);\n"
         "}\n"
         "if (kestro.noteRel) kestro.log(\"Current note: \" + kestro.noteRel);\n";
}

}  // namespace kestro
