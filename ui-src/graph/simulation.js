// The graph's force simulation: repulsion within 250px, springs of rest length 90, a pull to the centre, damping and a speed cap; a step can run in slices.
import { addToFarField, repelFrom, startFarField } from "./far-field.js";

export const REPULSION_RANGE = 250;
export const REPULSION = 0.15;
export const SPRING_LENGTH = 90;
export const SPRING = 0.02;
export const CENTRE_PULL = 0.001;
export const DAMPING = 0.85;
export const MAX_SPEED = 40;
const RANGE_SQUARED = REPULSION_RANGE * REPULSION_RANGE;

// The push of a on b's side for the pair (a before b in the node list), as the
// change of b's velocity; a's changes by the opposite. Two nodes at the same
// point are pushed apart along x, their distance counting as 1. Pairs 250 or
// more apart are let go before the square root (it is at least 250 exactly
// when its square is at least 250²), and one division serves the rest.
function pairPush(a, b, out) {
  let dx = b.x - a.x;
  const dy = b.y - a.y;
  if (dx === 0 && dy === 0) dx = 1;
  const f = pushScale(dx, dy);
  if (f === 0) return false;
  out.x = dx * f;
  out.y = dy * f;
  return true;
}

// What dx and dy, the offset of a pair not at one point, are multiplied by
// to give the push; 0 from 250 apart on, the only distances it is 0 at.
export function pushScale(dx, dy) {
  const squared = dx * dx + dy * dy;
  if (squared >= RANGE_SQUARED) return 0;
  const d = Math.max(1, Math.sqrt(squared));
  const inverse = 1 / d;
  return (REPULSION_RANGE - d) * inverse * REPULSION * inverse;
}

export function repelPairwise(nodes) {
  const push = { x: 0, y: 0 };
  for (let i = 0; i < nodes.length; i++) {
    for (let j = i + 1; j < nodes.length; j++) {
      if (!pairPush(nodes[i], nodes[j], push)) continue;
      nodes[i].vx -= push.x;
      nodes[i].vy -= push.y;
      nodes[j].vx += push.x;
      nodes[j].vy += push.y;
    }
  }
}

// The same forces over a grid of 250px cells: beyond 250 the push is zero, so
// only the 3x3 neighbouring cells matter. The pairs are taken in the pairwise
// loop's order (i ascending, then its partners j > i ascending), so every
// velocity sums the same terms in the same order: bit for bit the same. The
// partners come from the neighbouring cells' lists, sorted; in a dense
// cluster, from a walk over all later nodes that skips far cells.
// Positions and velocities sit in typed arrays for the inner loop.
export function repelGrid(nodes) {
  const n = nodes.length;
  if (n < 2) return;
  const xs = Float64Array.from(nodes, (node) => node.x);
  const ys = Float64Array.from(nodes, (node) => node.y);
  const vxs = Float64Array.from(nodes, (node) => node.vx);
  const vys = Float64Array.from(nodes, (node) => node.vy);
  const { cellOf, cellXs, cellYs, start, items, around } = gridCells(xs, ys);
  const cellCount = around.length;
  // cursor[c]: the first place in cell c's list holding a node after the
  // current i; it only moves forward as i grows.
  const cursor = start.slice(0, cellCount);
  const heads = new Int32Array(9);
  const partners = new Int32Array(n);
  const ends = new Int32Array(9);
  const push = (j, state) => {
    let dx = xs[j] - state.x;
    const dy = ys[j] - state.y;
    if (dx === 0 && dy === 0) dx = 1;
    const f = pushScale(dx, dy);
    if (f === 0) return;
    const px = dx * f;
    const py = dy * f;
    state.vx -= px;
    state.vy -= py;
    vxs[j] += px;
    vys[j] += py;
  };
  const state = { x: 0, y: 0, vx: 0, vy: 0 };
  for (let i = 0; i < n; i++) {
    const own = cellOf[i];
    cursor[own]++; // i itself is the next one in its own cell
    let runs = 0;
    let candidates = 0;
    for (const c of around[own]) {
      let at = cursor[c];
      const end = start[c + 1];
      while (at < end && items[at] <= i) at++;
      cursor[c] = at;
      if (at < end) {
        heads[runs] = at;
        ends[runs] = end;
        runs++;
        candidates += end - at;
      }
    }
    state.x = xs[i];
    state.y = ys[i];
    state.vx = vxs[i];
    state.vy = vys[i];
    if (candidates * 4 > n - i) {
      // Most later nodes are near (a dense cluster): walking them all in
      // order and skipping those of far cells is cheaper than merging.
      const cx = cellXs[i];
      const cy = cellYs[i];
      for (let j = i + 1; j < n; j++) {
        const ox = cellXs[j] - cx;
        const oy = cellYs[j] - cy;
        if (ox <= 1 && ox >= -1 && oy <= 1 && oy >= -1) push(j, state);
      }
    } else {
      // The near partners from each cell's list, then in index order.
      let count = 0;
      for (let r = 0; r < runs; r++)
        for (let at = heads[r]; at < ends[r]; at++) {
          const j = items[at];
          const dx = xs[j] - state.x;
          const dy = ys[j] - state.y;
          if (dx * dx + dy * dy < RANGE_SQUARED || (dx === 0 && dy === 0)) partners[count++] = j;
        }
      if (runs > 1) sortPrefix(partners, count);
      for (let k = 0; k < count; k++) push(partners[k], state);
    }
    vxs[i] = state.vx;
    vys[i] = state.vy;
  }
  for (let i = 0; i < n; i++) {
    nodes[i].vx = vxs[i];
    nodes[i].vy = vys[i];
  }
}

