/*
 * Turns the JSON arguments of a tool call into vault, search and graph operations, and their
 * outcome into answer text. A missing required argument becomes a protocol error, while a failed
 * vault operation becomes a tool result flagged as an error. Reading tries several workspaces and
 * progressively shorter references, whereas writing and deleting resolve the reference in the
 * given vault alone. Answers are built whole in memory except the full graph, which is returned as
 * a callback that produces its text later, while the answer is being sent.
 */
#include "mcp/mcp_tool_ops.hpp"

#include <algorithm>
#include <memory>
#include <span>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "base/text.hpp"
#include "graph/graph.hpp"
#include "vault/vault.hpp"

namespace kestro {

namespace {

McpToolAnswer missing_argument(std::string_view name) {
  return JsonRpcError{kInvalidParamsCode, fmt::format("Missing '{}' argument", name)};
}

McpToolResult success(std::string text) {
  return McpToolResult{std::move(text), false};
}

// The prefix must bring its own separator, such as the ": " callers end it with, because the two
// texts are joined directly.
McpToolResult failure(std::string_view prefix, std::string_view error) {
  return McpToolResult{fmt::format("{}{}", prefix, error), true};
}

// The graph tools read a missing `path` as the empty reference.
std::string path_or_empty(const Json& arguments) {
  return string_argument(arguments, "path").value_or(std::string());
}

// The reference without its leading "<workspace>/", for the first
// workspace name it begins with; nothing when it begins with none.
std::optional<std::string> without_workspace_prefix(std::string_view reference,
                                                    const std::vector<std::string>& names) {
  for (const auto& name : names) {
    // The strict size test keeps the index of the '/' check in range. That check makes the name
    // match a whole component: "Work" is cut from "Work/a.md" but not from "Workshop/a.md".
    if (reference.size() > name.size() && starts_with(reference, name) &&
        reference[name.size()] == '/')
      return std::string(reference.substr(name.size() + 1));
  }
  return std::nullopt;
}

// The file stem of a path component: without its last extension, unless
// the only dot is the leading one.
std::string_view file_stem(std::string_view component) {
  const auto dot = component.rfind('.');
  // "plan.v2.md" gives "plan.v2", while ".draft" is returned whole because its only dot is at
  // position 0.
  if (dot == std::string_view::npos || dot == 0) return component;
  return component.substr(0, dot);
}

}  // namespace

std::optional<std::string> string_argument(const Json& arguments, std::string_view key) {
  if (!arguments.is_object()) return std::nullopt;
  const auto it = arguments.find(key);
  if (it == arguments.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::vector<std::string> workspace_names(const std::vector<WorkspaceInfo>& workspaces) {
  std::vector<std::string> names;
  names.reserve(workspaces.size());
  for (const auto& info : workspaces) names.push_back(info.name);
  return names;
}

Vault vault_for_workspace(const std::filesystem::path& root, std::string_view workspace) {
  return Vault{root, std::string(workspace)};
}

std::vector<Vault> read_note_search_order(const Vault& vault,
                                          const std::optional<std::string>& workspace,
                                          const std::vector<WorkspaceInfo>& workspaces,
                                          const AllowedWorkspaces& allowed) {
  std::vector<Vault> order;
  // Only a folder directly under Workspaces, even if the profile lists
  // something else.
  if (workspace && is_single_folder_name(*workspace) && is_allowed_workspace(*workspace, allowed))
    order.push_back(vault_for_workspace(vault.root, *workspace));
  // The active workspace is added without consulting the allowed list, so the order is never
  // empty.
  order.push_back(clone_vault(vault));
  for (const auto& info : workspaces) {
    // Only the active workspace is skipped here. A requested workspace that is also listed
    // therefore appears a second time, which repeats a lookup but does not change which note is
    // found first.
    if (info.name != vault.workspace && is_allowed_workspace(info.name, allowed))
      order.push_back(vault_for_workspace(vault.root, info.name));
  }
  return order;
}

std::string excerpt_to_markdown(std::string_view snippet) {
  return excerpt_with_marks(snippet, "**", "**");
}

std::string search_hits_to_mcp_text(const std::vector<SearchHit>& hits) {
  if (hits.empty()) return "No results found.";
  std::string text;
  for (const auto& hit : hits) {
    text += fmt::format("[Score: {}] Workspace: {} Path: {}\n", hit.score, hit.note.workspace,
                        hit.note.path);
    text += fmt::format("  Title: {}\n", hit.note.title);
    if (!hit.note.tags.empty()) text += fmt::format("  Tags: {}\n", fmt::join(hit.note.tags, ", "));
    for (const auto& snippet : hit.snippets)
      text += fmt::format("  Excerpt: {}\n", excerpt_to_markdown(snippet));
    // A blank line closes each block, the last one included.
    text += '\n';
  }
  return text;
}

// Empty and "." components are dropped first, so "Projects/./Ideas//plan.v2.md" becomes the name
// "plan.v2" in the category "Projects/Ideas".
NewNotePlace new_note_place(std::string_view path) {
  std::vector<std::string_view> parts;
  for (const auto part : split(path, '/')) {
    if (!part.empty() && part != ".") parts.push_back(part);
  }
  NewNotePlace place;
  const bool has_last = !parts.empty() && parts.back() != "..";
  // When no usable last component remains (an empty path, or one ending in ".."), the whole path
  // is taken as the name instead of a stem.
  place.name = strip_md_extension(has_last ? file_stem(parts.back()) : path);
  // The last component is never part of the category, even when it was ".." and did not supply the
  // name.
  if (!parts.empty()) parts.pop_back();
  place.category = fmt::format("{}", fmt::join(parts, "/"));
  return place;
}

McpToolAnswer mcp_list_notes(const Json& arguments, const Vault& vault) {
  std::vector<NoteMeta> metas = load_workspace_note_metas(vault);
  // An absent or non-string category leaves the list unfiltered.
  if (const auto category = string_argument(arguments, "category"))
    metas = retain_notes_in_category(std::move(metas), *category);
  Json list = Json::array();
  for (const auto& meta : metas) list.push_back(note_meta_to_record(meta));
  return success(json_pretty(list));
}

McpToolAnswer mcp_read_note(const Json& arguments, const Vault& vault,
                            const AllowedWorkspaces& allowed) {
  const auto path = string_argument(arguments, "path");
  if (!path) return missing_argument("path");
  const std::vector<WorkspaceInfo> workspaces = list_workspace_names(vault.root);
  const std::vector<std::string> names = workspace_names(workspaces);
  // Holds the error of the latest attempt only. At least one candidate is always tried, so it has
  // been set by the time the loop ends without a note.
  std::string last_error;
  for (const Vault& candidate : read_note_search_order(
           vault, string_argument(arguments, "workspace"), workspaces, allowed)) {
    std::string reference = *path;
    // The reference is tried as given before a workspace name is cut off, so a folder that shares
    // a workspace's name is still reachable. With a workspace "Work", "Work/Work/a.md" is tried,
    // then "Work/a.md", then "a.md". Each cut shortens the text, so the loop ends.
    while (true) {
      auto found = find_note(candidate, reference);
      if (found) {
        auto text = read_note_text(candidate, *found);
        // A note that is found but cannot be read does not end the search; shorter references and
        // later workspaces still get their turn.
        if (text) return success(std::move(*text));
        last_error = text.error();
      } else {
        last_error = found.error();
      }
      // The names cover all listed workspaces, not just allowed ones. Cutting one off changes only
      // the reference, never the workspace being searched.
      auto shorter = without_workspace_prefix(reference, names);
      if (!shorter) break;
      reference = std::move(*shorter);
    }
  }
  return failure("Error reading note: ", last_error);
}

McpToolAnswer mcp_search_notes(const Json& arguments, const Vault& vault,
                               const AllowedWorkspaces& allowed) {
  const auto query = string_argument(arguments, "query");
  if (!query) return missing_argument("query");
  return success(search_hits_to_mcp_text(search_vault_once(
      vault.root, *query,
      [&](std::string_view workspace) { return is_allowed_workspace(workspace, allowed); })));
}

McpToolAnswer mcp_get_note_graph(const Json&, const Vault& vault) {
  // The graph is built during the call, but the callback runs after this function has returned. It
  // therefore owns what it uses: a shared graph, so that copying the callback does not copy the
  // graph, and its own copy of the vault.
  auto graph = std::make_shared<const LinkGraph>(link_graph_build(vault));
  // The file and the answer are the same text, written once, a piece at a
  // time, as the answer goes out; the file is in place before the answer
  // line ends. Each batch of pieces goes to the file on a thread of its
  // own while the answer takes the same batch, which stays untouched until
  // both are done with it.
  return McpWrittenText{[graph, vault](const TextPieces& take) {
    GraphFileWriter file(vault);
    graph_text_write(*graph, GraphForm::pretty, [&](std::span<const std::string> pieces) {
      // The thread joins when this scope ends, after `take` has returned. That keeps `pieces`
      // valid for both readers and lets no two batches write to the file at once.
      const std::jthread to_file([&] {
        for (const auto& piece : pieces) file.write(piece);
      });
      take(pieces);
    });
    file.commit();
  }};
}

McpToolAnswer mcp_get_backlinks(const Json& arguments, const Vault& vault) {
  const NoteGraph graph = graph_build(vault);
  return success(backlinks_to_pretty_json(graph_backlinks(graph, path_or_empty(arguments), vault)));
}

McpToolAnswer mcp_get_outgoing_links(const Json& arguments, const Vault& vault) {
  const NoteGraph graph = graph_build(vault);
  return success(
      outgoing_links_to_pretty_json(graph_outgoing_links(graph.edges, path_or_empty(arguments))));
}

McpToolAnswer mcp_impact_analysis(const Json& arguments, const Vault& vault) {
  const NoteGraph graph = graph_build(vault);
  return success(impact_to_pretty_json(graph_impact(graph, path_or_empty(arguments))));
}

McpToolAnswer mcp_write_note(const Json& arguments, const Vault& vault) {
  const auto path = string_argument(arguments, "path");
  if (!path) return missing_argument("path");
  // Both arguments are checked before the vault is touched, so a call without content cannot leave
  // a newly created note behind.
  const auto content = string_argument(arguments, "content");
  if (!content) return missing_argument("content");

  std::string target;
  if (auto found = find_note(vault, *path)) {
    target = std::move(*found);
  } else if (found.kind() != ErrorKind::not_found) {
    // Several notes match: writing over one of them, or beside them, would
    // be a guess.
    return failure("Error resolving note path: ", found.error());
  } else {
    const NewNotePlace place = new_note_place(*path);
    auto created = create_note(vault, place.name, place.category);
    if (!created) return failure("Error creating note: ", created.error());
    // The path reported by the creation is used, rather than one rebuilt from name and category,
    // so the save addresses the note just made.
    target = created->meta.path;
  }

  auto saved = save_note(vault, target, *content);
  if (!saved) return failure("Error saving note: ", saved.error());
  std::string text = fmt::format("Successfully saved note to {}", saved->note.meta.path);
  if (!saved->relinked.empty()) {
    text += fmt::format("\nUpdated wikilinks in {} other note(s): {}", saved->relinked.size(),
                        fmt::join(saved->relinked, ", "));
  }
  return success(std::move(text));
}

McpToolAnswer mcp_delete_note(const Json& arguments, const Vault& vault) {
  const auto path = string_argument(arguments, "path");
  if (!path) return missing_argument("path");
  // Unlike writing, every lookup failure ends the call here, a missing note as well as an
  // ambiguous reference, so nothing is trashed on a guess.
  auto found = find_note(vault, *path);
  if (!found) return failure("Error resolving note path: ", found.error());
  if (auto trashed = trash_note(vault, *found); !trashed)
    return failure("Error deleting note: ", trashed.error());
  return success(fmt::format("Successfully deleted/trashed note {}", *found));
}

}  // namespace kestro
