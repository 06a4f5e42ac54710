// The Graph view: the workspace's link graph on a canvas, laid out by the force simulation, with filters, node list and detail panel.
import { call } from "../call.js";
import { $, el } from "../dom.js";
import { openNote } from "../note/note-view.js";
import { runtime } from "../state.js";
import { toast } from "../toast.js";
import { showView } from "../views.js";
import { createFramePlanner } from "./draw-plan.js";
import { GRAPH_ARGS, readGraphAnswer, withPlacedEdges } from "./graph-answer.js";
import { readOnReader, sortOnReader, startGraphReader } from "./graph-reader.js";
import { createPainter } from "./graph-paint.js";
import { adoptNode, buildGraph, connectedIds, createGraphBuilder, createGraphFilter, edgesAtNode, filterGraph, graphSummary, linksOf, newFilters } from "./model.js";
import { EDGE_LIMIT, FRAME_BUDGET_MS, isAtRest, RESTING_FRAME_BUDGET_MS, LABEL_LIMIT, LIST_PAGE, motionAt, NUDGE_SETTLE_MS, SETTLE_MS, useApproximateRepulsion } from "./pace.js";
import { createStep } from "./simulation.js";
import { loopInSlices, pauseTask, sortInSlices } from "./slices.js";
import { centreOn, hitNode, toWorld, worldCentre, ZOOM_BUTTON, zoomAbout, WHEEL_IN, WHEEL_OUT } from "./view-math.js";
import { localeOrder } from "../text.js";

// No edge is an object: the graph's edges and the filtered links are flat
// arrays of node numbers (model.js).
const noEdges = { count: 0, source: new Int32Array(0), target: new Int32Array(0), relation: new Int32Array(0), relations: [] };

export const graphState = {
  nodeById: new Map(),
  // the values of nodeById, in the graph's order
  nodes: [],
  edges: noEdges,
  filteredNodes: [],
  filteredEdges: { count: 0, source: noEdges.source, target: noEdges.target, nodes: [] },
  filters: newFilters(),
  selectedId: null,
  highlighted: null,
  panX: 0,
  panY: 0,
  zoom: 1,
  wired: false,
  width: 800,
  height: 600,
  dragged: null,
  // every node sorted by label, made once per graph: the list's order
  byLabel: [],
  // node id to its number in nodes, and the edges at each (edgesAtNode)
  indexById: new Map(),
  edgesAt: null,
};

// The layout's progress: the step under way (it may span frames), when the
// layout was set going and for how long, and whether the canvas needs a new
// drawing. Nothing runs while the layout rests and nothing changes.
const layout = { running: false, step: null, startedAt: 0, length: SETTLE_MS, dirty: false };

let painter = null;
// When the view was last asked to open: the layout is at rest SETTLE_MS
// after it, however long the graph took to come.
let openedAt = 0;
let canvasWired = false;
let resizeObserver = null;

function areaSize() {
  const wrap = $("graph-canvas-wrap");
  const w = wrap.clientWidth;
  const h = wrap.clientHeight;
  return w && h ? { w, h } : { w: 800, h: 600 };
}

export function openGraphPage() {
  openedAt = performance.now();
  showView("graph");
  $("graph-zoom-in").onclick = () => zoomGraph(ZOOM_BUTTON);
  $("graph-zoom-out").onclick = () => zoomGraph(1 / ZOOM_BUTTON);
  $("graph-zoom-reset").onclick = resetGraphView;
  return loadGraphData();
}

// Each load counts: a later load or leaving the view ends an earlier one
// between its slices.
let loadCount = 0;
// While a load is under way the view is not at rest, whatever the graph
// shown before did: came to rest, or was stopped half-way by leaving.
let loading = false;

export async function loadGraphData() {
  const load = ++loadCount;
  loading = true;
  runtime.graphAtRest = false;
  try {
    await loadAndStart(load);
  } finally {
    if (load === loadCount) loading = false;
  }
}

