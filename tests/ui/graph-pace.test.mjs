// node:test for the graph view's pacing: the step in slices, the grouped far-field repulsion, the settling rule and the drawing's level of detail and pieces.
import { test } from "node:test";
import { spawnSync } from "node:child_process";
import assert from "node:assert/strict";
import { createStep, repelGrid, repelPairwise, stepSimulation } from "../../ui-src/graph/simulation.js";
import { isAtRest, motionAt, REST_SPEED, SETTLE_MS, useApproximateRepulsion } from "../../ui-src/graph/pace.js";
import { createFramePlanner, paintPieces, planGraphFrame, spreadShare } from "../../ui-src/graph/draw-plan.js";
import { loopInSlices, sortInSlices } from "../../ui-src/graph/slices.js";
import { adoptNode, buildGraph, connectedIds, createEdgeTable, createGraphBuilder, createGraphFilter, edgesAtNode, filterGraph, linksOf, newFilters, pushEdge } from "../../ui-src/graph/model.js";
import { edgeObjects, linksBetween, pairsOf } from "./graph-links.mjs";

function scatter(count, seed, spread) {
  let s = seed;
  const rnd = () => (s = (s * 1103515245 + 12345) % 2147483648) / 2147483648;
  return Array.from({ length: count }, (_, i) => ({ id: String(i), label: "n" + i, x: rnd() * spread, y: rnd() * spread, vx: rnd() - 0.5, vy: 0, radius: 7, color: i % 3 ? "#3b82f6" : "#10b981" }));
}

// A ring of springs through the nodes and a few chords: enough structure
// for the layout to have somewhere to go.
function springPairs(nodes) {
  const pairs = nodes.map((node, i) => [node, nodes[(i + 1) % nodes.length]]);
  for (let i = 0; i < nodes.length; i += 7) pairs.push([nodes[i], nodes[(i * 31) % nodes.length]]);
  return pairs;
}
const springsOf = (nodes) => linksBetween(springPairs(nodes));

const copy = (nodes) => {
  const made = nodes.map((n) => ({ ...n }));
  return { nodes: made, edges: springsOf(made) };
};

test("a step in slices ends where the whole step ends, exact or grouped, and keeps positions until it is finished", () => {
  const centre = { centreX: 400, centreY: 300 };
  for (const [count, approximate] of [[300, false], [2500, true], [20000, true]]) {
    const base = scatter(count, 7, 900);
    const whole = copy(base);
    const sliced = copy(base);
    const wholeStep = createStep(whole.nodes, whole.edges, { approximate });
    assert.equal(wholeStep.run(() => true), true);
    wholeStep.finish(centre);
    const slicedStep = createStep(sliced.nodes, sliced.edges, { approximate });
    let calls = 0;
    // One slice a call: the clock says "no more time" after each look.
    while (!slicedStep.run(((allowed) => () => allowed-- > 0)(1))) {
      calls++;
      assert.ok(calls < 1000, "the step makes progress");
      assert.deepEqual([sliced.nodes[0].x, sliced.nodes[0].y], [base[0].x, base[0].y], "no move before the step is finished");
    }
    slicedStep.finish(centre);
    assert.ok(!approximate || calls > 1, "the grouped step spans several slices");
    assert.deepEqual(sliced.nodes, whole.nodes, `${count} nodes`);
  }
  // The exact step in one piece is the plain step.
  const base = scatter(200, 3, 600);
  const plain = copy(base);
  const stepped = copy(base);
  stepSimulation(plain.nodes, plain.edges, centre);
  const step = createStep(stepped.nodes, stepped.edges);
  step.run(() => true);
  step.finish(centre);
  assert.deepEqual(stepped.nodes, plain.nodes);
});

