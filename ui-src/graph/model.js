// The graph's data: physics nodes from a NoteGraph, its links in flat arrays of numbers, the filters, joined nodes, backlinks and the summary.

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

/**
 * A NoteGraph's edges as numbers, before they are matched to nodes: edge k
 * goes from ends[source[k]] to ends[target[k]] and its relation is
 * relations[relation[k]]. Each id and relation is a string once, however
 * many edges name it, and no edge is an object: a graph of millions of
 * edges costs three flat arrays. Filled from the answer's edge objects
 * (addEdgeObjects) or straight from its bytes (graph-answer.js).
 */
export function createEdgeTable(capacity = 1024) {
  const table = {
    count: 0,
    source: new Int32Array(Math.max(1, capacity)),
    target: new Int32Array(Math.max(1, capacity)),
    relation: new Int32Array(Math.max(1, capacity)),
    ends: [],
    relations: [],
  };
  const endNumbers = new Map();
  const relationNumbers = new Map();
  const number = (numbers, names, text) => {
    let n = numbers.get(text);
    if (n === undefined) {
      n = names.length;
      names.push(text);
      numbers.set(text, n);
    }
    return n;
  };
  table.endNumber = (id) => number(endNumbers, table.ends, id);
  table.relationNumber = (name) => number(relationNumbers, table.relations, name);
  return table;
}

// Appends an edge by the numbers of its ends and relation.
export function pushEdge(table, source, target, relation) {
  if (table.count === table.source.length) {
    const grow = (old) => {
      const made = new Int32Array(old.length * 2);
      made.set(old);
      return made;
    };
    table.source = grow(table.source);
    table.target = grow(table.target);
    table.relation = grow(table.relation);
  }
  table.source[table.count] = source;
  table.target[table.count] = target;
  table.relation[table.count] = relation;
  table.count++;
}

// Edge objects as the answer has them: ids and relations are taken as
// strings (a missing relation is ""). The edges of one note follow each
// other, so the last source's number is taken again while it repeats.
export function addEdgeObjects(table, rawEdges, from, to) {
  let lastSource = table.lastSource;
  let lastNumber = table.lastSourceNumber;
  for (let k = from; k < to; k++) {
    const e = rawEdges[k];
    if (e.source !== lastSource || lastNumber === undefined) {
      lastSource = e.source;
      lastNumber = table.endNumber(typeof e.source === "string" ? e.source : String(e.source));
    }
    pushEdge(table, lastNumber, table.endNumber(typeof e.target === "string" ? e.target : String(e.target)), table.relationNumber(String(e.relation ?? "")));
  }
  table.lastSource = lastSource;
  table.lastSourceNumber = lastNumber;
}

const NO_TAGS = Object.freeze([]);
const isText = (value) => typeof value === "string";

// The id the view knows the answer's node n by; a node that is no object
// throws.
export function nodeIdOf(n) {
  if (n === null || typeof n !== "object") throw new TypeError("a graph node is no object");
  return isText(n.id) ? n.id : String(n.id);
}

/**
 * The answer's node object n made into a node of the view, in place: the
 * fields the view shows as texts (tags as a list of texts), and its own
 * fields added: its place and speed (placed by the graph's builder) and
 * the marks of the filtering (keptRound, see filterGraph) and the drawing
 * (litPlan, see createFramePlanner) that last took it in. Only an object
 * parsed a moment ago and held by nothing else is to be made over so
 * (graph-answer.js): a large text's objects are parsed straight into the
 * collector's old generation, and kept as they are they never have to be
 * moved. buildGraph makes its nodes from copies.
 */
export function adoptNode(n) {
  n.id = nodeIdOf(n);
  if (!isText(n.label)) n.label = String(n.label ?? n.id);
  const type = n.nodeType ?? n.node_type ?? "";
  if (!isText(n.nodeType) || type !== n.nodeType) n.nodeType = String(type);
  n.category ??= null;
  if (!Array.isArray(n.tags) || n.tags.length === 0) n.tags = NO_TAGS;
  else if (!n.tags.every(isText)) n.tags = n.tags.map(String);
  n.x = NaN;
  n.y = NaN;
  // The speeds start as fractions hold them (minus zero is no small
  // integer): a speed first kept as an integer would make the first step's
  // fractions change how every node stores it, at 100,000 nodes a task of
  // tens of milliseconds.
  n.vx = -0;
  n.vy = -0;
  n.radius = NODE_RADIUS[n.nodeType] ?? OTHER_RADIUS;
  n.color = NODE_COLORS[n.nodeType] ?? OTHER_COLOR;
  n.keptRound = 0;
  n.litPlan = 0;
  return n;
}

