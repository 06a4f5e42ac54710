// node:test for the window's bridge script, run as the window runs it: a plain script in a page whose window offers the message channel.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import vm from "node:vm";
import { gzipSync } from "node:zlib";

const source = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "..", "..", "src", "desktop", "gtk", "bridge.js"), "utf8");
const SECRET = "ab".repeat(32);
// Values made in the script's own realm, compared by content.
const plain = (value) => JSON.parse(JSON.stringify(value));

// A page whose channel answers each message with `answer(message)` and
// records what was posted; its fetch answers `serve(url)` (a status and a
// body, gzipped as the window sends a large one unless `plain`, in pieces
// of `chunk` bytes) and
// records the addresses; `top` another window for a child frame.
function page({ answer = () => ({ ok: true, value: null }), serve = () => ({ status: 404, body: "" }), top, chunk = Infinity } = {}) {
  const posted = [];
  const errors = [];
  const fetched = [];
  // A channel that does not keep the test's process alive.
  class MessageChannelOfTest {
    constructor() {
      const channel = new MessageChannel();
      this.port2 = channel.port2;
      this.port1 = {
        set onmessage(handler) {
          channel.port1.onmessage = handler;
          channel.port1.unref();
        },
      };
    }
  }
  const window = {
    Response,
    DecompressionStream,
    TextDecoder,
    MessageChannel: MessageChannelOfTest,
    performance,
    fetch(url, init) {
      fetched.push([url, init]);
      const served = serve(url);
      if (!served) return Promise.reject(new TypeError("Load failed"));
      if (served.status !== 200) return Promise.resolve(new Response(served.body, { status: served.status }));
      const packed = served.plain ? Buffer.from(served.body) : gzipSync(served.body);
      const body = new ReadableStream({
        start(controller) {
          for (let at = 0; at < packed.length; at += chunk) controller.enqueue(packed.subarray(at, Math.min(packed.length, at + chunk)));
          controller.close();
        },
      });
      return Promise.resolve(new Response(body, { status: served.status }));
    },
    webkit: {
      messageHandlers: {
        kestro: {
          postMessage(message) {
            posted.push(JSON.parse(message));
            return Promise.resolve(JSON.stringify(answer(JSON.parse(message))));
          },
        },
      },
    },
  };
  window.top = top ?? window;
  const script = source.replace("@VERSION@", "1.4.2").replace("@KEY@", SECRET);
  vm.runInNewContext(script, { window, console: { error: (e) => errors.push(e) } });
  return { window, posted, errors, fetched, api: window.__KESTRO__ };
}

test("commands carry the secret; answers resolve with the value or reject with the error text itself", async () => {
  const { api, posted } = page({
    answer: (m) => (m.cmd === "note_read" ? { ok: true, value: { raw: "# A" } } : { ok: false, error: "Note not found" }),
  });
  assert.deepEqual(plain(await api.invoke("note_read", { path: "a.md" })), { raw: "# A" });
  await assert.rejects(api.invoke("note_delete"), (e) => e === "Note not found");
  assert.deepEqual(posted, [
    { key: SECRET, cmd: "note_read", args: { path: "a.md" } },
    { key: SECRET, cmd: "note_delete", args: {} },
  ]);
  assert.equal(await api.getVersion(), "1.4.2");
  assert.equal(api.convertFileSrc("/home/u/Work/a b#1.png"), "asset://localhost/%2Fhome%2Fu%2FWork%2Fa%20b%231.png");
});

test("a large answer is fetched once from the page's own origin by the fetch the page had at start; a failed read rejects with a text", async () => {
  const id = "0f".repeat(16);
  const graph = { workspace: "Default", nodes: [{ id: "a.md", label: "Ünïcode 漢字 😀 \"quoted\"" }], edges: [] };
  const kept = new Map([[id, JSON.stringify(graph)]]);
  const { window, api, fetched } = page({
    answer: () => ({ ok: true, stored: id }),
    serve: (url) => {
      const body = kept.get(url.slice("kestro://localhost/.answers/".length));
      if (body === undefined) return url.includes("offline") ? null : { status: 404, body: "not found" };
      kept.delete(url.slice("kestro://localhost/.answers/".length));
      return { status: 200, body };
    },
  });
  window.fetch = () => Promise.reject(new Error("a later fetch was used"));
  assert.deepEqual(plain(await api.invoke("get_note_graph")), graph);
  assert.deepEqual(plain(fetched), [[`kestro://localhost/.answers/${id}`, { cache: "no-store" }]]);
  // The id is spent: the same answer again is refused, as is a fetch that fails.
  await assert.rejects(api.invoke("get_note_graph"), (e) => e === "the answer could not be read");
  const offline = page({ answer: () => ({ ok: true, stored: "offline" }), serve: () => null });
  await assert.rejects(offline.api.invoke("note_list"), (e) => e === "the answer could not be read");
});

