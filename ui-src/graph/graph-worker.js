// The graph view's reader, on a thread of its own: the graph answer's bytes in, its nodes out as they are parsed, then its edges matched to them as flat arrays of numbers. The page's own thread then neither holds the answer nor reads it.
import { NOT_LAID_OUT, readGraphAnswer } from "./graph-answer.js";
import { createEdgeBuilder, nodeIdOf } from "./model.js";

// Nodes sent to the page in one message: each message is read there in a
// task of its own.
const NODES_PER_MESSAGE = 2048;

const noPause = () => Promise.resolve();

/**
 * Reads one answer, `bytes` a Uint8Array of its JSON text, and sends
 * { kind: "nodes", nodes } (the answer's node objects, in order) as many
 * times as needed and { kind: "nodes-read" } after the last, then
 * { kind: "done", edges, edgesAt } (see createEdgeBuilder). An answer not
 * laid out as the program sends it goes back whole, to be read as any
 * other, as { kind: "unread", bytes } (its ArrayBuffer, handed over, with
 * offset and length), whatever was sent before; one that cannot be read
 * ends with { kind: "failed", message }.
 */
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
  const nodesRead = () => {
    flush();
    send({ kind: "nodes-read" });
  };
  try {
    const raw = await readGraphAnswer(bytes, { budgetMs: Infinity, pause: noPause, node, nodesRead, whole: false });
    if (raw === NOT_LAID_OUT) {
      send({ kind: "unread", bytes: bytes.buffer, offset: bytes.byteOffset, length: bytes.length }, [bytes.buffer]);
      return;
    }
    const links = createEdgeBuilder(raw.edges, indexById, () => indexById.size);
    for (const stage of links.stages) {
      stage.begin?.();
      stage.run(0, stage.count());
    }
    const { edges, edgesAt } = links.result();
    const arrays = [edges.source, edges.target, edges.relation, edgesAt.start, edgesAt.list].map((array) => array.buffer);
    send({ kind: "done", edges, edgesAt }, arrays);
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
