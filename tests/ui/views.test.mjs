// node:test for the views' DOM-free modules: hues, sidebar grouping, tabs, selection, history, calendar, graph forces and zoom, dashboard figures, search groups, settings.
import { test } from "node:test";
import assert from "node:assert/strict";
import { KAWAII_COLORS, workspaceHue, workspaceBrand } from "../../ui-src/sidebar/colors.js";
import { groupNotes, categoryFieldLabel, typedCategory, moveName } from "../../ui-src/sidebar/grouping.js";
import { rangeSelection, toggleSelection } from "../../ui-src/sidebar/selection.js";
import { recordOpened, reconcileUsage, replacePath, TAB_LIMIT } from "../../ui-src/tabs/tab-rule.js";
import { placeInside } from "../../ui-src/placement.js";
import { state } from "../../ui-src/state.js";
import { followTab, loadFavorites, recordOpenedNoteTab, saveFavorites, setCategoryClosed } from "../../ui-src/workspace-lists.js";
import { collapseHistory, filterHistory, markPieces, parseHistoryAction, parseHistoryTarget } from "../../ui-src/history/collapse.js";
import { calendarCells, dayChips, notesByDate, shiftAnchor, startOfWeek, ymd } from "../../ui-src/calendar/grid.js";
import { repelGrid, repelPairwise, stepSimulation } from "../../ui-src/graph/simulation.js";
import { centreOn, hitNode, zoomAbout } from "../../ui-src/graph/view-math.js";
import { DIMMED_ALPHA, planGraphFrame } from "../../ui-src/graph/draw-plan.js";
import { buildGraph, connectedIds, filterGraph, graphSummary, linksOf, newFilters } from "../../ui-src/graph/model.js";
import { edgeObjects, linksBetween, pairsOf } from "./graph-links.mjs";
import { formatBytes } from "../../ui-src/dashboard/format.js";
import { countSorted, lastUpdated, sparklineBuckets, sparklineCaption, sparklinePaths } from "../../ui-src/dashboard/stats.js";
import { groupHits, searchSummary } from "../../ui-src/search/results.js";
import { filterWorkspaces, fontSizeOf, generalProfile, noteCountText, offersCreate, themeTooltip } from "../../ui-src/settings/profile.js";

test("workspace hues keep h exact and only reduce the shifted term", () => {
  for (const [name, hue] of [["abc", 234], ["Research", 5], ["", 0]]) assert.equal(workspaceHue(name), hue, name);
  assert.equal(workspaceBrand("abc", false)["--brand"], "hsl(234, 85%, 40%)");
  assert.equal(workspaceBrand("abc", true)["--brand-tint-hover"], "hsl(234, 65%, 20%)");
  assert.equal(workspaceBrand("Default", false), null);
  assert.equal(workspaceBrand("", true), null);
  assert.deepEqual(KAWAII_COLORS.map((c) => c.name), ["Sakura", "Coral", "Peach", "Lemon", "Matcha", "Sora", "Lavender", "Taro"]);
  assert.equal(KAWAII_COLORS[7].color, "#d49ae8");
});

test("sidebar groups: locale order, Uncategorized last, filter on title or name", () => {
  const notes = [
    { path: "u.md", title: "Loose plan", category: "" },
    { path: "b/1.md", title: "Plan B", category: "b" },
    { path: "A/1.md", title: "", name: "alpha plan", category: "A" },
    { path: "A/2.md", title: "Other", category: "A" },
    { path: "u2.md", title: "x", category: "Uncategorized" },
  ];
  assert.deepEqual(groupNotes(notes).map((g) => [g.category, g.notes.length]), [["A", 2], ["b", 1], ["Uncategorized", 2]]);
  assert.deepEqual(groupNotes(notes, " PLAN ").map((g) => [g.category, g.notes.map((n) => n.path)]), [
    ["A", ["A/1.md"]],
    ["b", ["b/1.md"]],
    ["Uncategorized", ["u.md"]],
  ]);
  assert.equal(categoryFieldLabel(notes), "Category (existing: b, A)");
  assert.equal(categoryFieldLabel([]), "Category (existing: none)");
  assert.equal(typedCategory("Uncategorized"), "");
  assert.equal(typedCategory("Work"), "Work");
  assert.equal(moveName({ path: "x/Some note.md" }), "Some note");
});

