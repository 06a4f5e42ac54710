// The graph's data: physics nodes from a NoteGraph, the filters, joined nodes, backlinks and the summary.

export const NODE_COLORS = { note: "#3b82f6", tag: "#10b981", category: "#f59e0b" };
export const NODE_RADIUS = { note: 7, tag: 5, category: 9 };
export const OTHER_COLOR = "#9ca3af";
export const OTHER_RADIUS = 6;

export function newFilters() {
  return {
    types: new Set(["note", "tag", "category"]),
    edgeTypes: new Set(["links_to", "tagged_with", "in_category"]),
    showLabels: true,
    search: "",
  };
}

// Nodes keep the place they had in the previous state; new ones are scattered
// around the centre at 80 plus up to a third of the smaller side. Answers
// the nodes by id and in order, each node's number in that order, the
// edges and the edges at each node (edgesAt).
export function buildGraph(raw, previous, width, height, random = Math.random) {
  const builder = createGraphBuilder(raw, { previous, width, height, random });
  builder.addNodes(0, builder.nodeCount);
  builder.addEdges(0, builder.edgeCount);
  builder.countEnds();
  builder.addEnds(0, builder.result().edges.length);
  return builder.result();
}

// buildGraph in loops over ranges, so a large graph can be built a slice at
// a time: every node first, then the edges, then, after countEnds, the
// kept edges' ends. A graph of millions of edges costs a look-up of each
// edge's target and little more: ids resolve to node numbers, the last
// source is taken again while the edges of one note follow each other, and
// the edges at each node are lists of edge numbers in flat arrays.
export function createGraphBuilder(raw, { previous = null, width, height, random = Math.random }) {
  const rawNodes = Array.isArray(raw.nodes) ? raw.nodes : [];
  const rawEdges = Array.isArray(raw.edges) ? raw.edges : [];
  const minSide = Math.min(width, height);
  const nodeById = new Map();
  const indexById = new Map();
  const nodes = [];
  const edges = [];
  const sourceAt = new Int32Array(rawEdges.length);
  const targetAt = new Int32Array(rawEdges.length);
  let ends = null;
  const unseen = {};
  let lastSource = unseen;
  let lastSourceIndex;
  const addNode = (n) => {
    const id = String(n.id);
    const type = String(n.nodeType ?? n.node_type ?? "");
    const old = previous?.get(id);
    let x, y;
    if (old) ({ x, y } = old);
    else {
      const angle = random() * Math.PI * 2;
      const dist = 80 + random() * (minSide / 3);
      x = width / 2 + Math.cos(angle) * dist;
      y = height / 2 + Math.sin(angle) * dist;
    }
    const node = {
      id,
      label: String(n.label ?? id),
      nodeType: type,
      category: n.category ?? null,
      tags: Array.isArray(n.tags) ? n.tags.map(String) : [],
      x,
      y,
      vx: 0,
      vy: 0,
      radius: NODE_RADIUS[type] ?? OTHER_RADIUS,
      color: NODE_COLORS[type] ?? OTHER_COLOR,
      keptRound: 0, // see filterGraph
      litPlan: 0, // see createFramePlanner
    };
    // A repeated id takes the first one's place, as in the map.
    const index = indexById.get(id);
    if (index === undefined) {
      indexById.set(id, nodes.length);
      nodes.push(node);
    } else nodes[index] = node;
    nodeById.set(id, node);
  };
  const indexOf = (id) => indexById.get(typeof id === "string" ? id : String(id));
  return {
    nodeCount: rawNodes.length,
    edgeCount: rawEdges.length,
    addNodes(from, to) {
      for (let k = from; k < to; k++) addNode(rawNodes[k]);
    },
    // Edges with an end that is no node are left out.
    addEdges(from, to) {
      for (let k = from; k < to; k++) {
        const e = rawEdges[k];
        if (e.source !== lastSource) {
          lastSource = e.source;
          lastSourceIndex = indexOf(e.source);
        }
        const source = lastSourceIndex;
        const target = indexOf(e.target);
        if (source === undefined || target === undefined) continue;
        sourceAt[edges.length] = source;
        targetAt[edges.length] = target;
        edges.push({ source: nodes[source], target: nodes[target], relation: String(e.relation ?? "") });
      }
    },
    countEnds() {
      ends = startEdgesAt(nodes.length, sourceAt, targetAt, edges.length);
    },
    addEnds(from, to) {
      addEdgesAt(ends, sourceAt, targetAt, from, to);
    },
    result: () => ({ nodeById, nodes, indexById, edges, edgesAt: ends }),
  };
}