async function loadAndStart(load) {
  $("graph-summary").textContent = "Loading graph…";
  const cancelled = () => load !== loadCount || runtime.view !== "graph";
  let built;
  try {
    built = await readAndBuild(cancelled);
  } catch (err) {
    console.error("Failed to load note graph:", err);
    toast("Failed to load note graph", true);
    return;
  }
  if (cancelled() || built === null) return;
  if (built === NO_GRAPH) {
    $("graph-summary").textContent = "0 nodes";
    return;
  }
  Object.assign(graphState, built.graph);
  // The edges at each node may come after the graph.
  built.edgesAt?.then((edgesAt) => {
    if (edgesAt && graphState.edges === built.graph.edges) graphState.edgesAt = edgesAt;
  });
  // A change of the side controls meanwhile filters this graph itself.
  await applyGraphFiltersInSlices(built.slice);
  if (cancelled()) return;
  if (!graphState.wired) wireGraphControls();
  // The list just made is laid out with the next frame: the canvas's size
  // is read after it, not forced out in the same task.
  await new Promise((resolve) => requestAnimationFrame(() => pauseTask().then(resolve)));
  if (cancelled()) return;
  startGraphSimulation();
}

// Labels sent to be put in order in one message.
const LABELS_PER_MESSAGE = 4096;

// An answer with no array of nodes.
const NO_GRAPH = Symbol("no graph");

// The graph command's answer read and built a slice at a time (see
// buildGraphInSlices); null when cancelled, NO_GRAPH for an answer with no
// nodes.
async function readAndBuild(cancelled) {
  // The readers' threads start while the command runs: one reads the
  // answer, another its edges' places meanwhile, a third puts the node
  // list in order as the nodes come.
  const reader = startGraphReader();
  const helper = startGraphReader();
  const sorter = startGraphReader();
  let raw;
  try {
    raw = await call("get_note_graph", GRAPH_ARGS, { bytes: true });
  } finally {
    if (!(raw instanceof Uint8Array)) for (const started of [reader, helper, sorter]) started.then((worker) => worker?.terminate());
  }
  // A large answer's edges are read from its bytes: parsed as objects,
  // millions of them, they would fill the heap and stop the page for its
  // collection. They are read on the reader's thread where there is one,
  // while the page makes the nodes it has been sent; else here, a slice at
  // a time.
  const worker = raw instanceof Uint8Array ? await reader : null;
  if (worker) {
    const sorting = await sorter;
    // Each node is placed as it arrives, while the reader reads on, and its
    // label goes to be put in order.
    const builder = newGraphBuilder({ nodes: [] }, { adopted: true, withEdges: false });
    const toSort = sorting ? sortOnReader(sorting, { cancelled }) : null;
    let labels = [];
    const arrived = (n) => {
      const node = builder.add(adoptNode(n));
      if (!toSort) return node;
      labels.push(node.label);
      if (labels.length === LABELS_PER_MESSAGE) {
        toSort.add(labels);
        labels = [];
      }
      return node;
    };
    const helping = await helper;
    const read = readOnReader(worker, raw, { cancelled, node: arrived, helper: helping });
    // The places are read once the edges are matched to the nodes.
    const helped = () => helping?.terminate();
    read.linked.then(helped, helped);
    const nodes = await read.nodes;
    if (nodes === null) {
      sorting?.terminate();
      return null;
    }
    const order = toSort ? toSort.end(labels) : null;
    const built = await buildGraphInSlices({ nodes }, cancelled, { builder, linked: read.linked, order });
    if (!built?.unread) return built && { ...built, edgesAt: read.edgesAt };
    raw = built.unread;
  }
  const adopted = raw instanceof Uint8Array;
  if (adopted) raw = await readGraphAnswer(raw, { cancelled, node: adoptNode });
  else raw = withPlacedEdges(raw);
  if (cancelled()) return null;
  if (!raw || !Array.isArray(raw.nodes)) return NO_GRAPH;
  return buildGraphInSlices(raw, cancelled, { adopted });
}

// The node list's order: the labels' as localeCompare has it.
function labelOrder() {
  const order = localeOrder();
  return (a, b) => order.compare(a.label, b.label);
}

export function buildGraphState(raw) {
  const { w, h } = areaSize();
  const { nodeById, nodes, indexById, edges, edgesAt } = buildGraph(raw, graphState.nodeById, w, h);
  const byLabel = nodes.slice().sort(labelOrder());
  Object.assign(graphState, { nodeById, nodes, indexById, edges, edgesAt, byLabel });
  applyGraphFilters();
}