test("selection: Control toggles, Shift ranges only add, unknown ends toggle", () => {
  const visible = ["a", "b", "c", "d"];
  let s = toggleSelection(new Set(), "c");
  s = rangeSelection(s.selected, "c", "a", visible);
  assert.deepEqual([...s.selected].sort(), ["a", "b", "c"]);
  assert.equal(s.last, "a");
  s = rangeSelection(s.selected, "a", "b", visible);
  assert.deepEqual([...s.selected].sort(), ["a", "b", "c"]);
  s = rangeSelection(s.selected, "gone", "d", visible);
  assert.deepEqual([...s.selected].sort(), ["a", "b", "c", "d"]);
  assert.deepEqual([...toggleSelection(s.selected, "d").selected].sort(), ["a", "b", "c"]);
});

test("tab rule: append under 15, least recently used replaced in place", () => {
  let tabs = [];
  let usage = [];
  for (let i = 1; i <= TAB_LIMIT; i++) ({ tabs, usage } = recordOpened(tabs, usage, `n${i}`));
  ({ tabs, usage } = recordOpened(tabs, usage, "n1")); // n1 used again: n2 is now the oldest
  ({ tabs, usage } = recordOpened(tabs, usage, "n16"));
  assert.equal(tabs.length, 15);
  assert.equal(tabs[1], "n16");
  assert.equal(tabs[0], "n1");
  assert.equal(usage.at(-1), "n16");
  assert.ok(!usage.includes("n2"));
  // a use list that lost track falls back to the first tab
  assert.deepEqual(recordOpened(["a", "b"], [], "c", 2).tabs, ["c", "b"]);
  assert.deepEqual(reconcileUsage(["a", "b", "c"], ["x", "c", "a"]), ["c", "a", "b"]);
  assert.deepEqual(replacePath(["a", "b"], "b", "B/b"), ["a", "B/b"]);
});

test("per-workspace lists: each workspace its own tabs and collapsed categories, stored lists read leniently", () => {
  const stored = new Map(
    Object.entries({
      "kestro-favorites-Work": '["a.md","b.md"]',
      "kestro-favusage-Work": '["b.md","gone.md"]',
      "kestro-closedcats-Work": '["Ideas"]',
      "kestro-favorites-Home": "{broken",
      "kestro-favusage-Home": '{"not":"a list"}',
    }),
  );
  globalThis.localStorage = { getItem: (k) => stored.get(k) ?? null, setItem: (k, v) => stored.set(k, String(v)) };
  try {
    state.activeWorkspace = "Work";
    loadFavorites();
    assert.deepEqual(state.favorites, ["a.md", "b.md"]);
    assert.deepEqual(state.favoritesUsage, ["b.md", "a.md"]); // unknown use dropped, missing tab appended
    assert.deepEqual([...state.closedCategories], ["Ideas"]);
    followTab("a.md", "Ideas/a.md");
    saveFavorites();

    state.activeWorkspace = "Home";
    loadFavorites();
    assert.deepEqual([state.favorites, state.favoritesUsage, [...state.closedCategories]], [[], [], []]);
    recordOpenedNoteTab("c.md");
    setCategoryClosed("Drafts", true);

    assert.equal(stored.get("kestro-favorites-Home"), '["c.md"]');
    assert.equal(stored.get("kestro-closedcats-Home"), '["Drafts"]');
    assert.equal(stored.get("kestro-favorites-Work"), '["Ideas/a.md","b.md"]');
    assert.equal(stored.get("kestro-favusage-Work"), '["b.md","Ideas/a.md"]');
    assert.equal(stored.get("kestro-closedcats-Work"), '["Ideas"]');
  } finally {
    delete globalThis.localStorage;
    state.activeWorkspace = "Default";
  }
});

