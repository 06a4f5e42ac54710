// The graph's nodes as the reader's thread sends them to the page: columns of plain values, which a message carries and the page reads several times faster than as many objects.

// A node as the program sends it: these members alone, of these types.
function isPlainNode(n) {
  if (n === null || typeof n !== "object" || Array.isArray(n)) return false;
  if (typeof n.id !== "string" || typeof n.label !== "string" || typeof n.nodeType !== "string") return false;
  if (!(n.category === null || typeof n.category === "string") || !(n.workspace === undefined || typeof n.workspace === "string")) return false;
  if (!Array.isArray(n.tags) || !n.tags.every((tag) => typeof tag === "string")) return false;
  let members = 0;
  for (const key in n) if (Object.hasOwn(n, key)) members++;
  return members === (n.workspace === undefined ? 5 : 6);
}

/**
 * nodes as columns: the members of each plain node (see isPlainNode) in
 * arrays of their own, their tags one after the other with each node's
 * count; any other node as it is, with its place, in `other`.
 */
export function nodeColumns(nodes) {
  const columns = { count: nodes.length, id: [], label: [], nodeType: [], category: [], workspace: [], tags: [], tagCount: new Int32Array(nodes.length), other: [] };
  for (let k = 0; k < nodes.length; k++) {
    const n = nodes[k];
    if (!isPlainNode(n)) {
      columns.other.push(k, n);
      continue;
    }
    columns.id.push(n.id);
    columns.label.push(n.label);
    columns.nodeType.push(n.nodeType);
    columns.category.push(n.category);
    columns.workspace.push(n.workspace);
    for (const tag of n.tags) columns.tags.push(tag);
    columns.tagCount[k] = n.tags.length;
  }
  return columns;
}

// The nodes nodeColumns was given, each made again: the same members with
// the same values.
export function nodesOfColumns(columns) {
  const nodes = new Array(columns.count);
  const { other } = columns;
  for (let j = 0; j < other.length; j += 2) nodes[other[j]] = other[j + 1];
  let plain = 0;
  let tag = 0;
  for (let k = 0; k < columns.count; k++) {
    if (nodes[k] !== undefined) continue;
    const tagCount = columns.tagCount[k];
    const n = { category: columns.category[plain], id: columns.id[plain], label: columns.label[plain], nodeType: columns.nodeType[plain], tags: columns.tags.slice(tag, tag + tagCount) };
    const workspace = columns.workspace[plain];
    if (workspace !== undefined) n.workspace = workspace;
    nodes[k] = n;
    tag += tagCount;
    plain++;
  }
  return nodes;
}