// A graph builder (createGraphBuilder) for the view as it is now: its
// size, and the places of the graph shown.
function newGraphBuilder(raw, options) {
  const { w, h } = areaSize();
  return createGraphBuilder(raw, { previous: graphState.nodeById, width: w, height: h, ...options });
}

// buildGraphState for a graph of any size: the nodes, the edges and the
// list's order are made a slice at a time, so the page answers meanwhile.
// With linked (a promise of the edges made elsewhere, see readOnReader),
// only the nodes are made here, while the edges are; with order (a promise
// of the places of raw's nodes in the list's order, see sortOnReader), so
// is the order; with builder, the nodes were made by it as they came.
// Answers { graph, slice } (the graph's state and the slice under way),
// { unread: bytes } for an answer linked left to the page, or null when
// cancelled.
async function buildGraphInSlices(raw, cancelled, { adopted = false, linked = null, order = null, builder = newGraphBuilder(raw, { adopted, withEdges: !linked }) }) {
  // One slice's budget for every stage, the sort and the filtering.
  const options = { cancelled, slice: { start: performance.now() } };
  for (const stage of builder.stages) {
    stage.begin?.();
    if (!(await loopInSlices(stage.count(), stage.size, stage.run, options))) return null;
  }
  const built = builder.result();
  const byLabel = nodesInOrder(await order, built.nodes, raw.nodes) ?? (await sortInSlices(built.nodes, labelOrder(), options));
  if (!byLabel || cancelled()) return null;
  if (linked) {
    const links = await linked;
    if (!links || cancelled()) return null;
    if (links.bytes) return { unread: links.bytes };
    // The slice goes on: the edges may have been there already, and the
    // filtering that follows runs in the same task. The edges at each node
    // come later (see loadAndStart).
    Object.assign(built, { edgesAt: null }, links);
  }
  return { graph: { ...built, byLabel }, slice: options.slice };
}

// The built nodes in the order of `places`, the places of the nodes
// sent, when they are those very nodes (a repeated id leaves fewer); else
// null.
function nodesInOrder(places, nodes, sent) {
  if (!places || nodes.length !== sent.length || places.length !== nodes.length) return null;
  return Array.from(places, (k) => nodes[k]);
}

export function applyGraphFilters() {
  ++filterCount;
  showFiltered(filterGraph(graphState.nodes, graphState.edges, graphState.filters));
}

// Each filtering counts: a later one ends an earlier one between its slices.
let filterCount = 0;

// applyGraphFilters a slice at a time, so that a large graph costs a
// keystroke in the search box no long task; the view shows the previous
// filtering until this one is done. Answers false when a later one
// overtook it.
async function applyGraphFiltersInSlices(slice = { start: performance.now() }) {
  const count = ++filterCount;
  const options = { cancelled: () => count !== filterCount, slice };
  const { nodes, edges } = graphState;
  const filter = createGraphFilter(nodes, edges, graphState.filters);
  if (!(await loopInSlices(nodes.length, 4096, filter.addNodes, options))) return false;
  if (!(await loopInSlices(edges.count, 65536, filter.addEdges, options))) return false;
  if (options.cancelled()) return false;
  showFiltered(filter.result());
  return true;
}

function showFiltered(kept) {
  graphState.filteredNodes = kept.nodes;
  graphState.filteredEdges = kept.edges;
  renderGraphNodeList(kept.round);
  $("graph-summary").textContent = graphSummary(kept.nodes.length, kept.edges.count);
  // The step under way was summing forces over the old node list.
  layout.step = null;
  // A load starts the layout and its drawing itself once the list is laid
  // out: a drawing asked for now would share that frame.
  if (!loading) requestGraphDraw();
}

// A change of the side controls: the kept nodes find their places again.
async function refilter() {
  if (await applyGraphFiltersInSlices()) nudgeLayout();
}

// The list shows its first entries at once and makes more each time it is
// scrolled near its end: a graph of many thousands of nodes costs a
// screenful of entries, not one element each, and each page looks through
// the nodes in label order only as far as its last entry.
const list = { keep: () => false, looked: 0, items: new Map(), observer: null };

