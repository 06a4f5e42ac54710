// A real MCP peer: the official TypeScript SDK's stdio client starts
// `kestro mcp`, lists the tools and calls them, and the notes on disk are
// checked after each write.
//
// usage: node sdk_client.mjs KESTRO_BINARY VAULT_ROOT
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

const [kestro, vaultRoot] = process.argv.slice(2);
assert.ok(kestro && vaultRoot, "usage: node sdk_client.mjs KESTRO_BINARY VAULT_ROOT");
const work = path.join(vaultRoot, "Workspaces", "Work");

// The transport passes only a few variables on by itself; the server needs
// the test's private configuration folder, home and time zone.
function serverEnv() {
  const env = {};
  for (const [key, value] of Object.entries(process.env)) {
    if (["KESTRO_CONFIG_DIR", "HOME", "TZ", "PATH"].includes(key) || key.startsWith("XDG_")) {
      env[key] = value;
    }
  }
  return env;
}

async function connect(args) {
  const transport = new StdioClientTransport({
    command: kestro,
    args: ["mcp", ...args],
    env: serverEnv(),
    stderr: "inherit",
  });
  const client = new Client({ name: "kestro-sdk-test", version: "1.0.0" });
  await client.connect(transport);
  return client;
}

async function callText(client, name, args, { isError = false } = {}) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.content.length, 1, `${name}: one content item`);
  assert.equal(result.content[0].type, "text");
  assert.equal(Boolean(result.isError), isError, `${name}: isError in ${JSON.stringify(result)}`);
  return result.content[0].text;
}

const readingTools = [
  "list_notes",
  "read_note",
  "search_notes",
  "get_note_graph",
  "get_backlinks",
  "get_outgoing_links",
  "impact_analysis",
];

async function readOnlySession() {
  const client = await connect([]);
  assert.deepEqual(client.getServerVersion(), { name: "kestro-mcp", version: "1.4.2" });
  assert.deepEqual(client.getServerCapabilities(), { tools: {} });

  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((t) => t.name), readingTools);
  const readNote = tools.find((t) => t.name === "read_note");
  assert.deepEqual(readNote.inputSchema.required, ["path"]);
  assert.deepEqual(Object.keys(readNote.inputSchema.properties), ["path", "workspace"]);

  const listed = JSON.parse(await callText(client, "list_notes", {}));
  // The vault's guide pages sit in the category Kestro.
  assert.deepEqual(
    listed.filter((n) => n.category !== "Kestro").map((n) => [n.category, n.name, n.workspace]),
    [
      ["Ideas", "Twin", "Work"],
      ["Projects", "Twin", "Work"],
      ["Uncategorized", "Plan", "Work"],
    ],
  );

  const ideas = JSON.parse(await callText(client, "list_notes", { category: "ideas" }));
  assert.deepEqual(ideas.map((n) => n.path), ["Ideas/Twin.md"]);

  const plan = await callText(client, "read_note", { path: "plan" });
  assert.equal(plan, fs.readFileSync(path.join(work, "Plan.md"), "utf8"));
  const shared = await callText(client, "read_note", { path: "Shared" });
  assert.equal(shared, fs.readFileSync(path.join(vaultRoot, "Workspaces", "Other", "Shared.md"), "utf8"));
  const missing = await callText(client, "read_note", { path: "Hidden" }, { isError: true });
  assert.equal(missing, "Error reading note: no note matches 'Hidden'");

  const hits = await callText(client, "search_notes", { query: "kiwi" });
  assert.match(hits, /^\[Score: \d+\] Workspace: Work Path: Plan\.md\n  Title: Plan\n  Tags: dev\n  Excerpt: .*\*\*kiwi\*\*/m);
  assert.match(hits, /Workspace: Other Path: Shared\.md/);
  assert.doesNotMatch(hits, /Secret/);
  assert.equal(await callText(client, "search_notes", { query: "zzzz" }), "No results found.");

  const refused = await callText(client, "write_note", { path: "Plan", content: "x" }, { isError: true });
  assert.equal(refused, "Error: Write operations are disabled because this MCP server is in read-only mode.");

  // Malformed calls arrive as protocol errors.
  await assert.rejects(client.callTool({ name: "rename_note", arguments: {} }), (err) => {
    assert.equal(err.code, -32601);
    assert.match(err.message, /Tool not found: rename_note/);
    return true;
  });
  await assert.rejects(client.callTool({ name: "read_note", arguments: {} }), (err) => {
    assert.equal(err.code, -32602);
    assert.match(err.message, /Missing 'path' argument/);
    return true;
  });
  await client.close();
}

async function readWriteSession() {
  const client = await connect(["--read-write"]);
  const { tools } = await client.listTools();
  assert.deepEqual(tools.map((t) => t.name), [...readingTools, "write_note", "delete_note"]);

  const saved = await callText(client, "write_note", {
    path: "Meetings/standup",
    content: "# Standup\n\nkiwi review\n",
  });
  assert.equal(saved, "Successfully saved note to Meetings/standup.md");
  const standup = fs.readFileSync(path.join(work, "Meetings", "standup.md"), "utf8");
  assert.match(standup, /^---\n[\s\S]*\n---\n\n# Standup\n\nkiwi review\n$/);
  assert.equal(await callText(client, "read_note", { path: "standup" }), standup);

  // An ambiguous reference writes nothing.
  const twins = ["Ideas/Twin.md", "Projects/Twin.md"].map((p) => fs.readFileSync(path.join(work, p), "utf8"));
  const ambiguous = await callText(client, "write_note", { path: "Twin", content: "lost" }, { isError: true });
  assert.equal(ambiguous, "Error resolving note path: 'Twin' is ambiguous: Ideas/Twin.md, Projects/Twin.md");
  assert.deepEqual(
    ["Ideas/Twin.md", "Projects/Twin.md"].map((p) => fs.readFileSync(path.join(work, p), "utf8")),
    twins,
  );
  assert.equal(fs.existsSync(path.join(work, "Twin.md")), false);

  const deleted = await callText(client, "delete_note", { path: "standup" });
  assert.equal(deleted, "Successfully deleted/trashed note Meetings/standup.md");
  assert.equal(fs.existsSync(path.join(work, "Meetings", "standup.md")), false);
  const gone = await callText(client, "delete_note", { path: "standup" }, { isError: true });
  assert.equal(gone, "Error resolving note path: no note matches 'standup'");
  await client.close();
}

await readOnlySession();
await readWriteSession();
console.log("ok");
