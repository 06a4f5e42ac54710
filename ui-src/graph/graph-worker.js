// The graph view's reader, on a thread of its own: the graph answer's bytes in, its nodes out as they are parsed, then its edges matched to them as flat arrays of numbers. The page's own thread then neither holds the answer nor reads it. Two more help: one reads the edges' places meanwhile, the other puts the node list's labels in order as they come.
import { NOT_LAID_OUT, readGraphAnswer, readPlaceArray } from "./graph-answer.js";
import { createEdgeBuilder, nodeIdOf } from "./model.js";
import { localeOrder } from "../text.js";

// Nodes sent to the page in one message: each message is read there in a
// task of its own.
const NODES_PER_MESSAGE = 2048;

const noPause = () => Promise.resolve();

/**
 * Reads one answer, `bytes` a Uint8Array of its JSON text, and sends
 * { kind: "nodes", nodes } (the answer's node objects, in order) as many
 * times as needed and { kind: "nodes-read" } after the last, then
 * { kind: "edges", edges } and { kind: "done", edgesAt } (see
 * createEdgeBuilder): the edges go as soon as they are matched, the edges
 * at each node follow. An answer not
 * laid out as the program sends it goes back whole, to be read as any
 * other, as { kind: "unread", bytes } (its ArrayBuffer, handed over, with
 * offset and length), whatever was sent before; one that cannot be read
 * ends with { kind: "failed", message }. With places, edges given as
 * places are read elsewhere (see readGraphAnswer).
 */
export async function readAnswer(bytes, send, places = null) {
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
    const raw = await readGraphAnswer(bytes, { budgetMs: Infinity, pause: noPause, node, nodesRead, whole: false, places });
    if (raw === NOT_LAID_OUT) {
      send({ kind: "unread", bytes: bytes.buffer, offset: bytes.byteOffset, length: bytes.length }, [bytes.buffer]);
      return;
    }
    const links = createEdgeBuilder(raw.edges, indexById, () => indexById.size);
    for (const stage of links.stages) {
      if (stage === links.edgesAtStages[0]) {
        // A copy, as the edges at each node are made from them here.
        const { edges } = links.result();
        const copy = { ...edges, source: edges.source.slice(0, edges.count), target: edges.target.slice(0, edges.count), relation: edges.relation.slice(0, edges.count) };
        send({ kind: "edges", edges: copy }, [copy.source.buffer, copy.target.buffer, copy.relation.buffer]);
      }
      stage.begin?.();
      stage.run(0, stage.count());
    }
    const { edgesAt } = links.result();
    send({ kind: "done", edgesAt }, [edgesAt.start.buffer, edgesAt.list.buffer]);
  } catch (error) {
    send({ kind: "failed", message: String(error?.message ?? error) });
  }
}

/**
 * The places of `labels` in the node list's order: as the locale's
 * collator compares them, equal ones in their own order (the page's stable
 * sort gives the same).
 */
export function labelOrder(labels, compare = localeOrder().compare) {
  const sorter = createLabelSorter(compare);
  sorter.add(labels);
  return sorter.order();
}

/**
 * labelOrder for labels that come a batch at a time: add(labels) puts each
 * batch in order as it comes, merging runs of like length, so that order()
 * (the places of every label added, an Int32Array) has little left to do.
 */
export function createLabelSorter(compare = localeOrder().compare) {
  const labels = [];
  // Sorted runs of places, each of places after those of the run below.
  const runs = [];
  const merge = (a, b) => {
    const out = new Array(a.length + b.length);
    let i = 0;
    let j = 0;
    let k = 0;
    while (i < a.length && j < b.length) out[k++] = compare(labels[b[j]], labels[a[i]]) < 0 ? b[j++] : a[i++];
    while (i < a.length) out[k++] = a[i++];
    while (j < b.length) out[k++] = b[j++];
    return out;
  };
  const mergeTop = () => {
    const b = runs.pop();
    runs.push(merge(runs.pop(), b));
  };
  return {
    add(more) {
      if (more.length === 0) return;
      const first = labels.length;
      for (const label of more) labels.push(label);
      runs.push(Array.from(more, (_, k) => first + k).sort((a, b) => compare(labels[a], labels[b]) || a - b));
      while (runs.length > 1 && runs.at(-2).length <= runs.at(-1).length) mergeTop();
    },
    order() {
      while (runs.length > 1) mergeTop();
      return Int32Array.from(runs[0] ?? []);
    },
  };
}

// One message of the page's:
// - an answer's bytes to read ({ bytes, offset, length, helped }, see
//   readAnswer). Helped, the reader sends the bytes of the edges' places
//   as { kind: "places", bytes } (an ArrayBuffer, handed over) and waits
//   for them read: { placed }, what readPlaceArray answered, or null to
//   read them itself.
// - the bytes of places to read for another reader ({ places }), answered
//   with { kind: "placed", placed }.
// - labels to put in order, a batch at a time ({ labels, last }), the
//   last answered with { kind: "order", order }, the places of all of
//   them (see labelOrder).
export function answerMessage(data, send) {
  if (Array.isArray(data.labels)) {
    sorter ??= createLabelSorter();
    sorter.add(data.labels);
    if (!data.last) return;
    const order = sorter.order();
    sorter = null;
    send({ kind: "order", order }, [order.buffer]);
  } else if (data.places instanceof ArrayBuffer) {
    const placed = readPlaceArray(new Uint8Array(data.places));
    send({ kind: "placed", placed }, placed ? [placed.source.buffer, placed.target.buffer, placed.relation.buffer] : []);
  } else if ("placed" in data) {
    placesWaited?.(data.placed);
    placesWaited = null;
  } else return readAnswer(new Uint8Array(data.bytes, data.offset, data.length), send, data.helped ? askForPlaces(send) : null);
}

// The read of a helped reader's places, once asked for.
let placesWaited = null;
// The labels sent so far.
let sorter = null;
const askForPlaces = (send) => (bytes) => {
  const copy = bytes.slice();
  send({ kind: "places", bytes: copy.buffer }, [copy.buffer]);
  return new Promise((resolve) => (placesWaited = resolve));
};

// Run as a worker (rather than imported by a test).
const workerScope = globalThis.WorkerGlobalScope;
if (workerScope && globalThis instanceof workerScope) {
  const send = (message, transfer = []) => globalThis.postMessage(message, transfer);
  globalThis.onmessage = ({ data }) => answerMessage(data, send);
  send({ kind: "ready" });
}