test("pop-ups stay 8px inside the window", () => {
  assert.deepEqual(placeInside(10, 20, 100, 50, 1000, 800), { left: 10, top: 20 });
  assert.deepEqual(placeInside(950, 780, 100, 50, 1000, 800), { left: 892, top: 742 });
});

test("history: actions, targets, runs collapsed, filters and marks", () => {
  const table = [
    ["create note: a.md", "create", "a.md"],
    ["update note: a.md", "update", "a.md"],
    ["rename note: a.md -> b.md", "rename", "a.md -> b.md"],
    ["restore note: a.md <- a.2026.md", "restore", "a.md <- a.2026.md"],
    ["delete workspace: Old", "delete", "Old"],
    ["relinked 3 notes", "other", "relinked 3 notes"],
    ["updated things", "other", "updated things"],
    ["Create note: x", "other", "x"],
  ];
  for (const [message, action, target] of table) {
    assert.equal(parseHistoryAction(message), action, message);
    assert.equal(parseHistoryTarget(message), target, message);
  }
  const e = (message, ts) => ({ source: "history", message, ts });
  const entries = [1, 2, 3, 4, 5].map((i) => e("update note: a.md", "10:0" + i));
  entries.push(e("rename note: a.md -> b.md", "10:06"), { source: "vault", message: "update note: z.md" });
  const rows = collapseHistory(entries);
  assert.deepEqual(rows.map((r) => [r.action, r.count, r.ts]), [["rename", 1, "10:06"], ["update", 5, "10:05"]]);
  assert.equal(collapseHistory([e("update note: a", "1"), e("update note: b", "2"), e("update note: a", "3")]).length, 3);
  assert.equal(filterHistory(rows, "rename", "").length, 1);
  assert.equal(filterHistory(rows, "all", "B.MD").length, 1);
  assert.deepEqual(markPieces("a.md -> A.md", "a."), [
    { text: "a.", mark: true },
    { text: "md -> ", mark: false },
    { text: "A.", mark: true },
    { text: "md", mark: false },
  ]);
});

test("calendar: 42 cells from Sunday, week of seven, month steps, four chips", () => {
  const cells = calendarCells(new Date(2026, 1, 15), "month", new Date(2026, 1, 3));
  assert.equal(cells.length, 42);
  assert.equal(cells[0].ymd, "2026-02-01"); // February 2026 starts on a Sunday
  assert.ok(!cells[0].dim);
  assert.ok(cells[28].dim); // 1 March
  assert.deepEqual(cells.filter((c) => c.today).map((c) => c.ymd), ["2026-02-03"]);
  const august = calendarCells(new Date(2026, 7, 31), "month"); // starts on a Saturday
  assert.equal(august.filter((c, i) => i < 7 && c.dim).length, 6);
  assert.equal(august[6].ymd, "2026-08-01");
  const week = calendarCells(new Date(2026, 2, 5), "week");
  assert.deepEqual([week.length, week[0].ymd, week.some((c) => c.dim)], [7, "2026-03-01", false]);
  assert.equal(ymd(startOfWeek(new Date(2026, 2, 7, 23, 30))), "2026-03-01");
  for (const [day, back, forward] of [[31, "2026-02", "2026-04"], [29, "2026-02", "2026-04"], [1, "2026-02", "2026-04"]]) {
    const anchor = new Date(2026, 2, day);
    assert.equal(ymd(shiftAnchor(anchor, "month", -1)).slice(0, 7), back);
    assert.equal(ymd(shiftAnchor(anchor, "month", 1)).slice(0, 7), forward);
  }
  assert.equal(ymd(shiftAnchor(new Date(2026, 2, 5), "week", -1)), "2026-02-26");
  const byDate = notesByDate([{ created: "2026-03-05" }, { created: "" }, { created: "5.3.2026" }]);
  assert.deepEqual([...byDate.keys()], ["2026-03-05", "5.3.2026"]);
  const six = dayChips([1, 2, 3, 4, 5, 6]);
  assert.deepEqual([six.chips.length, six.more], [4, "+2 more"]);
  assert.equal(dayChips([1, 2, 3, 4]).more, null);
});

