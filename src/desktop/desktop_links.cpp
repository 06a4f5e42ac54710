// The link commands only the desktop offers: a note's impact and backlinks.
#include "desktop/desktop_command_host.hpp"
#include "desktop/desktop_commands.hpp"
#include "graph/graph.hpp"

namespace kestro {

// The graph is built anew for each request, so no kept graph has to follow note edits, at the cost
// of a full build per call.
CommandAnswer get_note_impact_command(DesktopApp& app, const DesktopArgs& args) {
  auto path = args.text("path");
  if (!path) return path.failure();
  DesktopCommandHost host(app);
  return in_vault(host, [&](const Vault& vault) -> CommandAnswer {
    // The graph code delivers JSON as text; it is parsed back because a command answers with a
    // Json value.
    return Json::parse(impact_to_json(graph_impact(graph_build(vault), *path)));
  });
}

CommandAnswer get_note_backlinks_command(DesktopApp& app, const DesktopArgs& args) {
  auto path_or_title = args.text("pathOrTitle");
  if (!path_or_title) return path_or_title.failure();
  DesktopCommandHost host(app);
  return in_vault(host, [&](const Vault& vault) -> CommandAnswer {
    return Json::parse(
        backlinks_to_json(graph_backlinks(graph_build(vault), *path_or_title, vault)));
  });
}

}  // namespace kestro