// The nodes by cell of 250px: each node's cell and its coordinates, every
// cell's nodes in index order in one flat list (cell c holds
// items[start[c]..start[c + 1])), and the neighbouring cells of each cell,
// itself included.
function gridCells(xs, ys) {
  const n = xs.length;
  const cellOf = new Int32Array(n);
  const cellXs = new Int32Array(n);
  const cellYs = new Int32Array(n);
  const cellIds = new Map();
  const cellKeys = [];
  const counts = [];
  for (let i = 0; i < n; i++) {
    const cx = Math.floor(xs[i] / REPULSION_RANGE);
    const cy = Math.floor(ys[i] / REPULSION_RANGE);
    const key = cellKey(cx, cy);
    let c = cellIds.get(key);
    if (c === undefined) {
      c = cellKeys.length;
      cellIds.set(key, c);
      cellKeys.push([cx, cy]);
      counts.push(0);
    }
    cellOf[i] = c;
    cellXs[i] = cx;
    cellYs[i] = cy;
    counts[c]++;
  }
  const cellCount = cellKeys.length;
  const start = new Int32Array(cellCount + 1);
  for (let c = 0; c < cellCount; c++) start[c + 1] = start[c] + counts[c];
  const items = new Int32Array(n);
  const fill = start.slice(0, cellCount);
  for (let i = 0; i < n; i++) items[fill[cellOf[i]]++] = i;
  const around = cellKeys.map(([cx, cy]) => {
    const list = [];
    for (let ox = -1; ox <= 1; ox++)
      for (let oy = -1; oy <= 1; oy++) {
        const c = cellIds.get(cellKey(cx + ox, cy + oy));
        if (c !== undefined) list.push(c);
      }
    return list;
  });
  return { cellOf, cellXs, cellYs, start, items, around };
}

// Sorts list[0..count) ascending: by insertion while short, as the partner
// lists mostly are.
function sortPrefix(list, count) {
  if (count > 48) {
    list.subarray(0, count).sort();
    return;
  }
  for (let k = 1; k < count; k++) {
    const value = list[k];
    let at = k - 1;
    while (at >= 0 && list[at] > value) {
      list[at + 1] = list[at];
      at--;
    }
    list[at + 1] = value;
  }
}

// Cells as one number; the graph stays far inside +-2^20 cells of 250px.
const cellKey = (cx, cy) => cx * 2097152 + cy;

// The springs of links [from, to) of a link list ({ count, source, target,
// nodes }: link k joins nodes[source[k]] and nodes[target[k]]).
export function pullSprings(links, from = 0, to = links.count) {
  const { source, target, nodes } = links;
  for (let k = from; k < to; k++) {
    const a = nodes[source[k]];
    const b = nodes[target[k]];
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const d = Math.max(1, Math.sqrt(dx * dx + dy * dy));
    const f = (d - SPRING_LENGTH) * SPRING;
    const fx = (dx / d) * f;
    const fy = (dy / d) * f;
    a.vx += fx;
    a.vy += fy;
    b.vx -= fx;
    b.vy -= fy;
  }
}