test("an answer kept plain is fetched once, as it is, and parsed whole", async () => {
  const list = [{ path: "Ünïcode 漢字 😀.md", title: 'say "hi"\n' }, { path: "b.md", title: "}]," }];
  const text = JSON.stringify(list);
  for (const chunk of [Infinity, 3]) {
    const kept = new Map([["ab", text]]);
    const { api, fetched } = page({
      answer: () => ({ ok: true, stored: "ab", size: Buffer.byteLength(text), pieces: [], plain: true }),
      serve: (url) => {
        const body = kept.get(url.slice("kestro://localhost/.answers/".length));
        kept.delete("ab");
        return body === undefined ? { status: 404, body: "not found" } : { status: 200, body, plain: true };
      },
      chunk,
    });
    assert.deepEqual(plain(await api.invoke("note_list")), list, `in pieces of ${chunk}`);
    await assert.rejects(api.invoke("note_list"), (e) => e === "the answer could not be read");
    assert.equal(fetched.length, 2);
  }
  const broken = page({ answer: () => ({ ok: true, stored: "cd", plain: true }), serve: () => ({ status: 200, body: "[1,", plain: true }) });
  await assert.rejects(broken.api.invoke("note_list"), (e) => e === "the answer could not be read");
});

test("a kept answer asked for as bytes comes as the bytes of its text, compressed or plain, in any pieces; one in the reply is parsed", async () => {
  const graph = { nodes: [{ id: "Ünïcode 漢字 😀.md" }, { id: "b.md" }], edges: [{ source: "b.md", target: "Ünïcode 漢字 😀.md" }] };
  const text = JSON.stringify(graph);
  for (const [plain, chunk, size] of [[false, Infinity, Buffer.byteLength(text)], [false, 3, undefined], [true, 5, Buffer.byteLength(text)]]) {
    let served = 0;
    const { api } = page({
      answer: () => ({ ok: true, stored: "ab", size, pieces: [], plain }),
      serve: () => (served++ ? { status: 404, body: "not found" } : { status: 200, body: text, plain }),
      chunk,
    });
    const bytes = await api.invoke("get_note_graph", {}, { bytes: true });
    assert.equal(Object.prototype.toString.call(bytes), "[object Uint8Array]", `bytes, ${plain ? "plain" : "compressed"}, in pieces of ${chunk}`);
    assert.equal(Buffer.from(bytes).toString("utf8"), text);
    await assert.rejects(api.invoke("get_note_graph", {}, { bytes: true }), (e) => e === "the answer could not be read");
  }
  const small = page({ answer: () => ({ ok: true, value: graph }) });
  assert.deepEqual(plain(await small.api.invoke("get_note_graph", {}, { bytes: true })), graph);
  // Bytes that do not inflate are refused as any unreadable answer is.
  const broken = page({ answer: () => ({ ok: true, stored: "cd" }), serve: () => ({ status: 200, body: "x", plain: true }) });
  await assert.rejects(broken.api.invoke("get_note_graph", {}, { bytes: true }), (e) => e === "the answer could not be read");
});