// keptRound: the mark of the filtering that made filteredNodes, when known.
export function renderGraphNodeList(keptRound) {
  if (keptRound === undefined) {
    const kept = new Set(graphState.filteredNodes);
    list.keep = (node) => kept.has(node);
  } else list.keep = (node) => node.keptRound === keptRound;
  list.looked = 0;
  list.items = new Map();
  list.observer?.disconnect();
  $("graph-node-list").replaceChildren();
  makeListPage();
}

function makeListPage() {
  const nodes = graphState.byLabel;
  const items = [];
  while (list.looked < nodes.length && items.length < LIST_PAGE) {
    const node = nodes[list.looked++];
    if (list.keep(node)) items.push(listItem(node));
  }
  $("graph-node-list").append(...items);
  if (list.looked < nodes.length && items.length) watchListEnd(items[items.length - 1]);
}

function listItem(node) {
  const item = el(
    "li",
    { className: "graph-node-list-item" + (node.id === graphState.selectedId ? " selected" : ""), title: node.id, onclick: () => selectGraphNode(node.id, { pan: true }) },
    el("span", { className: "dot dot-" + node.nodeType }),
    el("span", { className: "graph-node-list-label" }, node.label),
  );
  list.items.set(node.id, item);
  return item;
}

function watchListEnd(last) {
  if (typeof IntersectionObserver !== "function") {
    makeListPage();
    return;
  }
  list.observer ??= new IntersectionObserver(
    (seen) => {
      if (!seen.some((sight) => sight.isIntersecting)) return;
      list.observer.disconnect();
      makeListPage();
    },
    { root: $("graph-sidebar"), rootMargin: "0px 0px 600px 0px" },
  );
  list.observer.observe(last);
}

// Selection moves the mark between two entries rather than remaking the list.
function markListSelection(previousId) {
  list.items.get(previousId)?.classList.remove("selected");
  list.items.get(graphState.selectedId)?.classList.add("selected");
}

export function connectedGraphIds(nodeId) {
  return connectedIds(edgesAtNode(graphState, graphState.indexById.get(nodeId)), nodeId);
}

export function selectGraphNode(nodeId, { pan = false } = {}) {
  const node = graphState.nodeById.get(nodeId);
  if (!node) return;
  const previousId = graphState.selectedId;
  graphState.selectedId = nodeId;
  graphState.highlighted = connectedGraphIds(nodeId);
  markListSelection(previousId);
  renderGraphDetailPanel(node);
  if (pan) Object.assign(graphState, centreOn(graphState, node, graphState.width, graphState.height));
  requestGraphDraw();
}

export function clearGraphSelection() {
  const previousId = graphState.selectedId;
  graphState.selectedId = null;
  graphState.highlighted = null;
  markListSelection(previousId);
  $("graph-detail-panel").classList.add("hidden");
  requestGraphDraw();
}

export function renderGraphDetailPanel(node) {
  const panel = $("graph-detail-panel");
  const { backlinks, outgoing } = linksOf(edgesAtNode(graphState, graphState.indexById.get(node.id)), node.id);
  const entry = (other) => el("li", { className: "graph-detail-link", onclick: () => selectGraphNode(other.id, { pan: true }) }, other.label);
  const parts = [
    el(
      "div",
      { className: "graph-detail-header" },
      el("span", { className: "dot dot-" + node.nodeType }),
      el("strong", {}, node.label),
      el("button", { type: "button", className: "btn icon", title: "Close", onclick: clearGraphSelection }, "×"),
    ),
    el("div", { className: "graph-detail-type" }, node.nodeType),
  ];
  if (node.nodeType === "note") parts.push(el("button", { type: "button", className: "btn primary", onclick: () => openNote(node.id).catch(() => {}) }, "Open note"));
  if (node.nodeType === "note" && node.tags.length)
    parts.push(el("div", { className: "graph-detail-section" }, el("h4", {}, "Tags"), node.tags.map((t) => el("span", { className: "tag-chip" }, t))));
  if (backlinks.length) parts.push(el("div", { className: "graph-detail-section" }, el("h4", {}, `Backlinks (${backlinks.length})`), el("ul", {}, backlinks.map(entry))));
  if (outgoing.length) parts.push(el("div", { className: "graph-detail-section" }, el("h4", {}, `Outgoing links (${outgoing.length})`), el("ul", {}, outgoing.map(entry))));
  panel.replaceChildren(...parts);
  panel.classList.remove("hidden");
}

