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
 * bytes (the caller's buffer is empty afterwards) and ended once done:
 * { nodes, linked }, nodes the answer's nodes each passed through node()
 * in order (undefined for an answer with no array of nodes) and linked
 * the edges matched to them ({ edges, edgesAt }, see createEdgeBuilder).
 * Answers null when cancelled() says to stop; rejects with the reader's
 * error for an answer it could not read.
 */
export function readOnReader(worker, bytes, { node = (n) => n, cancelled = () => false } = {}) {
  return new Promise((resolve, reject) => {
    const nodes = [];
    const end = (settle, value) => {
      clearInterval(watch);
      worker.onmessage = null;
      worker.onerror = null;
      worker.terminate();
      settle(value);
    };
    const watch = setInterval(() => {
      if (cancelled()) end(resolve, null);
    }, CANCEL_CHECK_MS);
    worker.onerror = (event) => {
      event.preventDefault?.();
      end(reject, new Error(event.message || "the graph could not be read"));
    };
    worker.onmessage = ({ data }) => {
      if (cancelled()) return end(resolve, null);
      try {
        if (data.kind === "nodes") {
          for (const n of data.nodes) nodes.push(node(n));
        } else if (data.kind === "done") {
          end(resolve, { nodes: data.hasNodes ? nodes : undefined, linked: data.hasNodes ? { edges: data.edges, edgesAt: data.edgesAt } : null });
        } else if (data.kind === "failed") {
          end(reject, new Error(data.message));
        }
      } catch (error) {
        end(reject, error);
      }
    };
    worker.postMessage({ bytes: bytes.buffer, offset: bytes.byteOffset, length: bytes.length }, [bytes.buffer]);
  });
}