// The edges at each node, in edge order, an edge from a node to itself
// once: node i's edge numbers are list[start[i]] up to list[start[i + 1]].
// Counted at once, filled over ranges of edges (addEdgesAt).
function startEdgesAt(nodeCount, sourceAt, targetAt, edgeCount) {
  const start = new Int32Array(nodeCount + 1);
  for (let k = 0; k < edgeCount; k++) {
    start[sourceAt[k] + 1]++;
    if (targetAt[k] !== sourceAt[k]) start[targetAt[k] + 1]++;
  }
  for (let i = 0; i < nodeCount; i++) start[i + 1] += start[i];
  return { start, list: new Int32Array(start[nodeCount]), next: start.slice(0, nodeCount) };
}

function addEdgesAt(ends, sourceAt, targetAt, from, to) {
  const { list, next } = ends;
  for (let k = from; k < to; k++) {
    list[next[sourceAt[k]]++] = k;
    if (targetAt[k] !== sourceAt[k]) list[next[targetAt[k]]++] = k;
  }
}

// The edges at node number index: joined nodes and links then cost a
// node's own edges, not all of them.
export function edgesAtNode(graph, index) {
  const { start, list } = graph.edgesAt;
  const out = [];
  if (index === undefined) return out;
  for (let k = start[index]; k < start[index + 1]; k++) out.push(graph.edges[list[k]]);
  return out;
}

export function graphNodeMatchesSearch(node, query) {
  if (!query) return true;
  return node.label.toLowerCase().includes(query) || node.id.toLowerCase().includes(query);
}

let filterRound = 0;

export function filterGraph(nodes, edges, filters) {
  const filter = createGraphFilter(nodes, edges, filters);
  filter.addNodes(0, nodes.length);
  filter.addEdges(0, edges.length);
  return filter.result();
}

// filterGraph as two loops over ranges, the nodes' first, so a large graph
// can be filtered a slice at a time. Kept nodes carry the number of their
// filtering (`round` of the result): two field reads an edge instead of two
// set look-ups, and the node list finds the kept nodes the same way. A
// filtering started later takes that mark over, so an earlier one still
// under way is to be dropped.
export function createGraphFilter(nodes, edges, filters) {
  const query = String(filters.search ?? "").trim().toLowerCase();
  const round = ++filterRound;
  const kept = [];
  const keptEdges = [];
  let everyNodeKept = null;
  const addNodes = (from, to) => {
    for (let k = from; k < to; k++) {
      const n = nodes[k];
      if (!filters.types.has(n.nodeType) || !graphNodeMatchesSearch(n, query)) continue;
      n.keptRound = round;
      kept.push(n);
    }
  };
  const addEdges = (from, to) => {
    // With every node kept (the usual case) only the relation decides: it
    // spares two reads an edge on graphs of millions of them.
    everyNodeKept ??= kept.length === nodes.length;
    for (let k = from; k < to; k++) {
      const e = edges[k];
      if (!filters.edgeTypes.has(e.relation)) continue;
      if (everyNodeKept || (e.source.keptRound === round && e.target.keptRound === round)) keptEdges.push(e);
    }
  };
  return { addNodes, addEdges, result: () => ({ nodes: kept, edges: keptEdges, round }) };
}

export const graphSummary = (nodes, edges) => `${nodes} node(s), ${edges} link(s)`;

// The node and every node joined to it by any edge, the filters not applied.
export function connectedIds(edges, id) {
  const ids = new Set([id]);
  for (const e of edges) {
    if (e.source.id === id) ids.add(e.target.id);
    if (e.target.id === id) ids.add(e.source.id);
  }
  return ids;
}

export function linksOf(edges, id) {
  const backlinks = [];
  const outgoing = [];
  for (const e of edges) {
    if (e.relation !== "links_to") continue;
    if (e.target.id === id) backlinks.push(e.source);
    if (e.source.id === id) outgoing.push(e.target);
  }
  return { backlinks, outgoing };
}
