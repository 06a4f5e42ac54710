// What one graph frame draws, grouped so the canvas sets each style once: edges by highlight, circles by colour and opacity, labels; what lies outside the view is left out; and the drawing cut into pieces.

export const EDGE_STYLE = { color: "rgba(156, 163, 175, 0.35)", width: 1 };
export const LIT_EDGE_STYLE = { color: "rgba(2, 132, 199, 0.9)", width: 2 };
export const DIMMED_ALPHA = 0.25;
export const LABEL_GAP = 10;
// Labels are centred under their node and may be wider than the view: a node
// this far (in screen pixels) beside the view still has its label drawn.
const LABEL_REACH = 1000;

// The world rectangle in view, widened by margin screen pixels.
export function visibleWorld({ zoom, panX, panY, width, height }, margin = 0) {
  return {
    left: (-margin - panX) / zoom,
    top: (-margin - panY) / zoom,
    right: (width + margin - panX) / zoom,
    bottom: (height + margin - panY) / zoom,
  };
}

// An edge can cross the view unless both its ends lie beyond the same side.
function edgeMayShow(ax, ay, bx, by, r) {
  return !((ax < r.left && bx < r.left) || (ax > r.right && bx > r.right) || (ay < r.top && by < r.top) || (ay > r.bottom && by > r.bottom));
}

/**
 * { edges, litEdges, links, circles: [{ color, alpha, nodes }], selected, labels }
 * links: a link list ({ count, source, target, nodes }: link k joins
 * nodes[source[k]] and nodes[target[k]]); edges and litEdges: numbers of
 * its links. view: { zoom, panX, panY, width, height }; highlighted: a set
 * of ids or null.
 * Circles keep the order of their first node; labels follow the node list.
 * More than labelLimit labels near the view are all left out: so many would
 * cover each other and take most of a frame to write. Of more than edgeLimit
 * plain links in view an evenly spread share is kept, edgeLimit at most:
 * the canvas takes about a microsecond a line, and past tens of thousands
 * the lines are a grey mass that looks the same with a share of them; the
 * highlighted links are always all drawn.
 */
export function planGraphFrame(nodes, links, options) {
  return createFramePlanner(nodes, links, options).run(() => true);
}

// Links, and nodes, looked at between two looks at the clock: few enough
// for the first plans, made before the engine has compiled the loops.
const EDGE_SLICE = 4096;
const NODE_SLICE = 2048;
let planCount = 0;

// The ends' places, kept from one plan to the next (a plan let go is not
// run again): allocated anew, megabytes a drawing would have the collector
// stop the page to account for them.
const places = { n: -1, xs: null, ys: null, lits: null };
function placesFor(n) {
  if (places.n !== n) Object.assign(places, { n, xs: new Float64Array(n), ys: new Float64Array(n), lits: new Uint8Array(n) });
  return places;
}

// planGraphFrame in slices: run(hasTime) goes on with the ends' places,
// the links and the nodes until hasTime() answers false and answers null,
// or the plan once complete. The layout must stay still until then.
export function createFramePlanner(nodes, links, options) {
  const { view, edgeLimit = Infinity } = options;
  const edgeArea = visibleWorld(view, 4);
  const highlighted = options.highlighted ?? null;
  // The highlighted nodes carry this plan's number: a link's test is then
  // two reads of fields its ends are read for anyway, not two set look-ups.
  // With the nodes by id at hand (nodeById), only the highlighted ones are
  // looked at.
  const lit = ++planCount;
  const byId = options.nodeById ?? null;
  if (highlighted && byId)
    for (const id of highlighted) {
      const n = byId.get(id);
      if (n) n.litPlan = lit;
    }
  else if (highlighted) for (const n of nodes) if (highlighted.has(n.id)) n.litPlan = lit;
  // The plain links in view are thinned as they come: each time twice the
  // limit are kept, every other one goes and from then on only every
  // stride-th is taken, so millions of links never make a list of millions.
  let plain = [];
  let stride = 1;
  let seen = 0;
  let at = 0;
  const litEdges = [];
  const { source, target, nodes: ends } = links;
  // The ends' places and marks in flat arrays, read once: millions of links
  // then read numbers next to each other instead of two objects each.
  let xs = null;
  let ys = null;
  let lits = null;
  let copied = 0;
  let nodePlan = null;
  let planned = 0;
  const run = (hasTime) => {
    if (!xs) ({ xs, ys, lits } = placesFor(ends.length));
    while (copied < ends.length) {
      if (copied > 0 && !hasTime()) return null;
      const to = Math.min(ends.length, copied + NODE_SLICE);
      for (let i = copied; i < to; i++) {
        const n = ends[i];
        xs[i] = n.x;
        ys[i] = n.y;
        lits[i] = highlighted && n.litPlan === lit ? 1 : 0;
      }
      copied = to;
    }
    while (at < links.count) {
      if (at > 0 && !hasTime()) return null;
      const to = Math.min(links.count, at + EDGE_SLICE);
      for (; at < to; at++) {
        const s = source[at];
        const t = target[at];
        if (!edgeMayShow(xs[s], ys[s], xs[t], ys[t], edgeArea)) continue;
        if (lits[s] === 1 && lits[t] === 1) litEdges.push(at);
        else if (seen++ % stride === 0) {
          plain.push(at);
          if (plain.length >= 2 * edgeLimit) {
            plain = plain.filter((_, k) => k % 2 === 0);
            stride *= 2;
          }
        }
      }
    }
    nodePlan ??= createNodePlan(lit, options);
    while (planned < nodes.length) {
      if (planned > 0 && !hasTime()) return null;
      const to = Math.min(nodes.length, planned + NODE_SLICE);
      nodePlan.add(nodes, planned, to);
      planned = to;
    }
    return nodePlan.result(plain, litEdges, links);
  };
  return { run };
}