test("grouped repulsion stays close to the pairwise one, and pushes coincident nodes apart", () => {
  for (const [count, spread] of [[3000, 1500], [3000, 400]]) {
    const exact = scatter(count, 11, spread).map((n) => ({ ...n, vx: 0 }));
    const grouped = exact.map((n) => ({ ...n }));
    repelPairwise(exact);
    const step = createStep(grouped, linksBetween([]), { approximate: true });
    step.run(() => true);
    let error = 0;
    let size = 0;
    for (let i = 0; i < count; i++) {
      error += Math.hypot(grouped[i].vx - exact[i].vx, grouped[i].vy - exact[i].vy);
      size += Math.hypot(exact[i].vx, exact[i].vy);
    }
    assert.ok(error / size < 0.05, `${count} nodes over ${spread}px: error ${(error / size).toFixed(4)} of the force`);
  }
  const pair = [{ x: 5, y: 5, vx: 0, vy: 0 }, { x: 5, y: 5, vx: 0, vy: 0 }];
  const step = createStep(pair, linksBetween([]), { approximate: true });
  step.run(() => true);
  assert.ok(pair[0].vx < 0 && pair[1].vx > 0);
  assert.equal(useApproximateRepulsion(500), false);
  assert.equal(useApproximateRepulsion(50000), true);
});

test("the layout's motion eases to nothing, and a layout stepped by it comes to rest in time", () => {
  for (const [elapsed, motion] of [[0, 1], [0.4 * SETTLE_MS, 1], [0.7 * SETTLE_MS, 0.25], [SETTLE_MS, 0], [2 * SETTLE_MS, 0]])
    assert.ok(Math.abs(motionAt(elapsed, SETTLE_MS) - motion) < 1e-12, `${elapsed} ms`);
  for (let t = 0; t < SETTLE_MS; t += 50) assert.ok(motionAt(t + 50, SETTLE_MS) <= motionAt(t, SETTLE_MS));
  for (const [motion, longest, rests] of [[0, 30, true], [0.5, REST_SPEED / 2, true], [0.5, 3, false], [1, REST_SPEED, false]])
    assert.equal(isAtRest(motion, longest), rests, `${motion} ${longest}`);
  // At 60 frames a second, one step a frame, on a graph that never stops
  // jittering by itself (the springs outpull the repulsion).
  const { nodes, edges } = copy(scatter(400, 5, 300));
  let t = 0;
  let rested = false;
  const positions = () => nodes.map((n) => [n.x, n.y]);
  while (!rested) {
    const step = createStep(nodes, edges);
    step.run(() => true);
    const motion = motionAt(t, SETTLE_MS);
    rested = isAtRest(motion, step.finish({ centreX: 150, centreY: 150, motion }));
    t += 1000 / 60;
  }
  assert.ok(t <= SETTLE_MS + 20, `at rest after ${t} ms`);
  const still = positions();
  assert.ok(still.every(([x, y]) => Number.isFinite(x) && Number.isFinite(y)));
});

test("level of detail: an even share of many links, every highlighted one, no labels past the limit", () => {
  const items = Array.from({ length: 1000 }, (_, i) => i);
  for (const [count, limit, kept] of [[1000, 2000, 1000], [1000, 1000, 1000], [1000, 300, 250], [1000, 1, 1]])
    assert.equal(spreadShare(items.slice(0, count), limit).length, kept, `${count} over ${limit}`);
  assert.deepEqual(spreadShare(items.slice(0, 10), 4), [0, 3, 6, 9]);
  const nodes = scatter(60, 9, 500);
  const edges = linksBetween([...nodes.slice(1).map((n) => [nodes[0], n]), ...nodes.slice(2).map((n) => [nodes[1], n])]);
  const view = { zoom: 1, panX: 0, panY: 0, width: 800, height: 600 };
  const highlighted = new Set(["0", ...nodes.slice(1).map((n) => n.id)]);
  const plan = planGraphFrame(nodes, edges, { view, highlighted: new Set(["1", ...nodes.slice(2).map((n) => n.id)]), edgeLimit: 10, labelLimit: 100 });
  assert.equal(plan.litEdges.length, 58, "every link of the selection");
  assert.ok(plan.edges.length <= 10 && plan.edges.length > 5);
  assert.equal(plan.labels.length, 59, "the dimmed node has none");
  assert.deepEqual(planGraphFrame(nodes, edges, { view, highlighted, labelLimit: 58 }).labels, []);
  // Thousands of links in view: an evenly spaced share, at most the limit.
  const many = linksBetween(Array.from({ length: 5000 }, (_, k) => [nodes[k % 60], nodes[(k * 7) % 60]]));
  for (const limit of [100, 333, 4999]) {
    const kept = planGraphFrame(nodes, many, { view, edgeLimit: limit }).edges;
    assert.ok(kept.length <= limit && kept.length > limit / 4, `${kept.length} of ${limit}`);
    const step = kept[1] - kept[0];
    assert.ok(kept.every((at, k) => at === kept[0] + k * step), `evenly spaced under ${limit}`);
  }
});