function scatter(count, seed, spread) {
  let s = seed;
  const rnd = () => ((s = (s * 1103515245 + 12345) % 2147483648) / 2147483648);
  return Array.from({ length: count }, (_, i) => ({ id: String(i), x: rnd() * spread - spread / 3, y: rnd() * spread, vx: rnd() - 0.5, vy: 0 }));
}

test("grid repulsion equals the pairwise one bit for bit", () => {
  // Sparse, dense, one cell, and many near partners per node (their sort).
  for (const [count, spread] of [[2, 10], [60, 300], [400, 3000], [300, 40], [6000, 3000]]) {
    const a = scatter(count, count, spread);
    const b = a.map((n) => ({ ...n }));
    a[1].x = a[0].x; // two nodes at the same point
    a[1].y = a[0].y;
    b[1].x = b[0].x;
    b[1].y = b[0].y;
    repelPairwise(a);
    repelGrid(b);
    assert.deepEqual(b, a, `${count} nodes over ${spread}px`);
  }
  const pair = [{ x: 5, y: 5, vx: 0, vy: 0 }, { x: 5, y: 5, vx: 0, vy: 0 }];
  repelGrid(pair);
  assert.ok(pair[0].vx < 0 && pair[1].vx > 0, "coincident nodes are pushed apart");
});

test("simulation step: springs, centre pull, damping, speed cap, dragged node stays", () => {
  const a = { x: 0, y: 0, vx: 0, vy: 0 };
  const b = { x: 1000, y: 0, vx: 0, vy: 0 };
  stepSimulation([a, b], linksBetween([[a, b]]), { centreX: 500, centreY: 0, dragged: b });
  // spring (1000 - 90) x 0.02 = 18.2, centre 500 x 0.001 = 0.5, damped 0.85
  assert.ok(Math.abs(a.vx - (18.2 + 0.5) * 0.85) < 1e-9);
  assert.equal(b.x, 1000);
  const far = { x: 0, y: 0, vx: 0, vy: 0 };
  const other = { x: 100000, y: 0, vx: 0, vy: 0 };
  stepSimulation([far, other], linksBetween([[far, other]]), { centreX: 0, centreY: 0 });
  assert.ok(Math.abs(Math.hypot(far.vx, far.vy) - 40) < 1e-9);
});

test("zoom stays in 0.2-4 and keeps the pointed-at point", () => {
  let view = { zoom: 1, panX: 10, panY: 20 };
  const world = (v) => ({ x: (300 - v.panX) / v.zoom, y: (200 - v.panY) / v.zoom });
  const before = world(view);
  for (let i = 0; i < 30; i++) view = { ...view, ...zoomAbout(view, 1.2, 300, 200) };
  assert.equal(view.zoom, 4);
  const after = world(view);
  assert.ok(Math.abs(after.x - before.x) < 1e-9 && Math.abs(after.y - before.y) < 1e-9);
  for (let i = 0; i < 60; i++) view = { ...view, ...zoomAbout(view, 0.9, 300, 200) };
  assert.equal(view.zoom, 0.2);
  assert.deepEqual(centreOn({ zoom: 2 }, { x: 10, y: 20 }, 800, 600), { panX: 380, panY: 260 });
  assert.equal(hitNode([{ x: 0, y: 0, radius: 7 }], 11, 0)?.x, 0);
  assert.equal(hitNode([{ x: 0, y: 0, radius: 7 }], 11.5, 0), null);
});

