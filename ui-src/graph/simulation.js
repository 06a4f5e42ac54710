// The graph's force simulation: repulsion within 250px, springs of rest length 90, a pull to the centre, damping and a speed cap.

export const REPULSION_RANGE = 250;
export const REPULSION = 0.15;
export const SPRING_LENGTH = 90;
export const SPRING = 0.02;
export const CENTRE_PULL = 0.001;
export const DAMPING = 0.85;
export const MAX_SPEED = 40;

// The push of a on b's side for the pair (a before b in the node list), as the
// change of b's velocity; a's changes by the opposite. Two nodes at the same
// point are pushed apart along x, their distance counting as 1.
function pairPush(a, b, out) {
  let dx = b.x - a.x;
  let dy = b.y - a.y;
  if (dx === 0 && dy === 0) dx = 1;
  const d = Math.max(1, Math.sqrt(dx * dx + dy * dy));
  if (d >= REPULSION_RANGE) return false;
  const f = ((REPULSION_RANGE - d) / d) * REPULSION;
  out.x = (dx / d) * f;
  out.y = (dy / d) * f;
  return true;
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
// only the 3x3 neighbouring cells matter. Each node adds its pushes in the
// order of the other node's index, as the pairwise loop does, so the velocities
// come out bit for bit the same.
export function repelGrid(nodes) {
  const cells = new Map();
  const keys = new Array(nodes.length);
  for (let i = 0; i < nodes.length; i++) {
    const cx = Math.floor(nodes[i].x / REPULSION_RANGE);
    const cy = Math.floor(nodes[i].y / REPULSION_RANGE);
    keys[i] = [cx, cy];
    const key = cx + "," + cy;
    let list = cells.get(key);
    if (!list) cells.set(key, (list = []));
    list.push(i);
  }
  const push = { x: 0, y: 0 };
  const changes = new Float64Array(nodes.length * 2);
  for (let k = 0; k < nodes.length; k++) {
    const [cx, cy] = keys[k];
    const near = [];
    for (let ox = -1; ox <= 1; ox++)
      for (let oy = -1; oy <= 1; oy++) {
        const list = cells.get(cx + ox + "," + (cy + oy));
        if (list) for (const m of list) if (m !== k) near.push(m);
      }
    near.sort((a, b) => a - b);
    let vx = nodes[k].vx;
    let vy = nodes[k].vy;
    for (const m of near) {
      const first = m < k ? m : k;
      const second = m < k ? k : m;
      if (!pairPush(nodes[first], nodes[second], push)) continue;
      if (k === first) {
        vx -= push.x;
        vy -= push.y;
      } else {
        vx += push.x;
        vy += push.y;
      }
    }
    changes[2 * k] = vx;
    changes[2 * k + 1] = vy;
  }
  for (let k = 0; k < nodes.length; k++) {
    nodes[k].vx = changes[2 * k];
    nodes[k].vy = changes[2 * k + 1];
  }
}

export function pullSprings(edges) {
  for (const edge of edges) {
    const a = edge.source;
    const b = edge.target;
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

// One frame: forces, then every node but the dragged one moves.
export function stepSimulation(nodes, edges, { centreX, centreY, dragged = null, repel = repelGrid }) {
  repel(nodes);
  pullSprings(edges);
  for (const node of nodes) {
    if (node === dragged) continue;
    node.vx = (node.vx + (centreX - node.x) * CENTRE_PULL) * DAMPING;
    node.vy = (node.vy + (centreY - node.y) * CENTRE_PULL) * DAMPING;
    const speed = Math.sqrt(node.vx * node.vx + node.vy * node.vy);
    if (speed > MAX_SPEED) {
      node.vx = (node.vx / speed) * MAX_SPEED;
      node.vy = (node.vy / speed) * MAX_SPEED;
    }
    node.x += node.vx;
    node.y += node.vy;
  }
}
