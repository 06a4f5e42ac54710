// The graph answer read on a thread of its own (graph-worker.js), where the page can start one: the page then only makes the nodes it is sent.

const WORKER_URL = "graph-worker.js";
// How often a read that sends nothing for a while looks whether it was
// called off.
const CANCEL_CHECK_MS = 50;

// A started reader that has said it is ready; null where the page cannot
// start one (no workers, a policy or a missing file).
export function startGraphReader(url = WORKER_URL) {
  if (typeof Worker !== "function") return Promise.resolve(null);
  return new Promise((resolve) => {
    let worker;
    try {
      worker = new Worker(url);
    } catch {
      resolve(null);
      return;
    }
    worker.onmessage = ({ data }) => {
      if (data?.kind === "ready") resolve(worker);
    };
    worker.onerror = (event) => {
      event.preventDefault?.();
      worker.terminate();
      resolve(null);
    };
  });
}

/**
 * The graph answer in `bytes` read by a ready reader, which is handed the
 * bytes (the caller's buffer is empty afterwards) and ended once done;
 * with helper, a second ready reader reads the edges' places meanwhile.
 * Answers three promises: nodes, the answer's nodes each passed through
 * node() in order, once the last is in; then linked, the edges matched to
 * them ({ edges }, see createEdgeBuilder), or { bytes } for an answer the
 * reader left to the page, whose nodes are then no answer's; then edgesAt,
 * the edges at each node, or null for an answer left to the page. Each
 * answers null when cancelled() says to stop; an answer the reader could
 * not read rejects them.
 */
export function readOnReader(worker, bytes, { node = (n) => n, cancelled = () => false, helper = null } = {}) {
  const settle = {};
  const nodesRead = new Promise((resolve, reject) => (settle.nodes = { resolve, reject }));
  const linked = new Promise((resolve, reject) => (settle.linked = { resolve, reject }));
  const edgesAt = new Promise((resolve, reject) => (settle.edgesAt = { resolve, reject }));
  // The caller may stop at the first.
  linked.catch(() => {});
  edgesAt.catch(() => {});
  const nodes = [];
  const end = () => {
    clearInterval(watch);
    worker.onmessage = null;
    worker.onerror = null;
    worker.terminate();
  };
  // Whichever promises are still waiting are settled alike.
  const finish = (nodesValue, linkedValue, edgesAtValue = null) => {
    end();
    settle.nodes.resolve(nodesValue);
    settle.linked.resolve(linkedValue);
    settle.edgesAt.resolve(edgesAtValue);
  };
  const fail = (error) => {
    end();
    settle.nodes.reject(error);
    settle.linked.reject(error);
    settle.edgesAt.reject(error);
  };
  const watch = setInterval(() => {
    if (cancelled()) finish(null, null);
  }, CANCEL_CHECK_MS);
  worker.onerror = (event) => {
    event.preventDefault?.();
    fail(new Error(event.message || "the graph could not be read"));
  };
  worker.onmessage = ({ data }) => {
    if (cancelled()) return finish(null, null);
    try {
      if (data.kind === "nodes") {
        for (const n of data.nodes) nodes.push(node(n));
      } else if (data.kind === "nodes-read") {
        settle.nodes.resolve(nodes);
      } else if (data.kind === "edges") {
        settle.linked.resolve({ edges: data.edges });
      } else if (data.kind === "done") {
        finish(nodes, null, data.edgesAt);
      } else if (data.kind === "places") {
        placesOnHelper(helper, data.bytes, (placed, moved) => worker.postMessage({ placed }, moved));
      } else if (data.kind === "unread") {
        finish([], { bytes: new Uint8Array(data.bytes, data.offset, data.length) });
      } else if (data.kind === "failed") {
        fail(new Error(data.message));
      }
    } catch (error) {
      fail(error);
    }
  };
  worker.postMessage({ bytes: bytes.buffer, offset: bytes.byteOffset, length: bytes.length, helped: helper !== null }, [bytes.buffer]);
  return { nodes: nodesRead, linked, edgesAt };
}

// The places' bytes (an ArrayBuffer) read by the helper, their edges
// passed on with answer(placed, buffers to hand over); a helper that fails
// passes on null, for the reader to read them itself.
function placesOnHelper(helper, buffer, answer) {
  const heard = ({ data }) => {
    if (data?.kind !== "placed") return;
    stop();
    const { placed } = data;
    answer(placed, placed ? [placed.source.buffer, placed.target.buffer, placed.relation.buffer] : []);
  };
  const failed = (event) => {
    event.preventDefault?.();
    stop();
    answer(null, []);
  };
  const stop = () => {
    helper.removeEventListener("message", heard);
    helper.removeEventListener("error", failed);
  };
  helper.addEventListener("message", heard);
  helper.addEventListener("error", failed);
  helper.postMessage({ places: buffer }, [buffer]);
}

/**
 * The node list's order made by a ready reader from labels sent as they
 * come: add(labels) sends a batch, end(labels) the last one and answers a
 * promise of the places of all of them in order (labelOrder in
 * graph-worker.js), an Int32Array; null when cancelled() says to stop or
 * the reader fails. The reader is ended once done.
 */
export function sortOnReader(worker, { cancelled = () => false } = {}) {
  let resolve;
  const order = new Promise((settle) => (resolve = settle));
  const end = (value) => {
    clearInterval(watch);
    worker.onmessage = null;
    worker.onerror = null;
    worker.terminate();
    resolve(value);
  };
  const watch = setInterval(() => {
    if (cancelled()) end(null);
  }, CANCEL_CHECK_MS);
  worker.onerror = (event) => {
    event.preventDefault?.();
    end(null);
  };
  worker.onmessage = ({ data }) => {
    if (data?.kind === "order") end(data.order);
  };
  return {
    add: (labels) => worker.postMessage({ labels, last: false }),
    end(labels = []) {
      worker.postMessage({ labels, last: true });
      return order;
    },
  };
}