export function wireGraphControls() {
  graphState.wired = true;
  const f = graphState.filters;
  $("graph-search").addEventListener("input", (event) => {
    f.search = event.target.value;
    refilter();
  });
  for (const type of ["note", "tag", "category"])
    $("graph-filter-" + type).addEventListener("change", (event) => {
      if (event.target.checked) f.types.add(type);
      else f.types.delete(type);
      refilter();
    });
  for (const rel of ["links_to", "tagged_with", "in_category"])
    $("graph-filter-" + rel).addEventListener("change", (event) => {
      if (event.target.checked) f.edgeTypes.add(rel);
      else f.edgeTypes.delete(rel);
      refilter();
    });
  $("graph-filter-labels").addEventListener("change", (event) => {
    f.showLabels = event.target.checked;
    requestGraphDraw();
  });
  $("graph-refresh").addEventListener("click", () => loadGraphData());
}

// A new size clears the canvas, and a drawing under way was for the old
// one: it starts again.
function sizeCanvas() {
  const { w, h } = areaSize();
  const canvas = $("graph-canvas");
  if (canvas.width === w && canvas.height === h && graphState.width === w && graphState.height === h) return;
  canvas.width = w;
  canvas.height = h;
  painter?.cancel();
  graphState.width = w;
  graphState.height = h;
  requestGraphDraw();
}

export function startGraphSimulation() {
  if (runtime.graphFrame !== null) cancelAnimationFrame(runtime.graphFrame);
  runtime.graphFrame = null;
  painter?.cancel();
  sizeCanvas();
  if (!resizeObserver && typeof ResizeObserver !== "undefined") {
    resizeObserver = new ResizeObserver(sizeCanvas);
    resizeObserver.observe($("graph-canvas-wrap"));
  }
  if (!canvasWired) wireCanvas();
  setLayoutGoing(Math.max(NUDGE_SETTLE_MS, SETTLE_MS - (performance.now() - openedAt)));
}

function setLayoutGoing(length) {
  layout.running = true;
  layout.startedAt = performance.now();
  layout.length = length;
  runtime.graphAtRest = false;
  scheduleGraphFrame();
}

// A drag or a change of filters: the layout follows for a short while.
function nudgeLayout() {
  setLayoutGoing(NUDGE_SETTLE_MS);
}

function requestGraphDraw() {
  layout.dirty = true;
  scheduleGraphFrame();
}

// Only while the view is shown: leaving it (showView) cancels the frame,
// and nothing here asks for another until the view is opened again.
function scheduleGraphFrame() {
  if (runtime.graphFrame === null && runtime.view === "graph") runtime.graphFrame = requestAnimationFrame(graphFrame);
}

// One frame: as much of the layout's step as fits the budget, then a
// drawing when anything moved or changed; exposed so a benchmark can time
// frames.
export function graphFrame() {
  runtime.graphFrame = null;
  const started = performance.now();
  const budget = layout.running ? FRAME_BUDGET_MS : RESTING_FRAME_BUDGET_MS;
  const hasTime = () => performance.now() - started < budget;
  if (!painter?.busy()) {
    if (layout.running) advanceLayout(hasTime);
    if (layout.dirty) {
      layout.dirty = false;
      startDrawing();
    }
  }
  painter ??= createPainter($("graph-canvas"));
  painter.proceed(hasTime);
  runtime.graphFrameMs = performance.now() - started;
  const busy = layout.running || layout.dirty || painter.busy();
  runtime.graphAtRest = !busy && !loading;
  if (busy) scheduleGraphFrame();
}

function advanceLayout(hasTime) {
  // Once the layout's time is up a step would move nothing: one under way
  // (a step of a large graph spans many frames) is let go, so the layout
  // rests now rather than when that step would have ended.
  if (!graphState.dragged && motionAt(performance.now() - layout.startedAt, layout.length) === 0) {
    layout.step = null;
    layout.running = false;
    return;
  }
  const nodes = graphState.filteredNodes;
  layout.step ??= createStep(nodes, graphState.filteredEdges, { approximate: useApproximateRepulsion(nodes.length) });
  if (!layout.step.run(hasTime)) return;
  const motion = motionAt(performance.now() - layout.startedAt, layout.length);
  const centre = worldCentre(graphState, graphState.width, graphState.height);
  const longest = layout.step.finish({ centreX: centre.x, centreY: centre.y, dragged: graphState.dragged, motion });
  layout.step = null;
  layout.dirty = true;
  if (!graphState.dragged && isAtRest(motion, longest)) layout.running = false;
}

