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
// around the centre at 80 plus up to a third of the smaller side.
export function buildGraph(raw, previous, width, height, random = Math.random) {
  const nodeById = new Map();
  const edges = [];
  addGraphNodes(raw.nodes ?? [], 0, (raw.nodes ?? []).length, { nodeById, previous, width, height, random });
  addGraphEdges(raw.edges ?? [], 0, (raw.edges ?? []).length, nodeById, edges);
  return { nodeById, edges };
}

// buildGraph's two loops over a range each, so a large graph can be built a
// slice at a time.
export function addGraphNodes(rawNodes, from, to, { nodeById, previous, width, height, random = Math.random }) {
  const minSide = Math.min(width, height);
  for (let k = from; k < to; k++) {
    const n = rawNodes[k];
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
    nodeById.set(id, {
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
    });
  }
}

export function addGraphEdges(rawEdges, from, to, nodeById, edges) {
  for (let k = from; k < to; k++) {
    const e = rawEdges[k];
    const source = nodeById.get(String(e.source));
    const target = nodeById.get(String(e.target));
    if (source && target) edges.push({ source, target, relation: String(e.relation ?? "") });
  }
}

// The edges at each node id, in edge order, an edge from a node to itself
// once: joined nodes and links then cost a node's own edges, not all of them.
export function addIncidentEdges(edges, from, to, incident) {
  const add = (id, edge) => {
    const list = incident.get(id);
    if (list) list.push(edge);
    else incident.set(id, [edge]);
  };
  for (let k = from; k < to; k++) {
    const edge = edges[k];
    add(edge.source.id, edge);
    if (edge.target !== edge.source) add(edge.target.id, edge);
  }
}

export function graphNodeMatchesSearch(node, query) {
  if (!query) return true;
  return node.label.toLowerCase().includes(query) || node.id.toLowerCase().includes(query);
}

let filterRound = 0;

export function filterGraph(nodes, edges, filters) {
  const query = String(filters.search ?? "").trim().toLowerCase();
  const kept = nodes.filter((n) => filters.types.has(n.nodeType) && graphNodeMatchesSearch(n, query));
  // With every node kept (the usual case) only the relation decides, the
  // edges joining nodes of the list: it spares two look-ups an edge on
  // graphs of millions of them.
  if (kept.length === nodes.length) return { nodes: kept, edges: edges.filter((e) => filters.edgeTypes.has(e.relation)) };
  // Kept nodes carry the number of this filtering: two field reads an edge
  // instead of two set look-ups.
  const round = ++filterRound;
  for (const n of kept) n.keptRound = round;
  const keptEdges = edges.filter((e) => filters.edgeTypes.has(e.relation) && e.source.keptRound === round && e.target.keptRound === round);
  return { nodes: kept, edges: keptEdges };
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
