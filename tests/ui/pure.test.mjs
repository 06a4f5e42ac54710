// node:test for the interface's DOM-free modules, imported straight from ui-src/.
import { test } from "node:test";
import assert from "node:assert/strict";
import { escapeRegExp, now, errorText, groupDigits } from "../../ui-src/text.js";
import { invokeRequest, pageToken, readInvokeAnswer, webAssetUrl, workspaceRelative } from "../../ui-src/web-bridge.js";
import { parseInSlices, readInSlices } from "../../ui-src/answer-read.js";
import { clampZoom, paneColumns, sidebarWidth, startZoom, typedZoom, isNarrow } from "../../ui-src/layout.js";
import { footerItems, linesToDrop } from "../../ui-src/footer-stats.js";
import { modalIconKind } from "../../ui-src/modal-icon.js";
import { createState } from "../../ui-src/state.js";

test("escapeRegExp escapes every special character and the backslash", () => {
  const special = ".*+?^${}()|[]\\";
  const escaped = escapeRegExp(special);
  assert.equal(escaped, "\\.\\*\\+\\?\\^\\$\\{\\}\\(\\)\\|\\[\\]\\\\");
  assert.ok(new RegExp("^" + escaped + "$").test(special));
  assert.equal(escapeRegExp("plain-text/_"), "plain-text/_");
});

test("now, digit grouping and error texts", () => {
  assert.equal(now(new Date(2026, 0, 2, 3, 4, 5)), "03:04:05");
  assert.equal(now(new Date(2026, 0, 2, 23, 59, 9)), "23:59:09");
  assert.equal(groupDigits(1234567, "en-US"), "1,234,567");
  for (const [err, text] of [
    ["plain", "plain"],
    [new Error("boom"), "boom"],
    [{ code: 3 }, '{"code":3}'],
  ]) assert.equal(errorText(err), text);
});

test("the page's token and the command request", () => {
  assert.equal(pageToken("?token=a%20b&token=c"), "a b");
  assert.equal(pageToken(""), "");
  const withToken = invokeRequest("note_read", { path: "a.md" }, "s&cret");
  assert.equal(withToken.url, "/api/invoke?token=s%26cret");
  assert.equal(withToken.init.method, "POST");
  assert.equal(withToken.init.headers.Authorization, "Bearer s&cret");
  assert.equal(withToken.init.headers["Content-Type"], "application/json");
  assert.deepEqual(JSON.parse(withToken.init.body), { cmd: "note_read", args: { path: "a.md" } });
  const bare = invokeRequest("note_list", undefined, "");
  assert.equal(bare.url, "/api/invoke");
  assert.equal(bare.init.headers.Authorization, undefined);
  assert.deepEqual(JSON.parse(bare.init.body), { cmd: "note_list", args: {} });
});

test("reading answers: JSON values, error objects and the server's plain text refusals", () => {
  assert.deepEqual(readInvokeAnswer(true, '[{"a":1}]'), [{ a: 1 }]);
  assert.equal(readInvokeAnswer(true, "null"), null);
  const rejects = [
    ['{"error":"missing arg: path"}', "missing arg: path"],
    ["{}", "request failed"],
    ["unauthorized\n", "unauthorized"],
    ["not found", "not found"],
    ["", "request failed"],
    ["  ", "request failed"],
  ];
  for (const [body, message] of rejects) assert.throws(() => readInvokeAnswer(false, body), { message }, body);
  // A success that is not JSON fails with the parser's own message.
  assert.throws(() => readInvokeAnswer(true, "<html>"), SyntaxError);
});

test("convertFileSrc's address in the browser", () => {
  const cases = [
    // [absolute path, vault, active workspace, token, address]
    ["/v/Workspaces/Work/_attachements/a b.png", "/v", "Work", "", "/api/asset?path=_attachements%2Fa+b.png"],
    ["/home/u/vault/Workspaces/Work/_attachements/a b.png", "", "", "", "/api/asset?path=_attachements%2Fa+b.png"],
    // A vault that itself lies under a folder named Workspaces.
    ["/home/u/Workspaces/notes/Workspaces/Default/_attachements/x.png", "/home/u/Workspaces/notes", "Default", "", "/api/asset?path=_attachements%2Fx.png"],
    ["/home/u/Workspaces/notes/Workspaces/Default/_attachements/x.png", "/home/u/Workspaces/notes/", "Default", "", "/api/asset?path=_attachements%2Fx.png"],
    // Another workspace's file: the general rule.
    ["/v/Workspaces/Other/img/é&=.png", "/v", "Work", "", "/api/asset?path=img%2F%C3%A9%26%3D.png"],
    ["relative/pic.png", "/v", "Work", "t k", "/api/asset?path=relative%2Fpic.png&token=t%20k"],
    ["/v/Workspaces/Work/pic.png", "/v", "Work", "tok", "/api/asset?path=pic.png&token=tok"],
  ];
  for (const [abs, vaultPath, activeWorkspace, token, url] of cases) {
    assert.equal(webAssetUrl(abs, { vaultPath, activeWorkspace, token }), url, abs);
  }
  assert.equal(workspaceRelative("/no/marker/file.png", "", ""), "/no/marker/file.png");
});