test("graph model: filters, search by cat: id, joined nodes over hidden edges, links", () => {
  const raw = {
    nodes: [
      { id: "a.md", label: "Alpha", nodeType: "note", tags: ["x"] },
      { id: "b.md", label: "Beta", nodeType: "note" },
      { id: "cat:Work", label: "Work", nodeType: "category" },
      { id: "#x", label: "x", nodeType: "tag" },
    ],
    edges: [
      { source: "a.md", target: "b.md", relation: "links_to" },
      { source: "a.md", target: "#x", relation: "tagged_with" },
      { source: "b.md", target: "cat:Work", relation: "in_category" },
      { source: "a.md", target: "gone.md", relation: "links_to" },
    ],
  };
  const graph = buildGraph(raw, null, 800, 600);
  const { nodeById, nodes } = graph;
  const edges = edgeObjects(graph);
  assert.equal(graph.edges.count, 3);
  const filters = newFilters();
  filters.types.delete("tag");
  let kept = filterGraph(nodes, graph.edges, filters);
  assert.equal(graphSummary(kept.nodes.length, kept.edges.count), "3 node(s), 2 link(s)");
  assert.deepEqual(pairsOf(kept.edges).map(([a, b]) => a.id + ">" + b.id), ["a.md>b.md", "b.md>cat:Work"]);
  filters.search = " CAT: ";
  kept = filterGraph(nodes, graph.edges, filters);
  assert.deepEqual(kept.nodes.map((n) => n.id), ["cat:Work"]);
  assert.deepEqual([...connectedIds(edges, "a.md")].sort(), ["#x", "a.md", "b.md"]);
  const links = linksOf(edges, "b.md");
  assert.deepEqual([links.backlinks.map((n) => n.id), links.outgoing.length], [["a.md"], 0]);
  const again = buildGraph(raw, nodeById, 800, 600);
  assert.equal(again.nodeById.get("a.md").x, nodeById.get("a.md").x);
});

test("graph frame plan: styles grouped, selection and dimming, what lies outside the view left out", () => {
  const node = (id, x, y, color = "#3b82f6") => ({ id, label: id, x, y, radius: 7, color });
  const a = node("a", 100, 100);
  const b = node("b", 200, 100);
  const c = node("c", 150, 300, "#10b981");
  const far = node("far", 5000, 100);
  const farLeft = node("farLeft", -5000, 120);
  const edges = linksBetween([
    [a, b],
    [b, c],
    [far, farLeft], // both ends outside, but it crosses the view
    [far, node("farther", 6000, 300)],
  ]);
  const view = { zoom: 1, panX: 0, panY: 0, width: 800, height: 600 };
  let plan = planGraphFrame([a, b, c, far, farLeft], edges, { view });
  assert.deepEqual(pairsOf(edges, plan.edges).map(([s, t]) => s.id + t.id), ["ab", "bc", "farfarLeft"]);
  assert.deepEqual(plan.circles.map((g) => [g.color, g.alpha, g.nodes.map((n) => n.id)]), [["#3b82f6", 1, ["a", "b"]], ["#10b981", 1, ["c"]]]);
  assert.deepEqual(plan.labels.map((l) => [l.text, l.y]), [["a", 117], ["b", 117], ["c", 317]]);
  plan = planGraphFrame([a, b, c], edges, { view, highlighted: new Set(["a", "b"]), selectedId: "a" });
  const byId = new Map([a, b, c, far, farLeft].map((n) => [n.id, n]));
  assert.deepEqual(planGraphFrame([a, b, c], edges, { view, highlighted: new Set(["a", "b", "gone"]), nodeById: byId, selectedId: "a" }), plan, "the same plan from the nodes by id");
  assert.deepEqual([plan.litEdges.length, plan.edges.length], [1, 2]);
  assert.deepEqual([plan.selected.node.id, plan.selected.radius, plan.selected.alpha], ["a", 9, 1]);
  assert.deepEqual(plan.circles.map((g) => [g.alpha, g.nodes.map((n) => n.id)]), [[1, ["b"]], [DIMMED_ALPHA, ["c"]]]);
  assert.deepEqual(plan.labels.map((l) => [l.text, l.y]), [["a", 119], ["b", 117]], "the dimmed node has no label");
  // Zoomed and panned: a node just off the edge is out, one at the rim is in.
  plan = planGraphFrame([a, b], linksBetween([]), { view: { zoom: 2, panX: -300, panY: 0, width: 800, height: 600 }, showLabels: false });
  assert.deepEqual(plan.circles[0].nodes.map((n) => n.id), ["b"]);
  assert.deepEqual(plan.labels, []);
});

