// The Graph view: the workspace's link graph on a canvas, laid out by the force simulation, with filters, node list and detail panel.
import { call } from "../call.js";
import { $, el } from "../dom.js";
import { openNote } from "../note/note-view.js";
import { runtime } from "../state.js";
import { toast } from "../toast.js";
import { showView } from "../views.js";
import { EDGE_STYLE, LIT_EDGE_STYLE, planGraphFrame } from "./draw-plan.js";
import { buildGraph, connectedIds, filterGraph, graphSummary, linksOf, newFilters } from "./model.js";
import { stepSimulation } from "./simulation.js";
import { centreOn, hitNode, toWorld, worldCentre, ZOOM_BUTTON, zoomAbout, WHEEL_IN, WHEEL_OUT } from "./view-math.js";

export const graphState = {
  raw: null,
  nodeById: new Map(),
  edges: [],
  filteredNodes: [],
  filteredEdges: [],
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
};

let canvasWired = false;
let resizeObserver = null;

function areaSize() {
  const wrap = $("graph-canvas-wrap");
  const w = wrap.clientWidth;
  const h = wrap.clientHeight;
  return w && h ? { w, h } : { w: 800, h: 600 };
}

export function openGraphPage() {
  showView("graph");
  $("graph-zoom-in").onclick = () => zoomGraph(ZOOM_BUTTON);
  $("graph-zoom-out").onclick = () => zoomGraph(1 / ZOOM_BUTTON);
  $("graph-zoom-reset").onclick = resetGraphView;
  return loadGraphData();
}

export async function loadGraphData() {
  $("graph-summary").textContent = "Loading graph…";
  let raw;
  try {
    raw = await call("get_note_graph");
  } catch (err) {
    console.error("Failed to load note graph:", err);
    toast("Failed to load note graph", true);
    return;
  }
  if (!raw || !Array.isArray(raw.nodes)) {
    $("graph-summary").textContent = "0 nodes";
    return;
  }
  buildGraphState(raw);
  if (!graphState.wired) wireGraphControls();
  startGraphSimulation();
}

export function buildGraphState(raw) {
  const { w, h } = areaSize();
  const built = buildGraph(raw, graphState.nodeById, w, h);
  graphState.raw = raw;
  graphState.nodeById = built.nodeById;
  graphState.edges = built.edges;
  applyGraphFilters();
}

export function applyGraphFilters() {
  const kept = filterGraph([...graphState.nodeById.values()], graphState.edges, graphState.filters);
  graphState.filteredNodes = kept.nodes;
  graphState.filteredEdges = kept.edges;
  renderGraphNodeList();
  $("graph-summary").textContent = graphSummary(kept.nodes.length, kept.edges.length);
}

// The order of localeCompare, set up once rather than per comparison.
const labelOrder = new Intl.Collator();

export function renderGraphNodeList() {
  const sorted = [...graphState.filteredNodes].sort((a, b) => labelOrder.compare(a.label, b.label));
  $("graph-node-list").replaceChildren(
    ...sorted.map((node) =>
      el(
        "li",
        { className: "graph-node-list-item" + (node.id === graphState.selectedId ? " selected" : ""), title: node.id, onclick: () => selectGraphNode(node.id, { pan: true }) },
        el("span", { className: "dot dot-" + node.nodeType }),
        el("span", { className: "graph-node-list-label" }, node.label),
      ),
    ),
  );
}

export function connectedGraphIds(nodeId) {
  return connectedIds(graphState.edges, nodeId);
}

export function selectGraphNode(nodeId, { pan = false } = {}) {
  const node = graphState.nodeById.get(nodeId);
  if (!node) return;
  graphState.selectedId = nodeId;
  graphState.highlighted = connectedGraphIds(nodeId);
  renderGraphNodeList();
  renderGraphDetailPanel(node);
  if (pan) Object.assign(graphState, centreOn(graphState, node, graphState.width, graphState.height));
}

export function clearGraphSelection() {
  graphState.selectedId = null;
  graphState.highlighted = null;
  renderGraphNodeList();
  $("graph-detail-panel").classList.add("hidden");
}