test("an answer's cut arrays are read piece by piece into the same value, its other members as they are", async () => {
  const value = { workspace: "W", nodes: [{ id: "a,]" }, { id: "b\\\"" }, { id: "c" }, { id: "😀" }], 3: 1, edges: [[1], [2, 3]], tail: "[x]" };
  const text = JSON.stringify(value);
  const bytes = Buffer.from(text);
  // The plan the program makes: each cut array's brackets and the commas
  // between its pieces, as byte offsets.
  const at = (needle, from = 0) => bytes.indexOf(Buffer.from(needle), from);
  const nodesOpen = at('"nodes":[') + '"nodes":'.length;
  const edgesOpen = at('"edges":[') + '"edges":'.length;
  const plan = [
    { key: "nodes", whole: false, open: nodesOpen, close: at("}],", nodesOpen) + 1, cuts: [at("},{", nodesOpen) + 1, at('},{"id":"😀', nodesOpen) + 1] },
    { key: "edges", whole: false, open: edgesOpen, close: at("]],", edgesOpen) + 1, cuts: [] },
  ];
  // Whole or a few bytes at a time, its size told or not.
  for (const [chunk, size] of [[Infinity, undefined], [3, bytes.length], [1, undefined]]) {
    const { api } = page({ answer: () => ({ ok: true, stored: "ab", size, pieces: plan }), serve: () => ({ status: 200, body: text }), chunk });
    assert.deepEqual(plain(await api.invoke("get_note_graph")), value, `in pieces of ${chunk}`);
  }
  // A plan beyond the bytes that came, or naming a member that is no
  // empty array, is refused.
  for (const wrong of [[{ ...plan[0], close: bytes.length + 5, cuts: [] }], [{ ...plan[0], key: "tail" }]]) {
    const { api } = page({ answer: () => ({ ok: true, stored: "ab", pieces: wrong }), serve: () => ({ status: 200, body: text }), chunk: 4 });
    await assert.rejects(api.invoke("get_note_graph"), (e) => e === "the answer could not be read");
  }
  // The answer itself as the cut array.
  const list = [{ n: 1 }, { n: 2 }, { n: "3,4" }];
  const listText = JSON.stringify(list);
  const whole = [{ key: "", whole: true, open: 0, close: listText.length - 1, cuts: [listText.indexOf("},{") + 1] }];
  const second = page({ answer: () => ({ ok: true, stored: "cd", pieces: whole }), serve: () => ({ status: 200, body: listText }) });
  assert.deepEqual(plain(await second.api.invoke("note_list")), list);
  // A body of some hundred kilobytes compressed, come in one piece.
  const many = Array.from({ length: 40000 }, (_, i) => ({ id: `Note ${(i * 2654435761) % 4294967296}.md` }));
  const manyText = JSON.stringify(many);
  const cuts = [];
  for (let at = manyText.indexOf("},{", 60000); at > 0; at = manyText.indexOf("},{", at + 60000)) cuts.push(at + 1);
  const large = page({ answer: () => ({ ok: true, stored: "ef", size: manyText.length, pieces: [{ key: "", whole: true, open: 0, close: manyText.length - 1, cuts }] }), serve: () => ({ status: 200, body: manyText }) });
  assert.ok(gzipSync(manyText).length > 2 * 65536 && cuts.length > 3);
  assert.deepEqual(plain(await large.api.invoke("note_list")), many);
});

test("events, drops and the question before closing reach the handlers still subscribed", async () => {
  const { window, api, errors } = page();
  const seen = [];
  const stop = await api.listen("log", (e) => seen.push(["first", e.event, e.payload]));
  await api.listen("log", () => {
    throw new Error("broken handler");
  });
  await api.listen("log", (e) => seen.push(["last", e.payload.n]));
  window.__kestroDeliver("log", '{"n":1}');
  stop();
  window.__kestroDeliver("log", '{"n":2}');
  window.__kestroDeliver("nobody-listens", "not even JSON");
  assert.deepEqual(plain(seen), [
    ["first", "log", { n: 1 }],
    ["last", 1],
    ["last", 2],
  ]);
  assert.equal(errors.length, 2); // the broken handler, once per event, without stopping the others

  const drops = [];
  await api.onDragDrop((e) => drops.push(e));
  for (const type of ["enter", "over", "drop", "leave"]) window.__kestroDeliverDrop(type, '["/tmp/a.md"]');
  assert.deepEqual(plain(drops), [
    { type: "enter", paths: ["/tmp/a.md"] },
    { type: "over" },
    { type: "drop", paths: ["/tmp/a.md"] },
    { type: "leave" },
  ]);

  assert.equal(await window.__kestroAskClose(), true);
  await api.onCloseRequest(() => {
    throw new Error("broken");
  });
  const keep = await api.onCloseRequest(async () => false);
  assert.equal(await window.__kestroAskClose(), false);
  keep();
  assert.equal(await window.__kestroAskClose(), true);
});

test("the bridge exists once, frozen, in the top frame only", () => {
  const { window, api } = page();
  assert.ok(Object.isFrozen(api));
  for (const name of ["__KESTRO__", "__kestroDeliver", "__kestroDeliverDrop", "__kestroAskClose"]) {
    const property = Object.getOwnPropertyDescriptor(window, name);
    assert.equal(property.writable || property.configurable, false, name);
  }
  // Running again (a second injection) keeps the first bridge.
  vm.runInNewContext(source, { window });
  assert.equal(window.__KESTRO__, api);
  const child = page({ top: window });
  assert.equal(child.api, undefined);
  assert.equal(child.window.__kestroDeliver, undefined);
});