// Nodes keep the place they had in the previous state; new ones are scattered
// around the centre at 80 plus up to a third of the smaller side. Answers
// the nodes by id and in order, each node's number in that order, the
// edges (the first `count` of the arrays source, target and relation:
// node numbers and the number of the relation's name in relations) and
// the edges at each node (edgesAt).
export function buildGraph(raw, previous, width, height, random = Math.random) {
  const builder = createGraphBuilder(raw, { previous, width, height, random });
  for (const stage of builder.stages) {
    stage.begin?.();
    stage.run(0, stage.count());
  }
  return builder.result();
}

/**
 * buildGraph as stages, each a loop over a range of numbers, so a large
 * graph can be built a slice at a time: { count(), size, run(from, to),
 * begin?() } in order, begin (short) before the stage's first range. raw
 * is { nodes, edges }: its nodes the answer's objects (copied) or, with
 * adopted set, nodes made of them by adoptNode (placed and taken as they
 * are); its edges the answer's objects or an edge table. With withEdges
 * false only the nodes are made, their edges made elsewhere
 * (createEdgeBuilder over the same nodes).
 */
export function createGraphBuilder(raw, { previous = null, width, height, random = Math.random, adopted = false, withEdges = true }) {
  const rawNodes = Array.isArray(raw.nodes) ? raw.nodes : [];
  const minSide = Math.min(width, height);
  const nodeById = new Map();
  const indexById = new Map();
  const nodes = [];
  const addNode = (n) => {
    const node = adopted ? n : adoptNode(n === null || typeof n !== "object" ? n : { ...n });
    const old = previous?.get(node.id);
    if (old) {
      node.x = old.x;
      node.y = old.y;
    } else {
      const angle = random() * Math.PI * 2;
      const dist = 80 + random() * (minSide / 3);
      node.x = width / 2 + Math.cos(angle) * dist;
      node.y = height / 2 + Math.sin(angle) * dist;
    }
    const id = node.id;
    // A repeated id takes the first one's place, as in the map.
    const index = indexById.get(id);
    if (index === undefined) {
      indexById.set(id, nodes.length);
      nodes.push(node);
    } else nodes[index] = node;
    nodeById.set(id, node);
    return node;
  };
  const nodeStage = {
    count: () => rawNodes.length,
    size: 2048,
    run(from, to) {
      for (let k = from; k < to; k++) addNode(rawNodes[k]);
    },
  };
  const links = withEdges ? createEdgeBuilder(raw.edges, indexById, () => nodes.length) : null;
  const stages = links ? [nodeStage, ...links.stages] : [nodeStage];
  return { stages, add: addNode, result: () => ({ nodeById, nodes, indexById, ...links?.result() }) };
}

/**
 * The edges between nodes numbered by indexById (a node's id to its
 * number, nodeCount() of them once the stages run), as stages like
 * createGraphBuilder's: rawEdges is the answer's edge objects or an edge
 * table. Answers { edges, edgesAt }: the edges (the first `count` of the
 * arrays source, target and relation: node numbers and the number of the
 * relation's name in relations), those with an end that is no node left
 * out, and the edges at each node.
 */
export function createEdgeBuilder(rawEdges, indexById, nodeCount) {
  const fromObjects = Array.isArray(rawEdges);
  const table = fromObjects || !rawEdges?.ends ? createEdgeTable(fromObjects ? rawEdges.length : 1) : rawEdges;
  const objects = fromObjects ? rawEdges : [];
  const edges = { count: 0, source: null, target: null, relation: null, relations: table.relations };
  // The node number of each end, -1 for an end that is no node.
  let endNode = null;
  // Whether each end's number is its node's (edges by place, no id
  // repeated): the edges are then taken as they are.
  let endsAreNodes = true;
  let edgesAt = null;
  let next = null;
  const stages = [
    { count: () => objects.length, size: 8192, run: (from, to) => addEdgeObjects(table, objects, from, to) },
    {
      count: () => table.ends.length,
      size: 16384,
      begin() {
        endNode = new Int32Array(table.ends.length);
      },
      run(from, to) {
        for (let e = from; e < to; e++) {
          endNode[e] = indexById.get(table.ends[e]) ?? -1;
          if (endNode[e] !== e) endsAreNodes = false;
        }
      },
    },
    {
      count: () => (endsAreNodes ? 0 : table.count),
      size: 65536,
      begin() {
        if (endsAreNodes) {
          const exact = (array) => (array.length === table.count ? array : array.slice(0, table.count));
          edges.source = exact(table.source);
          edges.target = exact(table.target);
          edges.relation = exact(table.relation);
          edges.count = table.count;
          return;
        }
        edges.source = new Int32Array(table.count);
        edges.target = new Int32Array(table.count);
        edges.relation = new Int32Array(table.count);
      },
      run(from, to) {
        const { source, target, relation } = table;
        let m = edges.count;
        for (let k = from; k < to; k++) {
          const s = endNode[source[k]];
          const t = endNode[target[k]];
          if (s < 0 || t < 0) continue;
          edges.source[m] = s;
          edges.target[m] = t;
          edges.relation[m] = relation[k];
          m++;
        }
        edges.count = m;
      },
    },
    // The edges at each node, in edge order, an edge from a node to itself
    // once: node i's edge numbers are list[start[i]] up to list[start[i +
    // 1]]. Counted, then filled.
    {
      count: () => edges.count,
      size: 262144,
      begin() {
        edgesAt = { start: new Int32Array(nodeCount() + 1), list: null };
      },
      run(from, to) {
        const { start } = edgesAt;
        for (let k = from; k < to; k++) {
          start[edges.source[k] + 1]++;
          if (edges.target[k] !== edges.source[k]) start[edges.target[k] + 1]++;
        }
      },
    },
    {
      count: () => edges.count,
      size: 131072,
      begin() {
        const { start } = edgesAt;
        const count = nodeCount();
        for (let i = 0; i < count; i++) start[i + 1] += start[i];
        edgesAt.list = new Int32Array(start[count]);
        next = start.slice(0, count);
      },
      run(from, to) {
        const { list } = edgesAt;
        for (let k = from; k < to; k++) {
          const s = edges.source[k];
          const t = edges.target[k];
          list[next[s]++] = k;
          if (t !== s) list[next[t]++] = k;
        }
      },
    },
  ];
  // The last two stages make only the edges at each node.
  return { stages, edgesAtStages: stages.slice(-2), result: () => ({ edges, edgesAt }) };
}