// The drawing follows the layout as it is now; a drawing in parts is
// finished before the layout moves on (see graphFrame).
function startDrawing() {
  const planner = createFramePlanner(graphState.filteredNodes, graphState.filteredEdges, {
    view: { zoom: graphState.zoom, panX: graphState.panX, panY: graphState.panY, width: graphState.width, height: graphState.height },
    highlighted: graphState.highlighted,
    nodeById: graphState.nodeById,
    selectedId: graphState.selectedId,
    showLabels: graphState.filters.showLabels,
    labelLimit: LABEL_LIMIT,
    edgeLimit: EDGE_LIMIT,
  });
  painter ??= createPainter($("graph-canvas"));
  painter.start(planner, { zoom: graphState.zoom, panX: graphState.panX, panY: graphState.panY });
}

export function zoomGraph(factor, clientX, clientY) {
  let mx = graphState.width / 2;
  let my = graphState.height / 2;
  if (clientX !== undefined) {
    const rect = $("graph-canvas").getBoundingClientRect();
    mx = clientX - rect.left;
    my = clientY - rect.top;
  }
  Object.assign(graphState, zoomAbout(graphState, factor, mx, my));
  requestGraphDraw();
}

export function resetGraphView() {
  Object.assign(graphState, { zoom: 1, panX: 0, panY: 0 });
  requestGraphDraw();
}

function wireCanvas() {
  canvasWired = true;
  const canvas = $("graph-canvas");
  const tooltip = $("graph-tooltip");
  let panning = null;
  let moved = false;
  const local = (event) => {
    const rect = canvas.getBoundingClientRect();
    return { sx: event.clientX - rect.left, sy: event.clientY - rect.top };
  };
  const hit = (event) => {
    const { sx, sy } = local(event);
    const w = toWorld(graphState, sx, sy);
    return hitNode(graphState.filteredNodes, w.x, w.y);
  };
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    zoomGraph(event.deltaY < 0 ? WHEEL_IN : WHEEL_OUT, event.clientX, event.clientY);
  }, { passive: false });
  canvas.addEventListener("mousedown", (event) => {
    moved = false;
    const node = hit(event);
    if (node) graphState.dragged = node;
    else panning = { x: event.clientX, y: event.clientY };
  });
  canvas.addEventListener("mousemove", (event) => {
    if (graphState.dragged) {
      const { sx, sy } = local(event);
      const w = toWorld(graphState, sx, sy);
      Object.assign(graphState.dragged, { x: w.x, y: w.y, vx: 0, vy: 0 });
      moved = true;
      nudgeLayout();
      requestGraphDraw();
    } else if (panning) {
      graphState.panX += event.clientX - panning.x;
      graphState.panY += event.clientY - panning.y;
      panning = { x: event.clientX, y: event.clientY };
      moved = true;
      requestGraphDraw();
    }
    const node = hit(event);
    if (node) {
      const { sx, sy } = local(event);
      tooltip.replaceChildren(el("b", {}, node.label), ` (${node.nodeType})`);
      tooltip.style.left = sx + 12 + "px";
      tooltip.style.top = sy + 12 + "px";
      tooltip.classList.remove("hidden");
      canvas.style.cursor = "pointer";
    } else {
      tooltip.classList.add("hidden");
      canvas.style.cursor = panning ? "grabbing" : "grab";
    }
  });
  const end = () => {
    graphState.dragged = null;
    panning = null;
  };
  canvas.addEventListener("mouseup", end);
  canvas.addEventListener("mouseleave", () => {
    end();
    tooltip.classList.add("hidden");
  });
  canvas.addEventListener("click", (event) => {
    if (moved) {
      moved = false;
      return;
    }
    const node = hit(event);
    if (node) selectGraphNode(node.id);
    else clearGraphSelection();
  });
  canvas.addEventListener("dblclick", (event) => {
    const node = hit(event);
    if (node && node.nodeType === "note") openNote(node.id).catch(() => {});
  });
}
