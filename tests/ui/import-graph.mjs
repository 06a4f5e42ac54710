// The import graph of ui-src/ as esbuild resolves it, and the cycles in it: modules import downwards only.
import { build } from "esbuild";
import { join } from "node:path";

// Module (path relative to the root) to the modules it imports, read from
// the bundle's metafile so that every import esbuild follows counts.
export async function importGraph(root, entry = join("ui-src", "main.js")) {
  const { metafile } = await build({
    absWorkingDir: root,
    entryPoints: [entry],
    bundle: true,
    format: "esm",
    write: false,
    metafile: true,
    logLevel: "silent",
  });
  const graph = new Map();
  for (const [path, input] of Object.entries(metafile.inputs)) {
    graph.set(path, input.imports.filter((i) => !i.external).map((i) => i.path));
  }
  return graph;
}

// Each cycle once, as the list of modules along it (the first repeated at
// the end), found by a depth-first walk over the modules in sorted order.
export function findCycles(graph) {
  const cycles = [];
  const done = new Set();
  const onPath = [];
  const visit = (node) => {
    const at = onPath.indexOf(node);
    if (at >= 0) {
      cycles.push([...onPath.slice(at), node]);
      return;
    }
    if (done.has(node)) return;
    onPath.push(node);
    for (const next of graph.get(node) ?? []) visit(next);
    onPath.pop();
    done.add(node);
  };
  for (const node of [...graph.keys()].sort()) visit(node);
  return cycles;
}