// The edges at node number index as objects ({ source, target, relation }
// with the nodes and the relation's name): joined nodes and links then cost
// a node's own edges, not all of them.
export function edgesAtNode(graph, index) {
  const out = [];
  if (index === undefined) return out;
  const { source, target, relation, relations } = graph.edges;
  const add = (e) => out.push({ source: graph.nodes[source[e]], target: graph.nodes[target[e]], relation: relations[relation[e]] });
  // Until the edges at each node are there, the same in edge order.
  if (!graph.edgesAt) {
    for (let e = 0; e < graph.edges.count; e++) if (source[e] === index || target[e] === index) add(e);
    return out;
  }
  const { start, list } = graph.edgesAt;
  for (let k = start[index]; k < start[index + 1]; k++) add(list[k]);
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
  filter.addEdges(0, edges.count);
  return filter.result();
}

/**
 * filterGraph as two loops over ranges, the nodes' first, so a large graph
 * can be filtered a slice at a time. nodes are the graph's nodes, which its
 * edges' numbers point into. Answers the kept nodes and the kept edges as a
 * link list ({ count, source, target, nodes }: link k joins
 * nodes[source[k]] and nodes[target[k]]). Kept nodes carry the number of
 * their filtering (`round` of the result): an edge's test is two field
 * reads instead of two set look-ups, and the node list finds the kept nodes
 * the same way. A filtering started later takes that mark over, so an
 * earlier one still under way is to be dropped.
 */
export function createGraphFilter(nodes, edges, filters) {
  const query = String(filters.search ?? "").trim().toLowerCase();
  const round = ++filterRound;
  const kept = [];
  const links = { count: 0, source: new Int32Array(edges.count), target: new Int32Array(edges.count), nodes };
  const allowed = Uint8Array.from(edges.relations ?? [], (name) => (filters.edgeTypes.has(name) ? 1 : 0));
  let everyNodeKept = null;
  const addNodes = (from, to) => {
    for (let k = from; k < to; k++) {
      const n = nodes[k];
      if (!filters.types.has(n.nodeType) || !graphNodeMatchesSearch(n, query)) continue;
      n.keptRound = round;
      kept.push(n);
    }
  };
  const everyRelation = allowed.every((yes) => yes === 1);
  const addEdges = (from, to) => {
    // With every node kept (the usual case) only the relation decides.
    everyNodeKept ??= kept.length === nodes.length;
    const { source, target, relation } = edges;
    let m = links.count;
    if (everyNodeKept && everyRelation) {
      links.source.set(source.subarray(from, to), m);
      links.target.set(target.subarray(from, to), m);
      links.count = m + to - from;
      return;
    }
    for (let k = from; k < to; k++) {
      if (allowed[relation[k]] === 0) continue;
      const s = source[k];
      const t = target[k];
      if (everyNodeKept || (nodes[s].keptRound === round && nodes[t].keptRound === round)) {
        links.source[m] = s;
        links.target[m] = t;
        m++;
      }
    }
    links.count = m;
  };
  return { addNodes, addEdges, result: () => ({ nodes: kept, edges: links, round }) };
}

export const graphSummary = (nodes, edges) => `${nodes} node(s), ${edges} link(s)`;

// The node and every node joined to it by any edge (objects with source
// and target nodes), the filters not applied.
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