test("splitters, zoom and the narrow breakpoint", () => {
  for (const [x, width, out] of [
    [100, 1000, "180px"],
    [250.5, 1000, "250.5px"],
    [900, 1000, "400px"],
  ]) assert.equal(sidebarWidth(x, width), out);
  for (const [x, left, width, out] of [
    [0, 100, 800, "20% 5px 1fr"],
    [500, 100, 800, "50% 5px 1fr"],
    [2000, 100, 800, "80% 5px 1fr"],
  ]) assert.equal(paneColumns(x, left, width), out);
  for (const [stored, start] of [
    [null, 100], ["abc", 100], ["300", 100], ["49", 100], ["50", 50], ["250", 250], ["120", 120], ["", 100],
  ]) assert.equal(startZoom(stored), start, String(stored));
  assert.equal(clampZoom(260), 250);
  assert.equal(clampZoom(40), 50);
  assert.equal(typedZoom("x"), 100);
  assert.equal(typedZoom("130"), 130);
  assert.ok(isNarrow(768));
  assert.ok(!isNarrow(769));
});

test("the console keeps 500 lines", () => {
  assert.equal(linesToDrop(500), 0);
  assert.equal(linesToDrop(501), 1);
  assert.equal(linesToDrop(3, 2), 1);
});

test("footer badges in order, with the note's figures only while a note is open", () => {
  const base = { notes: [{}, {}], plugins: [{}], current: null, noteStats: null, lastStatus: "", appVersion: "" };
  assert.deepEqual(footerItems(base).map((i) => i.text), ["2 notes", "1 plugins"]);
  const open = footerItems(
    {
      ...base,
      current: { title: "T" },
      noteStats: { words: 12, tokens: 12345, created: "2026-01-02", updated: "" },
      lastStatus: "ui: saved",
      appVersion: "web",
    },
    "en-US",
  );
  assert.deepEqual(open.map((i) => i.text), ["2 notes", "1 plugins", "12 words", "~12,345 tokens", "created 2026-01-02", "· ui: saved", "vweb"]);
  assert.equal(open.find((i) => i.kind === "tokens").title, "Estimated LLM token count (~4 characters per token)");
  assert.equal(open.find((i) => i.kind === "version").title, "Kestro version - Click to view release notes");
});

test("dialog icons follow the first keyword in the title", () => {
  for (const [title, kind] of [
    ["General settings", "general"],
    ["MCP Settings", "mcp"],
    ["Rename note", "rename"],
    ["Delete workspace", "delete"],
    ["New Note", "new note"],
    ["About Kestro", "about"],
    ["Unsaved changes", "document"],
  ]) assert.equal(modalIconKind(title), kind, title);
});

test("state's starting values", () => {
  const storage = (values) => ({ getItem: (k) => values[k] ?? null });
  const fresh = createState(storage({}), 1280);
  assert.equal(fresh.activeWorkspace, "Default");
  assert.equal(fresh.calendarMode, "month");
  assert.equal(fresh.sidebarCollapsed, false);
  assert.equal(fresh.dirty, false);
  assert.deepEqual(fresh.categoryColors, {});
  assert.ok(fresh.selectedNotes instanceof Set && fresh.closedCategories instanceof Set);
  assert.equal(createState(storage({ sidebarCollapsed: "true" }), 1280).sidebarCollapsed, true);
  assert.equal(createState(storage({}), 768).sidebarCollapsed, true);
  assert.deepEqual(createState(storage({ catColors: '{"Work":"#f00"}' }), 1280).categoryColors, { Work: "#f00" });
  assert.deepEqual(createState(storage({ catColors: "{broken" }), 1280).categoryColors, {});
  // Every field is declared up front: a new one cannot be added later.
  assert.throws(() => {
    fresh.favourites = [];
  }, TypeError);
  fresh.favorites = ["a.md"];
  assert.deepEqual(fresh.favorites, ["a.md"]);
});

test("a large answer read in slices is the value JSON.parse gives, cut or not", async () => {
  const nodes = Array.from({ length: 60 }, (_, i) => ({ id: `A/Note ${i}.md`, label: i % 7 ? "N " + i : 'tricky ], [ { "quoted" \\ 😀', tags: i % 3 ? [] : ["x", "y"] }));
  const edges = Array.from({ length: 90 }, (_, i) => ({ source: nodes[i % 60].id, target: nodes[(i * 7) % 60].id, relation: "links_to" }));
  const texts = [
    JSON.stringify({ workspace: "W", nodes, edges }),
    JSON.stringify(nodes),
    ` \n${JSON.stringify({ a: [], nodes, nested: { list: edges }, n: 1 })}\n `,
    '{"nodes":[1,2,3,4,5,6,7,8,9,10,11,12],"nodes":[[1],[2],[3],[4],[5],[6],[7]]}',
    '{"no\\u0064es":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]}',
    '{"nodes":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]} x',
    '"a text"',
    "[]",
  ];
  const encoder = new TextEncoder();
  let pauses = 0;
  const options = { pieceBytes: 16, budgetMs: 0, pause: async () => pauses++ };
  for (const text of texts) {
    let expected;
    try {
      expected = { value: JSON.parse(text) };
    } catch (error) {
      expected = { error: error.name };
    }
    let got;
    try {
      got = { value: await parseInSlices(encoder.encode(text), options) };
    } catch (error) {
      got = { error: error.name };
    }
    assert.deepEqual(got, expected, text.slice(0, 60));
  }
  assert.ok(pauses > 10, "it paused between slices");
  // A body taken in the pieces it comes in, shorter or longer than stated.
  const body = encoder.encode(texts[0]);
  for (const stated of [body.length, 10, body.length * 3]) {
    const stream = new ReadableStream({
      start(controller) {
        for (let at = 0; at < body.length; at += 777) controller.enqueue(body.slice(at, at + 777));
        controller.close();
      },
    });
    assert.deepEqual(await readInSlices(stream, stated, options), body, `stated ${stated}`);
  }
});