// The nodes' part of a plan, nodes added a range at a time: their circles
// in groups by colour, the selected node and the labels. lit: the number
// the highlighted nodes carry (createFramePlanner).
function createNodePlan(lit, { view, highlighted = null, selectedId = null, showLabels = true, labelLimit = Infinity, edgeLimit = Infinity }) {
  const area = visibleWorld(view, 4);
  const labelArea = visibleWorld(view, LABEL_REACH);
  // Circle groups in the order of their first node, found by colour among
  // the bright or the dimmed ones.
  const circles = [];
  const bright = new Map();
  const dim = new Map();
  let labels = showLabels ? [] : null;
  let selected = null;
  const add = (nodes, from, to) => {
    for (let k = from; k < to; k++) {
      const n = nodes[k];
      const dimmed = highlighted !== null && n.litPlan !== lit;
      const isSelected = n.id === selectedId;
      const r = isSelected ? n.radius + 2 : n.radius;
      const inView = n.x + r >= area.left && n.x - r <= area.right && n.y + r >= area.top && n.y - r <= area.bottom;
      const alpha = dimmed ? DIMMED_ALPHA : 1;
      if (inView) {
        if (isSelected) selected = { node: n, radius: r, alpha };
        else {
          const byColour = dimmed ? dim : bright;
          let group = byColour.get(n.color);
          if (!group) {
            byColour.set(n.color, (group = { color: n.color, alpha, nodes: [] }));
            circles.push(group);
          }
          group.nodes.push(n);
        }
      }
      if (labels === null || dimmed) continue;
      const baseline = n.y + r + LABEL_GAP;
      const labelShows = n.x >= labelArea.left && n.x <= labelArea.right && baseline + LABEL_GAP >= area.top && baseline - LABEL_GAP * 2 <= area.bottom;
      if (!labelShows) continue;
      // Past the limit none is drawn: no need to gather more.
      if (labels.length === labelLimit) labels = null;
      else labels.push({ text: n.label, x: n.x, y: baseline });
    }
  };
  const result = (plain, litEdges, links) => ({ edges: spreadShare(plain, edgeLimit), litEdges, links, circles, selected, labels: labels ?? [] });
  return { add, result };
}

// Every k-th item, k the smallest step that keeps at most limit of them.
export function spreadShare(items, limit) {
  if (items.length <= limit) return items;
  const stride = Math.ceil(items.length / limit);
  const kept = [];
  for (let k = 0; k < items.length; k += stride) kept.push(items[k]);
  return kept;
}

/**
 * The plan as pieces of at most size shapes each, in drawing order: plain
 * links, highlighted links, circles group by group, the selected node, the
 * labels. kind is "edges" (items: numbers of the plan's links), "circles",
 * "selected" or "labels"; style is the link style or the circle group.
 */
export function paintPieces(plan, size) {
  const pieces = [];
  const cut = (kind, items, style) => {
    for (let k = 0; k < items.length; k += size) pieces.push({ kind, items: items.slice(k, k + size), style });
  };
  cut("edges", plan.edges, EDGE_STYLE);
  cut("edges", plan.litEdges, LIT_EDGE_STYLE);
  for (const group of plan.circles) cut("circles", group.nodes, group);
  if (plan.selected) pieces.push({ kind: "selected", items: [plan.selected], style: null });
  cut("labels", plan.labels, null);
  return pieces;
}

export const shapeCount = (plan) => plan.edges.length + plan.litEdges.length + plan.circles.reduce((sum, group) => sum + group.nodes.length, 0) + plan.labels.length + (plan.selected ? 1 : 0);
