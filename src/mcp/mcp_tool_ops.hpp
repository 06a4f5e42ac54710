// The nine operations behind the MCP tools. Each runs after the call rules
// have passed, reads the vault afresh and answers a tool result, or a
// protocol error when a required argument is missing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "mcp/mcp_tools.hpp"
#include "search/search.hpp"
#include "vault/vault.hpp"

namespace kestro {

using AllowedWorkspaces = std::vector<std::string>;

// An argument is present only as a string member of an arguments object.
std::optional<std::string> string_argument(const Json& arguments, std::string_view key);

McpToolAnswer mcp_list_notes(const Json& arguments, const Vault& vault);
McpToolAnswer mcp_read_note(const Json& arguments, const Vault& vault,
                            const AllowedWorkspaces& allowed);
McpToolAnswer mcp_search_notes(const Json& arguments, const Vault& vault,
                               const AllowedWorkspaces& allowed);
McpToolAnswer mcp_get_note_graph(const Json& arguments, const Vault& vault);
McpToolAnswer mcp_get_backlinks(const Json& arguments, const Vault& vault);
McpToolAnswer mcp_get_outgoing_links(const Json& arguments, const Vault& vault);
McpToolAnswer mcp_impact_analysis(const Json& arguments, const Vault& vault);
McpToolAnswer mcp_write_note(const Json& arguments, const Vault& vault);
McpToolAnswer mcp_delete_note(const Json& arguments, const Vault& vault);

std::vector<std::string> workspace_names(const std::vector<WorkspaceInfo>& workspaces);
Vault vault_for_workspace(const std::filesystem::path& root, std::string_view workspace);
inline Vault clone_vault(const Vault& vault) {
  return vault;
}

// The workspaces `read_note` tries, in order: the allowed `workspace`
// argument (when it is a single folder name), the active one, then every
// other allowed workspace.
std::vector<Vault> read_note_search_order(const Vault& vault,
                                          const std::optional<std::string>& workspace,
                                          const std::vector<WorkspaceInfo>& workspaces,
                                          const AllowedWorkspaces& allowed);

// The text of `search_notes`: one block per hit, excerpts in markdown.
std::string search_hits_to_mcp_text(const std::vector<SearchHit>& hits);
// "<mark>" and "</mark>" become "**"; "&lt;", "&gt;", "&amp;" their characters.
std::string excerpt_to_markdown(std::string_view snippet);

// Where `write_note` creates a note it cannot find: the file stem of the
// last '/' component without ".md", in the folder part before it.
struct NewNotePlace {
  std::string name;
  std::string category;

  bool operator==(const NewNotePlace&) const = default;
};
NewNotePlace new_note_place(std::string_view path);

}  // namespace kestro
