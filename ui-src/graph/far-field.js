// Repulsion for large graphs: a quadtree whose far cells push as one body at their centre of mass, so a step costs about n log n instead of every near pair.

// A cell pushes as one body when its side is below THETA times its distance.
export const THETA = 0.9;
const THETA_SQUARED = THETA * THETA;
// Below this depth cells stop splitting: points closer than the root's side
// over 2^24 share one list, which also ends the splitting for equal points.
const MAX_DEPTH = 24;
const EMPTY = -1;
// Cells of at most twice this side may push as one body across the range's end.
const SMALL_HALF = 12;

// The quadtree over the positions: internal cells by index, each with four
// child slots holding EMPTY, another cell (>= 0) or a list of points
// (-(first point) - 2, then along `next`).
export function buildFarField(xs, ys, n) {
  const tree = startFarField(xs, ys, n);
  addToFarField(tree, 0, n);
  return tree;
}

// buildFarField in parts: the empty tree over the positions' bounds, then
// the points [from, to) put in, in index order, so a tree built a range at a
// time is the same tree.
export function addToFarField(tree, from, to) {
  for (let i = from; i < to; i++) insert(tree, 0, i, 0);
}

// spent: a tree no longer used, whose arrays are taken over when large
// enough, so that a layout's steps do not each allocate megabytes anew.
export function startFarField(xs, ys, n, spent = null) {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (let i = 0; i < n; i++) {
    if (xs[i] < minX) minX = xs[i];
    if (xs[i] > maxX) maxX = xs[i];
    if (ys[i] < minY) minY = ys[i];
    if (ys[i] > maxY) maxY = ys[i];
  }
  const half = Math.max(maxX - minX, maxY - minY, 1) / 2 + 1;
  const tree = spent && spent.next.length >= n ? clearTree(spent) : newTree(Math.max(64, n >> 1));
  tree.next = tree.next?.length >= n ? tree.next.fill(EMPTY, 0, n) : new Int32Array(n).fill(EMPTY);
  tree.xs = xs;
  tree.ys = ys;
  addCell(tree, (minX + maxX) / 2, (minY + maxY) / 2, half);
  return tree;
}

function newTree(capacity) {
  return {
    count: 0,
    capacity,
    child: new Int32Array(capacity * 4).fill(EMPTY),
    cx: new Float64Array(capacity),
    cy: new Float64Array(capacity),
    half: new Float64Array(capacity),
    mass: new Float64Array(capacity),
    sumX: new Float64Array(capacity),
    sumY: new Float64Array(capacity),
  };
}

// The tree's cells emptied for a new tree; its points' lists come anew.
function clearTree(tree) {
  tree.child.fill(EMPTY, 0, tree.count * 4);
  for (const key of ["mass", "sumX", "sumY"]) tree[key].fill(0, 0, tree.count);
  tree.count = 0;
  return tree;
}

function grow(tree) {
  const capacity = tree.capacity * 2;
  const widen = (old, Type, size, fill) => {
    const made = new Type(size);
    if (fill !== undefined) made.fill(fill);
    made.set(old);
    return made;
  };
  tree.child = widen(tree.child, Int32Array, capacity * 4, EMPTY);
  for (const key of ["cx", "cy", "half", "mass", "sumX", "sumY"]) tree[key] = widen(tree[key], Float64Array, capacity);
  tree.capacity = capacity;
}

function addCell(tree, cx, cy, half) {
  if (tree.count === tree.capacity) grow(tree);
  const c = tree.count++;
  tree.cx[c] = cx;
  tree.cy[c] = cy;
  tree.half[c] = half;
  return c;
}

function quadrant(tree, cell, x, y) {
  return (x >= tree.cx[cell] ? 1 : 0) + (y >= tree.cy[cell] ? 2 : 0);
}

function insert(tree, cell, i, depth) {
  const x = tree.xs[i];
  const y = tree.ys[i];
  for (;;) {
    tree.mass[cell] += 1;
    tree.sumX[cell] += x;
    tree.sumY[cell] += y;
    const slot = cell * 4 + quadrant(tree, cell, x, y);
    const held = tree.child[slot];
    if (held === EMPTY) {
      tree.child[slot] = -i - 2;
      return;
    }
    if (held >= 0) {
      cell = held;
      depth++;
      continue;
    }
    if (depth >= MAX_DEPTH) {
      tree.next[i] = -held - 2;
      tree.child[slot] = -i - 2;
      return;
    }
    // Split the list's place into a cell of its own and put its points in.
    const q = slot - cell * 4;
    const h = tree.half[cell] / 2;
    const made = addCell(tree, tree.cx[cell] + (q & 1 ? h : -h), tree.cy[cell] + (q & 2 ? h : -h), h);
    tree.child[slot] = made;
    for (let j = -held - 2; j !== EMPTY; ) {
      const after = tree.next[j];
      tree.next[j] = EMPTY;
      insert(tree, made, j, depth + 1);
      j = after;
    }
    cell = made;
    depth++;
  }
}

// Adds the push on nodes [from, to) to vxs and vys: each node takes the push
// of every near point, and of far cells as one body of their mass. scale(dx,
// dy) is the force law, zero from range on.
export function repelFrom(tree, from, to, vxs, vys, scale, range) {
  const RANGE_SQUARED = range * range;
  const { xs, ys, child, cx, cy, half, mass, sumX, sumY, next } = tree;
  const stack = new Int32Array(MAX_DEPTH * 4 + 8);
  for (let i = from; i < to; i++) {
    const x = xs[i];
    const y = ys[i];
    let vx = 0;
    let vy = 0;
    let top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const cell = stack[--top];
      const h = half[cell];
      const gapX = Math.max(Math.abs(x - cx[cell]) - h, 0);
      const gapY = Math.max(Math.abs(y - cy[cell]) - h, 0);
      if (gapX * gapX + gapY * gapY >= RANGE_SQUARED) continue;
      const m = mass[cell];
      const dx = sumX[cell] / m - x;
      const dy = sumY[cell] / m - y;
      const squared = dx * dx + dy * dy;
      // A cell pushes as one body only when all of it is within range, or
      // it is small: the push ends at the range, and a body at a large
      // cell's centre would carry that end's share too far or not far enough.
      const reachX = Math.abs(x - cx[cell]) + h;
      const reachY = Math.abs(y - cy[cell]) + h;
      const whole = reachX * reachX + reachY * reachY < RANGE_SQUARED;
      const inside = gapX === 0 && gapY === 0;
      if ((whole || h < SMALL_HALF) && !inside && 4 * h * h < THETA_SQUARED * squared) {
        const f = scale(dx, dy);
        vx -= dx * f * m;
        vy -= dy * f * m;
        continue;
      }
      for (let q = 0; q < 4; q++) {
        const held = child[cell * 4 + q];
        if (held >= 0) stack[top++] = held;
        else if (held !== EMPTY)
          for (let j = -held - 2; j !== EMPTY; j = next[j]) {
            if (j === i) continue;
            let px = xs[j] - x;
            const py = ys[j] - y;
            if (px === 0 && py === 0) px = j > i ? 1 : -1;
            const f = scale(px, py);
            vx -= px * f;
            vy -= py * f;
          }
      }
    }
    vxs[i] += vx;
    vys[i] += vy;
  }
}
