// The script the window puts into its page before any of the page's own: the frozen `window.__KESTRO__` through which the interface reaches the desktop.
// The window pastes the program's version and the run's secret over the two
// markers below. The script runs in the top frame only and keeps the secret
// in its closure, where no frame can read it; the hidden functions it
// defines are how the window hands the page its events, its file drops and
// its question before closing.
(() => {
  "use strict";
  if (window.top !== window || Object.prototype.hasOwnProperty.call(window, "__KESTRO__")) return;
  const channel = window.webkit.messageHandlers.kestro;
  const post = channel.postMessage.bind(channel);
  const parse = JSON.parse;
  const stringify = JSON.stringify;
  const VERSION = "@VERSION@";
  const KEY = "@KEY@";
  const listeners = new Map();
  const dropHandlers = new Set();
  const closeHandlers = new Set();

  // A large answer waits in the program under a one-time id and is read,
  // compressed with gzip, from the page's own origin, by the fetch and the
  // decoders the page had when this script ran. Its big arrays come cut
  // into pieces (the reply's plan), parsed a few at a time between pauses,
  // so that no task holds the page for long.
  const fetchAnswer = window.fetch.bind(window);
  const Body = window.Response;
  const Gunzip = window.DecompressionStream;
  const decoder = new window.TextDecoder();
  const clock = window.performance;
  const unreadable = () => Promise.reject("the answer could not be read");
  const SLICE_MS = 8;
  let pauses = null;
  const waiting = [];
  function pause(next) {
    if (!pauses) {
      pauses = new window.MessageChannel();
      pauses.port1.onmessage = () => waiting.shift()();
    }
    waiting.push(next);
    pauses.port2.postMessage(null);
  }

  function stored(id, plan) {
    return fetchAnswer("kestro://localhost/.answers/" + encodeURIComponent(id), { cache: "no-store" })
      .then((response) => (response.ok ? new Body(response.body.pipeThrough(new Gunzip("gzip"))).arrayBuffer() : unreadable()))
      .then((buffer) => read(new Uint8Array(buffer), Array.isArray(plan) ? plan : []), unreadable);
  }

  // The value of an answer's bytes: parsed at once when nothing is cut;
  // else first the answer with its cut arrays left empty, then each array's
  // pieces appended in order.
  function read(bytes, plan) {
    const text = (from, to) => decoder.decode(bytes.subarray(from, to));
    if (plan.length === 0) return parse(text(0, bytes.length));
    let outline = "";
    let at = 0;
    for (const array of plan) {
      outline += text(at, array.open + 1);
      at = array.close;
    }
    const root = parse(outline + text(at, bytes.length));
    const pieces = [];
    for (const array of plan) {
      const target = array.whole ? root : Object.getOwnPropertyDescriptor(root, array.key).value;
      let from = array.open + 1;
      for (const to of array.cuts.concat(array.close)) {
        pieces.push({ target, from, to });
        from = to + 1;
      }
    }
    return new Promise((resolve, reject) => {
      let next = 0;
      const slice = () => {
        try {
          const started = clock.now();
          do {
            const piece = pieces[next++];
            const items = parse("[" + text(piece.from, piece.to) + "]");
            for (let k = 0; k < items.length; k++) piece.target[piece.target.length] = items[k];
          } while (next < pieces.length && clock.now() - started < SLICE_MS);
          if (next < pieces.length) pause(slice);
          else resolve(root);
        } catch {
          reject("the answer could not be read");
        }
      };
      slice();
    });
  }

  // An answer arrives as {"ok":true,"value":...}, {"ok":true,"stored":"<id>",
  // "pieces":[...]} or {"ok":false,"error":"..."}; a failure rejects with the text itself,
  // never an Error.
  function invoke(cmd, args) {
    const message = stringify({ key: KEY, cmd: String(cmd), args: args === undefined ? {} : args });
    return post(message).then((reply) => {
      const answer = parse(reply);
      if (answer.ok) return typeof answer.stored === "string" ? stored(answer.stored, answer.pieces) : answer.value;
      return Promise.reject(String(answer.error));
    });
  }

  function convertFileSrc(path) {
    return "asset://localhost/" + encodeURIComponent(path);
  }

  function listen(event, handler) {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    const entry = { handler };
    listeners.get(name).add(entry);
    return Promise.resolve(() => {
      const set = listeners.get(name);
      if (set) set.delete(entry);
    });
  }

  function onDragDrop(handler) {
    const entry = { handler };
    dropHandlers.add(entry);
    return Promise.resolve(() => { dropHandlers.delete(entry); });
  }

  function onCloseRequest(handler) {
    const entry = { handler };
    closeHandlers.add(entry);
    return Promise.resolve(() => { closeHandlers.delete(entry); });
  }

  // The window asks before it closes; any handler answering false keeps it.
  async function askClose() {
    for (const entry of Array.from(closeHandlers)) {
      try {
        if ((await entry.handler()) === false) return false;
      } catch (e) { console.error(e); }
    }
    return true;
  }

  function getVersion() {
    return Promise.resolve(VERSION);
  }

  function deliver(event, payloadJson) {
    const set = listeners.get(event);
    if (!set || set.size === 0) return;
    const payload = parse(payloadJson);
    for (const entry of Array.from(set)) {
      try { entry.handler({ event, payload }); } catch (e) { console.error(e); }
    }
  }

  function deliverDrop(type, pathsJson) {
    const paths = parse(pathsJson);
    for (const entry of Array.from(dropHandlers)) {
      const event = type === "enter" || type === "drop" ? { type, paths } : { type };
      try { entry.handler(event); } catch (e) { console.error(e); }
    }
  }

  const hidden = (value) => ({ value, writable: false, enumerable: false, configurable: false });
  Object.defineProperty(window, "__kestroDeliver", hidden(deliver));
  Object.defineProperty(window, "__kestroDeliverDrop", hidden(deliverDrop));
  Object.defineProperty(window, "__kestroAskClose", hidden(askClose));
  Object.defineProperty(window, "__KESTRO__", {
    value: Object.freeze({ invoke, convertFileSrc, listen, getVersion, onDragDrop, onCloseRequest }),
    writable: false, enumerable: true, configurable: false,
  });
})();
