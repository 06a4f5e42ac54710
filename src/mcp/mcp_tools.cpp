/*
 * One constant table drives both answers: listing turns its entries into JSON descriptors, and a
 * call looks its entry up by name and runs the function pointer stored there. A call passes its
 * checks in a fixed order (params and name, workspace, known tool, write mode) before the
 * operation sees it. Malformed params and unknown tools come back as protocol errors, while
 * refusals are ordinary tool results flagged as errors, so their text arrives as a tool's answer.
 * Nothing changes between calls; the vault, the mode and the allowed workspaces are passed in each
 * time.
 */
#include "mcp/mcp_tools.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "mcp/mcp_tool_ops.hpp"

namespace kestro {

namespace {

struct ToolArgument {
  const char* name;
  const char* description;
};

using ToolOperation = McpToolAnswer (*)(const Json& arguments, const Vault& vault,
                                        const AllowedWorkspaces& allowed);

// The catalogue fills this by position, so a reordered or inserted field means touching each
// entry. `read_only_refusal` may be null only where `writes` is false: mcp_call_tool builds a
// std::string from it once `writes` is set and the server is read-only.
struct ToolSpec {
  const char* name;
  const char* description;
  std::vector<ToolArgument> arguments;
  std::vector<const char*> required;
  bool writes;  // offered in read-write mode only
  ToolOperation run;
  const char* read_only_refusal;
};

// Drops the workspace list for operations that do not take one. Since `Op` is a template argument,
// each instantiation is a plain function whose address fits ToolOperation. mcp_read_note and
// mcp_search_notes have the full signature and go into the table directly.
template <McpToolAnswer (*Op)(const Json&, const Vault&)>
McpToolAnswer without_allowed(const Json& arguments, const Vault& vault, const AllowedWorkspaces&) {
  return Op(arguments, vault);
}

// Built on the first call and never changed after, so the pointers find_tool hands out stay valid
// for the life of the process. The order here is the order clients see in the list.
const std::vector<ToolSpec>& tool_catalogue() {
  static const std::vector<ToolSpec> tools = {
      {"list_notes",
       "List all markdown notes in the vault, showing their paths, names, titles, categories, "
       "tags, and update times.",
       {{"category",
         "Optional category filter to list only notes under a specific category folder"}},
       {},
       false,
       without_allowed<mcp_list_notes>,
       nullptr},
      {"read_note",
       "Read the complete raw markdown contents of a note by its name or path.",
       {{"path", "The name or path of the note (e.g. 'Projects/TODO' or 'TODO')"},
        {"workspace",
         "The workspace the note lives in, as returned by search_notes. Defaults to the "
         "server's active workspace if omitted."}},
       {"path"},
       false,
       mcp_read_note,
       nullptr},
      {"search_notes",
       "Perform a full-text search across all notes in the vault using Kestro's search query "
       "syntax. Supports terms, exact phrases, category filtering, and tags.",
       {{"query",
         "Search query terms (e.g., tags like 'tag:dev', category filter "
         "'category:Projects', exact phrase '\"hello world\"', or standard terms)"}},
       {"query"},
       false,
       mcp_search_notes,
       nullptr},
      {"get_note_graph",
       "Retrieve the complete knowledge graph of nodes (notes, tags, categories) and "
       "relationships (links_to, tagged_with, in_category) in the active vault workspace.",
       {},
       {},
       false,
       without_allowed<mcp_get_note_graph>,
       nullptr},
      {"get_backlinks",
       "Find all notes that link to or reference a specified target note path or title.",
       {{"path", "The target note path or title (e.g., 'Projects/Plan' or 'Plan')"}},
       {"path"},
       false,
       without_allowed<mcp_get_backlinks>,
       nullptr},
      {"get_outgoing_links",
       "Find all outgoing wiki-links and referenced note paths inside a specified note.",
       {{"path", "The note path (e.g., 'Projects/Plan')"}},
       {"path"},
       false,
       without_allowed<mcp_get_outgoing_links>,
       nullptr},
      {"impact_analysis",
       "Analyze incoming and outgoing connections for a note before modifying, renaming, or "
       "deleting it.",
       {{"path", "The note path to analyze impact for (e.g., 'Projects/Plan')"}},
       {"path"},
       false,
       without_allowed<mcp_impact_analysis>,
       nullptr},
      {"write_note",
       "Create a new note or overwrite an existing note with new markdown content.",
       {{"path",
         "The target note path relative to the vault root (e.g., 'Work/meeting' or just "
         "'meeting')"},
        {"content", "The complete markdown content to write to the note"}},
       {"path", "content"},
       true,
       without_allowed<mcp_write_note>,
       "Error: Write operations are disabled because this MCP server is in read-only mode."},
      {"delete_note",
       "Move a note to the operating system's trash.",
       {{"path", "The path or name of the note to delete"}},
       {"path"},
       true,
       without_allowed<mcp_delete_note>,
       "Error: Delete operations are disabled because this MCP server is in read-only mode."},
  };
  return tools;
}

// Declares each argument as a string, since ToolArgument carries no type; an argument of another
// type would need a new field there.
JsonValue tool_descriptor(const ToolSpec& tool) {
  JsonValue properties = JsonValue::object();
  for (const auto& arg : tool.arguments)
    properties[arg.name] = {{"type", "string"}, {"description", arg.description}};
  JsonValue schema = {{"type", "object"}, {"properties", std::move(properties)}};
  // The key is left out rather than sent as an empty array: list_notes gets no "required",
  // write_note gets ["path","content"].
  if (!tool.required.empty()) {
    JsonValue required = JsonValue::array();
    for (const char* name : tool.required) required.push_back(name);
    schema["required"] = std::move(required);
  }
  return {
      {"name", tool.name}, {"description", tool.description}, {"inputSchema", std::move(schema)}};
}

// Exact, case-sensitive match; null when no entry has the name.
const ToolSpec* find_tool(std::string_view name) {
  const auto& tools = tool_catalogue();
  const auto it = std::find_if(tools.begin(), tools.end(),
                               [&](const ToolSpec& tool) { return name == tool.name; });
  return it == tools.end() ? nullptr : &*it;
}

// Handles the variant's alternatives one by one, leaving JsonRpcError for the last line. A further
// alternative needs its own branch here, or std::get would throw for it.
JsonRpcOutcome to_outcome(McpToolAnswer answer) {
  // Moved: a tool's text may be hundreds of megabytes (the graph of a big
  // vault).
  if (auto* result = std::get_if<McpToolResult>(&answer))
    return mcp_tool_result_to_value(std::move(*result));
  // The pieces must keep the same keys in the same order as mcp_tool_result_to_value. Neither
  // piece holds the quotes of the text, so these have to come with what is written between them.
  if (auto* written = std::get_if<McpWrittenText>(&answer)) {
    // mcp_tool_result_to_value's text around its one string.
    return JsonRpcWrittenResult{R"({"content":[{"text":)", std::move(written->write),
                                R"(,"type":"text"}]})"};
  }
  return std::get<JsonRpcError>(std::move(answer));
}

JsonValue refusal(std::string text) {
  return mcp_tool_result_to_value(McpToolResult{std::move(text), true});
}

}  // namespace

JsonValue mcp_tool_result_to_value(McpToolResult result) {
  JsonValue item = JsonValue::object();
  item["text"] = std::move(result.text);
  item["type"] = "text";
  JsonValue value = JsonValue::object();
  value["content"] = JsonValue::array({std::move(item)});
  // Success is shown by the key's absence; it is never written as false.
  if (result.is_error) value["isError"] = true;
  return value;
}

JsonValue mcp_list_tools(bool read_write) {
  JsonValue tools = JsonValue::array();
  for (const auto& tool : tool_catalogue()) {
    // The same test as in mcp_call_tool, so a read-only server lists no tool that it would refuse
    // for writing.
    if (tool.writes && !read_write) continue;
    tools.push_back(tool_descriptor(tool));
  }
  return {{"tools", std::move(tools)}};
}

// An empty list allows no workspace.
bool is_allowed_workspace(std::string_view name,
                          const std::vector<std::string>& allowed_workspaces) {
  return std::find(allowed_workspaces.begin(), allowed_workspaces.end(), name) !=
         allowed_workspaces.end();
}

JsonRpcOutcome mcp_call_tool(const std::optional<Json>& params, const Vault& vault, bool read_write,
                             const std::vector<std::string>& allowed_workspaces) {
  if (!params) return JsonRpcError{kInvalidParamsCode, "Missing params"};
  // The lookup happens only on an object; for an array or a scalar the end iterator stands in, and
  // the next test turns the call down before it is dereferenced.
  const auto name_it = params->is_object() ? params->find("name") : params->end();
  if (!params->is_object() || name_it == params->end() || !name_it->is_string())
    return JsonRpcError{kInvalidParamsCode, "Missing 'name' in tools/call params"};
  const std::string& name = name_it->get_ref<const std::string&>();
  const auto args_it = params->find("arguments");
  // Static because `arguments` is a reference that may bind to it. A call without "arguments" acts
  // as if it had sent {}; a value that is present goes to the operation unchanged, whatever its
  // type.
  static const Json no_arguments = Json::object();
  const Json& arguments = args_it == params->end() ? no_arguments : *args_it;

  // search_notes skips the check on the active workspace because its operation receives the
  // allowed list itself. This test precedes the lookup, so an unknown tool name in a workspace
  // that is not allowed gets the refusal, not "Tool not found".
  if (name != "search_notes" && !is_allowed_workspace(vault.workspace, allowed_workspaces)) {
    return refusal(fmt::format(
        "Error: MCP access to workspace '{}' is not allowed. Enable it in Kestro Settings \u2192 "
        "MCP before using this tool.",
        vault.workspace));
  }
  const ToolSpec* tool = find_tool(name);
  if (tool == nullptr)
    return JsonRpcError{kMethodNotFoundCode, fmt::format("Tool not found: {}", name)};
  // Leaving writing tools out of the list does not stop a client from naming one, so the mode is
  // tested again before the operation runs.
  if (tool->writes && !read_write) return refusal(tool->read_only_refusal);
  return to_outcome(tool->run(arguments, vault, allowed_workspaces));
}

}  // namespace kestro