test("a plan made in slices is the plan made at once", () => {
  for (const count of [300, 20000]) {
    const nodes = scatter(count, 8, 900);
    const edges = linksBetween(Array.from({ length: 40000 }, (_, k) => [nodes[k % count], nodes[(k * 13) % count]]));
    const options = { view: { zoom: 1.5, panX: -100, panY: 0, width: 800, height: 600 }, highlighted: new Set(["1", "2", "3"]), selectedId: "1", edgeLimit: 3000, labelLimit: 200 };
    const planner = createFramePlanner(nodes, edges, options);
    let plan = null;
    let slices = 0;
    while (!(plan = planner.run(((allowed) => () => allowed-- > 0)(1)))) slices++;
    assert.ok(slices > (count > 300 ? 4 : 0), `${slices} slices for ${count} nodes`);
    assert.deepEqual(plan, planGraphFrame(nodes, edges, options));
  }
});

test("a drawing in pieces keeps the drawing order and every shape", () => {
  const nodes = scatter(25, 4, 500);
  const edges = springsOf(nodes);
  const view = { zoom: 1, panX: 0, panY: 0, width: 800, height: 600 };
  const plan = planGraphFrame(nodes, edges, { view, highlighted: new Set(["0", "1"]), selectedId: "0" });
  const whole = paintPieces(plan, Infinity);
  const pieces = paintPieces(plan, 4);
  const kinds = (list) => list.map((p) => p.kind).filter((k, i, all) => k !== all[i - 1]);
  assert.deepEqual(kinds(whole), ["edges", "circles", "selected", "labels"]);
  assert.deepEqual(kinds(pieces), kinds(whole));
  assert.ok(pieces.every((p) => p.items.length <= 4));
  assert.deepEqual(pieces.flatMap((p) => p.items), whole.flatMap((p) => p.items));
  assert.deepEqual(whole.flatMap((p) => p.items).slice(0, plan.edges.length + plan.litEdges.length), [...plan.edges, ...plan.litEdges]);
});

test("work in slices: a stable sort and ranged loops that pause on the clock and stop when cancelled", async () => {
  // A clock that moves 1 ms at every look: a slice of 8 ms is 8 looks.
  const clock = () => {
    let t = 0;
    return () => t++;
  };
  let pauses = 0;
  const pause = async () => pauses++;
  const labels = Array.from({ length: 3000 }, (_, i) => ({ label: "n" + ((i * 7919) % 500), order: i }));
  const byLabel = (a, b) => a.label.localeCompare(b.label);
  const sorted = await sortInSlices(labels, byLabel, { now: clock(), pause });
  assert.deepEqual(sorted, labels.slice().sort(byLabel), "the same order as the built-in stable sort");
  assert.ok(pauses > 1, "it paused between slices");
  assert.equal(labels[0].order, 0, "the input is left as it was");
  for (const count of [0, 1, 2, 5]) assert.deepEqual(await sortInSlices(Array.from({ length: count }, (_, i) => count - i), (a, b) => a - b), Array.from({ length: count }, (_, i) => i + 1));
  let stop = false;
  assert.equal(await sortInSlices(labels, byLabel, { now: clock(), pause: async () => (stop = true), cancelled: () => stop }), null);

  const seen = [];
  assert.equal(await loopInSlices(10, 3, (from, to) => seen.push([from, to]), { now: clock(), pause }), true);
  assert.deepEqual(seen, [[0, 3], [3, 6], [6, 9], [9, 10]]);
  const partial = [];
  let calls = 0;
  const done = await loopInSlices(1000, 10, (from) => partial.push(from), { now: clock(), budgetMs: 2, pause: async () => calls++, cancelled: () => calls > 2 });
  assert.equal(done, false);
  assert.ok(partial.length < 100, "it stopped when cancelled");
  // Loops one after the other in a shared slice: the second goes on with
  // the time the first has used, alone it starts afresh.
  for (const [shared, expected] of [
    [true, 1],
    [false, 0],
  ]) {
    const now = clock();
    let paused = 0;
    const slice = { start: now() };
    for (let k = 0; k < 2; k++) await loopInSlices(3, 1, () => {}, { now, budgetMs: 5, pause: async () => paused++, ...(shared ? { slice } : {}) });
    assert.equal(paused, expected, shared ? "shared" : "alone");
  }
});