test("formatBytes", () => {
  for (const [bytes, text] of [[0, "0 B"], [undefined, "0 B"], [1023, "1023 B"], [1024, "1.0 KB"], [1572864, "1.5 MB"], [5 * 1024 ** 4, "5.0 TB"], [2 * 1024 ** 5, "2048.0 TB"]])
    assert.equal(formatBytes(bytes), text);
});

test("sparkline: 84 buckets ending today, 400x48 paths, caption", () => {
  const today = new Date(2026, 2, 30, 15, 0); // after the spring daylight-saving change in many zones
  const day = (n) => ymd(new Date(2026, 2, 30 - n));
  const counts = sparklineBuckets(
    [{ created: day(0) }, { created: day(83) }, { created: day(84) }, { created: "no date" }, { created: "" }, { created: day(0) + "T08:00:00" }],
    today,
  );
  assert.equal(counts.length, 84);
  assert.deepEqual([counts[83], counts[0], counts.reduce((a, b) => a + b)], [2, 1, 3]);
  const { line, area } = sparklinePaths(counts);
  assert.ok(line.startsWith("M0.0 24.0 L4.8 46.0"), line.slice(0, 30));
  assert.ok(line.endsWith("L400.0 2.0"));
  assert.ok(area.endsWith("L400 48 L0 48 Z"));
  assert.equal(sparklineCaption(counts), "3 notes created in the last 84 days");
  assert.equal(sparklineCaption([1, 0]), "1 note created in the last 2 days");
  assert.deepEqual(countSorted(["b", "a", "a", "b", "c"]), [["b", 2], ["a", 2], ["c", 1]]);
  assert.deepEqual(lastUpdated([{ updated: "2026-01-02" }, {}, { updated: "2026-03-01" }]).map((n) => n.updated ?? ""), ["2026-03-01", "2026-01-02", ""]);
});

test("search summary and groups in order of the first hit", () => {
  assert.equal(searchSummary(1, "plan"), "1 result for “plan”");
  assert.equal(searchSummary(0, "x"), "0 results for “x”");
  const hits = [{ note: { workspace: "Work" } }, { note: { workspace: "Default" } }, { note: { workspace: "Work" } }];
  assert.deepEqual(groupHits(hits).map((g) => [g.workspace, g.hits.length]), [["Work", 2], ["Default", 1]]);
});

test("settings: font size, saved profile, texts, workspace filter", () => {
  for (const [text, size] of [["", 14], ["0", 14], ["abc", 14], ["16.7", 16], ["18", 18]]) assert.equal(fontSizeOf(text), size);
  const saved = generalProfile(
    { vaultPath: "/old", activeWorkspace: "Old", mcpAllowedWorkspaces: ["New"] },
    { vaultPath: "  /v  ", editorFontSize: "", themeMode: "dark", theme: "fluent-blue", logLevel: "warn" },
    "New",
  );
  assert.deepEqual(saved, { vaultPath: "/v", activeWorkspace: "New", mcpAllowedWorkspaces: ["New"], editorFontSize: 14, themeMode: "dark", theme: "fluent-blue", logLevel: "warn" });
  assert.equal(themeTooltip(true), "Switch to light theme");
  assert.deepEqual([noteCountText(1), noteCountText(0)], ["1 note", "0 notes"]);
  const list = [{ name: "Work" }, { name: "Default" }];
  assert.deepEqual(filterWorkspaces(list, " OR").map((w) => w.name), ["Work"]);
  assert.equal(offersCreate(list, "work"), false);
  assert.equal(offersCreate(list, "  "), false);
  assert.equal(offersCreate(list, "Home"), true);
});
