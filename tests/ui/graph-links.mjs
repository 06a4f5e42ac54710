// Link lists and edge objects for the graph tests: the view keeps links as flat arrays of node numbers, the tests state them as pairs of nodes.

// A link list joining each pair [a, b] of node objects; its nodes are the
// pairs' nodes, each once, in order of first use.
export function linksBetween(pairs) {
  const nodes = [];
  const at = new Map();
  const number = (node) => {
    if (!at.has(node)) {
      at.set(node, nodes.length);
      nodes.push(node);
    }
    return at.get(node);
  };
  const source = new Int32Array(pairs.length);
  const target = new Int32Array(pairs.length);
  pairs.forEach(([a, b], k) => {
    source[k] = number(a);
    target[k] = number(b);
  });
  return { count: pairs.length, source, target, nodes };
}

// The ends of a link list's links (or of the given link numbers) as [a, b].
export function pairsOf(links, numbers = Array.from({ length: links.count }, (_, k) => k)) {
  return Array.from(numbers, (k) => [links.nodes[links.source[k]], links.nodes[links.target[k]]]);
}

// Every edge of a built graph as { source, target, relation }, in order.
export function edgeObjects(graph) {
  const { count, source, target, relation, relations } = graph.edges;
  return Array.from({ length: count }, (_, k) => ({ source: graph.nodes[source[k]], target: graph.nodes[target[k]], relation: relations[relation[k]] }));
}