test("the page's own pause comes, in order, and keeps no process alive once over", () => {
  const slices = new URL("../../ui-src/graph/slices.js", import.meta.url).href;
  const script = `import { pauseTask } from ${JSON.stringify(slices)};
    const order = [];
    await pauseTask();
    await Promise.all([1, 2, 3].map((n) => pauseTask().then(() => order.push(n))));
    await pauseTask();
    console.log(order.join());`;
  const run = spawnSync(process.execPath, ["--input-type=module", "-e", script], { encoding: "utf8", timeout: 20000 });
  assert.equal(run.signal, null, "the process ended by itself");
  assert.equal(run.status, 0, run.stderr);
  assert.equal(run.stdout.trim(), "1,2,3");
});

test("a graph built in ranges is the graph built at once, from edge objects or an edge table; a node's own edges give its joined nodes and links, a loop counted once", () => {
  const points = scatter(40, 2, 100);
  const raw = {
    nodes: points.map((n) => ({ id: n.id, label: n.label, nodeType: "note" })).concat({ id: "7", label: "again", nodeType: "tag" }),
    edges: springPairs(points)
      .map(([a, b]) => ({ source: a.id, target: b.id, relation: "links_to" }))
      .concat({ source: "3", target: "3", relation: "links_to" }, { source: "5", target: "3", relation: "tagged_with" }, { source: "5", target: "gone", relation: "links_to" }, { source: 12, target: "13" }),
  };
  const fixed = () => 0.5;
  const whole = buildGraph(raw, null, 800, 600, fixed);
  // The same edges as a table, its ends and relations numbered in another order.
  const table = createEdgeTable(2);
  for (const e of raw.edges.slice().reverse()) table.endNumber(String(e.target));
  for (const e of raw.edges) pushEdge(table, table.endNumber(String(e.source)), table.endNumber(String(e.target)), table.relationNumber(String(e.relation ?? "")));
  const made = raw.nodes.map((n) => adoptNode({ ...n }));
  for (const [nodes, edges, size] of [
    [raw.nodes, raw.edges, 1],
    [raw.nodes, raw.edges, 5],
    [raw.nodes, table, 3],
    [made, table, 1000],
  ]) {
    const builder = createGraphBuilder({ nodes, edges }, { width: 800, height: 600, random: fixed, adopted: nodes === made });
    for (const stage of builder.stages) {
      stage.begin?.();
      for (let from = 0; from < stage.count(); from += size) stage.run(from, Math.min(stage.count(), from + size));
    }
    const sliced = builder.result();
    assert.deepEqual([sliced.nodes, sliced.indexById, sliced.edgesAt], [whole.nodes, whole.indexById, whole.edgesAt], `in ranges of ${size}`);
    assert.deepEqual(edgeObjects(sliced), edgeObjects(whole), `in ranges of ${size}`);
    if (nodes === made) assert.ok(sliced.nodes.every((n) => made.includes(n)), "adopted nodes are taken as they are");
  }
  const { nodeById, nodes } = whole;
  const edges = edgeObjects(whole);
  assert.deepEqual(nodes, [...nodeById.values()], "the nodes in the map's order");
  assert.equal(nodeById.get("7").label, "again", "a repeated id takes the first one's place");
  assert.equal(whole.edges.count, raw.edges.length - 1, "the edge to no node is left out");
  assert.deepEqual(edges.at(-1), { source: nodeById.get("12"), target: nodeById.get("13"), relation: "" }, "ids taken as text, a missing relation as empty");
  for (const node of nodes) {
    const own = edgesAtNode(whole, whole.indexById.get(node.id));
    assert.deepEqual(own, edges.filter((e) => e.source === node || e.target === node), "in edge order");
    assert.deepEqual(edgesAtNode({ ...whole, edgesAt: null }, whole.indexById.get(node.id)), own, "the same before the edges at each node are made");
    assert.deepEqual(connectedIds(own, node.id), connectedIds(edges, node.id), node.id);
    assert.deepEqual(linksOf(own, node.id), linksOf(edges, node.id), node.id);
  }
  assert.deepEqual(edgesAtNode(whole, undefined), []);
  assert.equal(edgesAtNode(whole, whole.indexById.get("3")).filter((e) => e.source === e.target).length, 1);
});

