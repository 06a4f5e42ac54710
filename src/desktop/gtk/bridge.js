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
  // decoders the page had when this script ran. Its bytes are taken as they
  // come and its big arrays come cut into pieces (the reply's plan), each
  // parsed once its bytes are in, all a slice at a time between pauses, so
  // that no task holds the page for long (a stream's own steps would run
  // through all that has arrived in one).
  const fetchAnswer = window.fetch.bind(window);
  const Gunzip = window.DecompressionStream;
  const bodyText = window.Response.prototype.text;
  const bodyBytes = window.Response.prototype.arrayBuffer;
  const decoder = new window.TextDecoder();
  const clock = window.performance;
  const defineValue = Object.defineProperty;
  const ownValue = (object, key) => Object.getOwnPropertyDescriptor(object, key)?.value;
  const isArray = Array.isArray;
  const UNREADABLE = "the answer could not be read";
  const unreadable = () => Promise.reject(UNREADABLE);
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

  // asBytes: the answer's bytes (a Uint8Array of its JSON text) for the
  // page to read itself, rather than the value parsed here.
  function stored(id, plan, size, plain, asBytes) {
    return fetchAnswer("kestro://localhost/.answers/" + encodeURIComponent(id), { cache: "no-store" })
      .then((response) => {
        if (!response.ok) return unreadable();
        if (plain && asBytes) return bodyBytes.call(response).then((buffer) => new Uint8Array(buffer)).catch(unreadable);
        if (plain) return bodyText.call(response).then(parse).catch(unreadable);
        if (asBytes) return collected(inflated(response.body), size);
        return read(inflated(response.body), isArray(plan) ? plan : [], size);
      }, unreadable);
  }

  // A reader of the body's bytes uncompressed. The compressed bytes go to
  // the decompressor a few kilobytes at a time, each once the bytes before
  // are read: a body that came in one piece would be inflated in one task.
  const INFLATE_BYTES = 65536;
  function inflated(body) {
    const gunzip = new Gunzip("gzip");
    const writer = gunzip.writable.getWriter();
    const source = body.getReader();
    (async () => {
      try {
        for (;;) {
          const { done, value } = await source.read();
          if (done) break;
          for (let at = 0; at < value.length; at += INFLATE_BYTES) {
            await writer.ready;
            writer.write(value.subarray(at, at + INFLATE_BYTES)).catch(() => {});
          }
        }
        await writer.close();
      } catch (error) {
        writer.abort(error).catch(() => {});
        source.cancel().catch(() => {});
      }
    })();
    return gunzip.readable.getReader();
  }

  // The bytes of a body as they come, in one buffer grown as needed (made
  // of the size told, when told).
  function bodyBuffer(size) {
    const body = { bytes: new Uint8Array(Number.isInteger(size) && size > 0 ? size : 65536), length: 0 };
    body.append = (chunk) => {
      if (body.length + chunk.length > body.bytes.length) {
        const grown = new Uint8Array(Math.max(2 * body.bytes.length, body.length + chunk.length));
        grown.set(body.bytes.subarray(0, body.length));
        body.bytes = grown;
      }
      body.bytes.set(chunk, body.length);
      body.length += chunk.length;
    };
    return body;
  }

  // An answer's bytes, all of them, as they came.
  function collected(reader, size) {
    const body = bodyBuffer(size);
    const next = () =>
      reader.read().then(({ done, value }) => {
        if (done) return body.bytes.subarray(0, body.length);
        body.append(value);
        return next();
      });
    return next().catch(() => {
      reader.cancel().catch(() => {});
      return unreadable();
    });
  }

  // The value of an answer's bytes, `size` of them when known: each cut
  // array's items parsed piece by piece as the bytes come; once all are in,
  // the rest of the answer (the outline, its cut arrays left empty), whose
  // cut arrays are then the ones read. Nothing cut: the whole parsed at the
  // end.
  function read(reader, plan, size) {
    const body = bodyBuffer(size);
    const text = (from, to) => decoder.decode(body.bytes.subarray(from, to));
    const items = plan.map(() => []);
    const pieces = [];
    plan.forEach((array, a) => {
      let from = array.open + 1;
      for (const to of array.cuts.concat(array.close)) {
        pieces.push({ into: items[a], from, to });
        from = to + 1;
      }
    });
    let next = 0;
    const parsePiece = () => {
      const piece = pieces[next++];
      const parsed = parse("[" + text(piece.from, piece.to) + "]");
      for (let k = 0; k < parsed.length; k++) piece.into[piece.into.length] = parsed[k];
    };
    const outline = () => {
      if (plan.length === 0) return parse(text(0, body.length));
      let rest = "";
      let at = 0;
      for (const array of plan) {
        rest += text(at, array.open + 1);
        at = array.close;
      }
      let root = parse(rest + text(at, body.length));
      plan.forEach((array, a) => {
        const empty = array.whole ? root : ownValue(root, array.key);
        if (!isArray(empty) || empty.length !== 0) throw new Error("misplaced piece");
        if (array.whole) root = items[a];
        else defineValue(root, array.key, { value: items[a], writable: true, enumerable: true, configurable: true });
      });
      return root;
    };
    return new Promise((resolve, reject) => {
      let ended = false;
      const slice = async () => {
        try {
          let started = clock.now();
          for (;;) {
            if (!ended) {
              const asked = clock.now();
              const { done, value } = await reader.read();
              // A read that waited resumed in a task of its own.
              if (clock.now() - asked > 1) started = clock.now();
              if (done) ended = true;
              else body.append(value);
            }
            while (next < pieces.length && pieces[next].to <= body.length && clock.now() - started < SLICE_MS) parsePiece();
            if (ended && next === pieces.length) return resolve(outline());
            if (ended && pieces[next].to > body.length) throw new Error("cut beyond the answer");
            if (clock.now() - started >= SLICE_MS) return pause(slice);
          }
        } catch {
          reader.cancel().catch(() => {});
          reject(UNREADABLE);
        }
      };
      slice();
    });
  }

  // An answer arrives as {"ok":true,"value":...}, {"ok":true,"stored":"<id>",
  // "size":<bytes>,"pieces":[...]} or {"ok":false,"error":"..."}; a failure rejects with the text itself,
  // never an Error.
  // With options.bytes set, an answer large enough to be fetched comes as
  // its bytes; any other is parsed.
  function invoke(cmd, args, options) {
    const message = stringify({ key: KEY, cmd: String(cmd), args: args === undefined ? {} : args });
    const asBytes = options !== null && typeof options === "object" && ownValue(options, "bytes") === true;
    return post(message).then((reply) => {
      const answer = parse(reply);
      if (answer.ok) return typeof answer.stored === "string" ? stored(answer.stored, answer.pieces, answer.size, answer.plain === true, asBytes) : answer.value;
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
