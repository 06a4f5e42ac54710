// The search, graph and link commands, and the highlighting styles.
#include "desktop/desktop_vault_access.hpp"
#include "graph/graph.hpp"
#include "highlight/highlight.hpp"
#include "search/search.hpp"

namespace kestro {

// The index is locked for the query alone; turning the hits into JSON happens after it is
// released. `active_vault` is not consulted, so the answer depends only on the index currently
// held.
CommandAnswer search_query_command(DesktopApp& app, const DesktopArgs& args) {
  auto q = args.text("q");
  if (!q) return q.failure();
  std::vector<SearchHit> hits;
  {
    auto index = app.state.search_index.lock();
    hits = search_index_query(*index, *q);
  }
  // The serializer gives JSON text; parsing it makes the answer an array or object rather than a
  // string with JSON inside.
  return Json::parse(search_hits_to_json(hits));
}

CommandAnswer get_note_graph_command(DesktopApp& app, const DesktopArgs&) {
  return with_open_vault(app, [](const Vault& vault) -> CommandAnswer {
    const NoteGraph graph = graph_build(vault);
    graph_file_write(graph, vault);  // a graph file that cannot be written is no failure
    return graph_to_record(graph);
  });
}

// With no vault open this answers an empty list, where the other graph commands here answer an
// error.
CommandAnswer note_link_graph_command(DesktopApp& app, const DesktopArgs&) {
  return with_open_vault_or_empty(app, [](const Vault& vault) -> CommandAnswer {
    return Json::parse(note_links_to_json(note_links_collect(vault)));
  });
}

CommandAnswer get_note_impact_command(DesktopApp& app, const DesktopArgs& args) {
  auto path = args.text("path");
  if (!path) return path.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    // Calls `graph_build` itself, so the page need not have asked for the note graph first.
    return Json::parse(impact_to_json(graph_impact(graph_build(vault), *path)));
  });
}

CommandAnswer get_note_backlinks_command(DesktopApp& app, const DesktopArgs& args) {
  auto path_or_title = args.text("pathOrTitle");
  if (!path_or_title) return path_or_title.failure();
  return with_open_vault(app, [&](const Vault& vault) -> CommandAnswer {
    return Json::parse(backlinks_to_json(graph_backlinks(graph_build(vault), *path_or_title, vault)));
  });
}

// Answers both styles at once, so the page can change between light and dark without asking again.
CommandAnswer highlight_css_command(DesktopApp&, const DesktopArgs&) {
  const HighlightCss css = highlight_css_build();
  return Json{{"light", css.light}, {"dark", css.dark}};
}

}  // namespace kestro