// The pull to the centre, damping and speed cap, then the move: every node
// but the dragged one goes its velocity times motion (1 while the layout is
// free, falling to 0 as it comes to rest). Answers the longest move.
export function moveNodes(nodes, { centreX, centreY, dragged = null, motion = 1 }) {
  let longest = 0;
  for (const node of nodes) {
    if (node === dragged) continue;
    node.vx = (node.vx + (centreX - node.x) * CENTRE_PULL) * DAMPING;
    node.vy = (node.vy + (centreY - node.y) * CENTRE_PULL) * DAMPING;
    let speed = Math.sqrt(node.vx * node.vx + node.vy * node.vy);
    if (speed > MAX_SPEED) {
      node.vx = (node.vx / speed) * MAX_SPEED;
      node.vy = (node.vy / speed) * MAX_SPEED;
      speed = MAX_SPEED;
    }
    node.x += node.vx * motion;
    node.y += node.vy * motion;
    if (speed * motion > longest) longest = speed * motion;
  }
  return longest;
}

// One frame: forces, then every node but the dragged one moves; links is a
// link list (pullSprings).
export function stepSimulation(nodes, links, { centreX, centreY, dragged = null, repel = repelGrid }) {
  repel(nodes);
  pullSprings(links);
  moveNodes(nodes, { centreX, centreY, dragged });
}

// Nodes and edges taken per look at the clock while a step runs in slices.
// In a dense layout a node has thousands of others within reach: a few
// dozen nodes already take a millisecond.
const NODE_SLICE = 32;
const TREE_SLICE = 4096;
const COPY_SLICE = 16384;
const EDGE_SLICE = 16384;

// The parts of a step, in order.
const START = 0;
const COPY = 1;
const TREE = 2;
const REPEL = 3;
const SPRINGS = 4;
const SUMMED = 5;

// The grouped step's arrays, kept from one step to the next: a layout of
// 100,000 nodes would otherwise allocate megabytes a step, and the
// collector would stop the page to account for them. One step runs at a
// time; a step let go is not run again.
const arrays = { n: -1, xs: null, ys: null, vxs: null, vys: null, tree: null };
function arraysFor(n) {
  if (arrays.n !== n) Object.assign(arrays, { n, xs: new Float64Array(n), ys: new Float64Array(n), vxs: new Float64Array(n), vys: new Float64Array(n) });
  return arrays;
}

// One step that can be spread over several frames: run(hasTime) works until
// hasTime() answers false, and answers true once the forces are all summed;
// positions only change in finish(), so every slice sees the same layout.
// With approximate set, far nodes push as groups (the quadtree, itself
// built a slice at a time), which is what keeps a step of tens of thousands
// of nodes short.
export function createStep(nodes, links, { approximate = false } = {}) {
  let phase = START;
  let at = 0;
  let tree = null;
  let vxs = null;
  let vys = null;
  const n = nodes.length;
  const run = (hasTime) => {
    if (phase === START) {
      if (approximate) {
        arraysFor(n);
        ({ vxs, vys } = arrays);
        phase = COPY;
      } else {
        repelGrid(nodes);
        phase = SPRINGS;
      }
      at = 0;
    }
    // Plain loops a slice at a time: at 100,000 nodes the copy alone takes
    // a good part of a frame, the first time far more.
    while (phase === COPY) {
      if (at > 0 && !hasTime()) return false;
      const { xs, ys } = arrays;
      const to = Math.min(n, at + COPY_SLICE);
      for (let i = at; i < to; i++) {
        const node = nodes[i];
        xs[i] = node.x;
        ys[i] = node.y;
        vxs[i] = node.vx;
        vys[i] = node.vy;
      }
      at = to;
      if (at === n) {
        tree = startFarField(xs, ys, n, arrays.tree);
        arrays.tree = tree;
        phase = TREE;
        at = 0;
      }
    }
    while (phase === TREE) {
      if (!hasTime()) return false;
      const to = Math.min(n, at + TREE_SLICE);
      addToFarField(tree, at, to);
      at = to;
      if (at === n) {
        phase = REPEL;
        at = 0;
      }
    }
    while (phase === REPEL) {
      if (!hasTime()) return false;
      const to = Math.min(n, at + NODE_SLICE);
      repelFrom(tree, at, to, vxs, vys, pushScale, REPULSION_RANGE);
      at = to;
      if (at === n) {
        for (let i = 0; i < n; i++) {
          nodes[i].vx = vxs[i];
          nodes[i].vy = vys[i];
        }
        tree = vxs = vys = null;
        phase = SPRINGS;
        at = 0;
      }
    }
    while (phase === SPRINGS) {
      if (at > 0 && !hasTime()) return false;
      const to = Math.min(links.count, at + EDGE_SLICE);
      pullSprings(links, at, to);
      at = to;
      if (at === links.count) phase = SUMMED;
    }
    return true;
  };
  return { run, finish: (options) => moveNodes(nodes, options) };
}