export function renderGraphDetailPanel(node) {
  const panel = $("graph-detail-panel");
  const { backlinks, outgoing } = linksOf(graphState.edges, node.id);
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
    applyGraphFilters();
  });
  for (const type of ["note", "tag", "category"])
    $("graph-filter-" + type).addEventListener("change", (event) => {
      if (event.target.checked) f.types.add(type);
      else f.types.delete(type);
      applyGraphFilters();
    });
  for (const rel of ["links_to", "tagged_with", "in_category"])
    $("graph-filter-" + rel).addEventListener("change", (event) => {
      if (event.target.checked) f.edgeTypes.add(rel);
      else f.edgeTypes.delete(rel);
      applyGraphFilters();
    });
  $("graph-filter-labels").addEventListener("change", (event) => (f.showLabels = event.target.checked));
  $("graph-refresh").addEventListener("click", () => loadGraphData());
}

function sizeCanvas() {
  const { w, h } = areaSize();
  const canvas = $("graph-canvas");
  canvas.width = w;
  canvas.height = h;
  graphState.width = w;
  graphState.height = h;
}

export function startGraphSimulation() {
  if (runtime.graphFrame !== null) cancelAnimationFrame(runtime.graphFrame);
  sizeCanvas();
  if (!resizeObserver && typeof ResizeObserver !== "undefined") {
    resizeObserver = new ResizeObserver(sizeCanvas);
    resizeObserver.observe($("graph-canvas-wrap"));
  }
  if (!canvasWired) wireCanvas();
  const frame = () => {
    graphFrame();
    runtime.graphFrame = requestAnimationFrame(frame);
  };
  runtime.graphFrame = requestAnimationFrame(frame);
}

// One step and one drawing; exposed so a benchmark can time frames.
export function graphFrame() {
  const started = performance.now();
  const centre = worldCentre(graphState, graphState.width, graphState.height);
  stepSimulation(graphState.filteredNodes, graphState.filteredEdges, { centreX: centre.x, centreY: centre.y, dragged: graphState.dragged });
  drawGraph();
  runtime.graphFrameMs = performance.now() - started;
}

// Each style is set once and its shapes go in one path: the cost stays with
// the number of shapes rather than of canvas calls. Labels come after every
// circle, so no circle covers a label.
function drawGraph() {
  const canvas = $("graph-canvas");
  const ctx = canvas.getContext("2d");
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.setTransform(graphState.zoom, 0, 0, graphState.zoom, graphState.panX, graphState.panY);
  const plan = planGraphFrame(graphState.filteredNodes, graphState.filteredEdges, {
    view: graphState,
    highlighted: graphState.highlighted,
    selectedId: graphState.selectedId,
    showLabels: graphState.filters.showLabels,
  });
  strokeEdges(ctx, plan.edges, EDGE_STYLE);
  strokeEdges(ctx, plan.litEdges, LIT_EDGE_STYLE);
  for (const group of plan.circles) {
    ctx.globalAlpha = group.alpha;
    ctx.fillStyle = group.color;
    ctx.beginPath();
    for (const n of group.nodes) {
      ctx.moveTo(n.x + n.radius, n.y);
      ctx.arc(n.x, n.y, n.radius, 0, Math.PI * 2);
    }
    ctx.fill();
  }
  if (plan.selected) {
    const { node, radius, alpha } = plan.selected;
    ctx.globalAlpha = alpha;
    ctx.fillStyle = node.color;
    ctx.beginPath();
    ctx.arc(node.x, node.y, radius, 0, Math.PI * 2);
    ctx.fill();
    ctx.strokeStyle = "#0284c7";
    ctx.lineWidth = 2.5;
    ctx.stroke();
  }
  ctx.globalAlpha = 1;
  ctx.font = "10px sans-serif";
  ctx.textAlign = "center";
  ctx.fillStyle = "#6b7280";
  for (const label of plan.labels) ctx.fillText(label.text, label.x, label.y);
}

function strokeEdges(ctx, edges, style) {
  if (!edges.length) return;
  ctx.strokeStyle = style.color;
  ctx.lineWidth = style.width;
  ctx.beginPath();
  for (const e of edges) {
    ctx.moveTo(e.source.x, e.source.y);
    ctx.lineTo(e.target.x, e.target.y);
  }
  ctx.stroke();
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
}

export function resetGraphView() {
  Object.assign(graphState, { zoom: 1, panX: 0, panY: 0 });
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
    } else if (panning) {
      graphState.panX += event.clientX - panning.x;
      graphState.panY += event.clientY - panning.y;
      panning = { x: event.clientX, y: event.clientY };
      moved = true;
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