// A graph of notes in categories with tags and links, some names sharing
// the searched texts: every rule of the filters has something to decide.
function noteGraph(count) {
  const nodes = [];
  const edges = [];
  for (let c = 0; c < 4; c++) nodes.push({ id: "cat:Area " + c, label: "Area " + c, nodeType: "category" });
  for (let t = 0; t < 5; t++) nodes.push({ id: "#t" + t, label: "t" + t, nodeType: "tag" });
  for (let i = 0; i < count; i++) {
    const id = `Area ${i % 4}/Note ${i}.md`;
    nodes.push({ id, label: i % 6 ? "Note " + i : "Project T" + i, nodeType: "note", tags: ["t" + (i % 5)] });
    edges.push({ source: id, target: "cat:Area " + (i % 4), relation: "in_category" }, { source: id, target: "#t" + (i % 5), relation: "tagged_with" });
    const j = (i * 7 + 3) % count;
    edges.push({ source: id, target: `Area ${j % 4}/Note ${j}.md`, relation: "links_to" });
  }
  return buildGraph({ nodes, edges }, null, 800, 600);
}

test("a filtering in ranges of any size keeps what the whole filtering keeps, in the same order", () => {
  const small = noteGraph(12);
  const large = noteGraph(400);
  const cases = [
    // [graph, search, hidden node types, hidden link types]
    [small, "", [], []],
    [small, "  NOTE 1 ", [], []],
    [small, "cat:", [], []],
    [small, "", ["tag"], []],
    [small, "t", ["category"], ["links_to"]],
    [small, "nothing like it", [], []],
    [large, "", [], ["tagged_with", "in_category"]],
    [large, "project", [], []],
    [large, "area 2", ["note"], []],
    [large, "#t3", [], []],
  ];
  for (const [graph, search, hiddenTypes, hiddenLinks] of cases) {
    const { nodes, edges } = graph;
    const filters = newFilters();
    filters.search = search;
    for (const type of hiddenTypes) filters.types.delete(type);
    for (const rel of hiddenLinks) filters.edgeTypes.delete(rel);
    // The rules themselves, plainly.
    const query = search.trim().toLowerCase();
    const keptNodes = nodes.filter((n) => filters.types.has(n.nodeType) && (!query || n.label.toLowerCase().includes(query) || n.id.toLowerCase().includes(query)));
    const kept = new Set(keptNodes);
    const keptEdges = edgeObjects(graph)
      .filter((e) => filters.edgeTypes.has(e.relation) && kept.has(e.source) && kept.has(e.target))
      .map((e) => [e.source, e.target]);
    const whole = filterGraph(nodes, edges, filters);
    assert.deepEqual([whole.nodes, pairsOf(whole.edges)], [keptNodes, keptEdges], `search ${JSON.stringify(search)}`);
    for (const size of [1, 7, 1000]) {
      const filter = createGraphFilter(nodes, edges, filters);
      for (let from = 0; from < nodes.length; from += size) filter.addNodes(from, Math.min(nodes.length, from + size));
      for (let from = 0; from < edges.count; from += size) filter.addEdges(from, Math.min(edges.count, from + size));
      const sliced = filter.result();
      assert.deepEqual([sliced.nodes, pairsOf(sliced.edges)], [keptNodes, keptEdges], `search ${JSON.stringify(search)} in ranges of ${size}`);
      assert.deepEqual(nodes.filter((n) => n.keptRound === sliced.round), keptNodes, "the kept nodes carry the filtering's mark");
    }
  }
});
