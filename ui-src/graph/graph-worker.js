// The graph view's reader, on a thread of its own: the graph answer's bytes in, its nodes out as they are parsed, then its edges matched to them as flat arrays of numbers. The page's own thread then neither holds the answer nor reads it.
import { readGraphAnswer } from "./graph-answer.js";
import { createEdgeBuilder, nodeIdOf } from "./model.js";

// Nodes sent to the page in one message: each message is read there in a
// task of its own.
const NODES_PER_MESSAGE = 2048;

const noPause = () => Promise.resolve();

// Reads one answer, `bytes` a Uint8Array of its JSON text, and sends
// { kind: "nodes", nodes } (the answer's node objects, in order) as many
// times as needed, then { kind: "done", hasNodes, edges, edgesAt } (see
// createEdgeBuilder; hasNodes false for an answer with no array of nodes),
// or { kind: "failed", message } once the answer cannot be read.
export async function readAnswer(bytes, send) {
  const indexById = new Map();
  let batch = [];
  const flush = () => {
    if (batch.length > 0) send({ kind: "nodes", nodes: batch });
    batch = [];
  };
  const node = (n) => {
    const id = nodeIdOf(n);
    if (!indexById.has(id)) indexById.set(id, indexById.size);
    batch.push(n);
    if (batch.length === NODES_PER_MESSAGE) flush();
    return n;
  };
  try {
    const raw = await readGraphAnswer(bytes, { budgetMs: Infinity, pause: noPause, node });
    flush();
    if (!raw || !Array.isArray(raw.nodes)) {
      send({ kind: "done", hasNodes: false });
      return;
    }
    const links = createEdgeBuilder(raw.edges, indexById, () => indexById.size);
    for (const stage of links.stages) {
      stage.begin?.();
      stage.run(0, stage.count());
    }
    const { edges, edgesAt } = links.result();
    const arrays = [edges.source, edges.target, edges.relation, edgesAt.start, edgesAt.list].map((array) => array.buffer);
    send({ kind: "done", hasNodes: true, edges, edgesAt }, arrays);
  } catch (error) {
    send({ kind: "failed", message: String(error?.message ?? error) });
  }
}

// Run as a worker (rather than imported by a test): the page's messages.
const workerScope = globalThis.WorkerGlobalScope;
if (workerScope && globalThis instanceof workerScope) {
  const send = (message, transfer = []) => globalThis.postMessage(message, transfer);
  globalThis.onmessage = ({ data }) => readAnswer(new Uint8Array(data.bytes, data.offset, data.length), send);
  send({ kind: "ready" });
}
