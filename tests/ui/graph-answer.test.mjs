// node:test for reading the graph command's answer from its bytes: the graph built from it is the graph built from JSON.parse, whatever the layout, escapes and odd edges, in pieces and slices.
import { test } from "node:test";
import assert from "node:assert/strict";
import { NOT_LAID_OUT, readGraphAnswer, withPlacedEdges } from "../../ui-src/graph/graph-answer.js";
import { readOnReader, sortOnReader } from "../../ui-src/graph/graph-reader.js";
import { answerMessage, createLabelSorter, labelOrder, readAnswer } from "../../ui-src/graph/graph-worker.js";
import { sortInSlices } from "../../ui-src/graph/slices.js";
import { localeOrder } from "../../ui-src/text.js";
import { adoptNode, buildGraph, createGraphBuilder } from "../../ui-src/graph/model.js";
import { edgeObjects } from "./graph-links.mjs";

const bytesOf = (text) => new TextEncoder().encode(text);
const fixed = () => 0.5;

// What the view takes from an answer: its nodes and every kept edge by
// ids; adopted: its nodes made by adoptNode as they were read.
function graphOf(answer, adopted = false) {
  let graph = buildGraph(answer, null, 800, 600, fixed);
  if (adopted) {
    const builder = createGraphBuilder(answer, { width: 800, height: 600, random: fixed, adopted });
    for (const stage of builder.stages) {
      stage.begin?.();
      stage.run(0, stage.count());
    }
    graph = builder.result();
    assert.ok(
      graph.nodes.every((n) => answer.nodes.includes(n)),
      "the nodes read are the graph's",
    );
  }
  return shown(graph);
}

// A built graph's nodes and every kept edge by ids.
function shown(graph) {
  return { nodes: graph.nodes.map((n) => ({ ...n })), edges: edgeObjects(graph).map((e) => [e.source.id, e.target.id, e.relation]) };
}

// A clock that moves 1 ms at every look, and a pause that counts.
function slicing(extra = {}) {
  let t = 0;
  const counts = { pauses: 0 };
  return { counts, options: { now: () => t++, budgetMs: 1, pause: async () => counts.pauses++, ...extra } };
}

// An answer as the web mode sends it: each object's keys in byte order.
function answer(count) {
  const nodes = [];
  const edges = [];
  for (let c = 0; c < 3; c++) nodes.push({ category: null, id: "cat:Area " + c, label: "Area " + c, nodeType: "category", tags: [], workspace: "Default" });
  for (let t = 0; t < 4; t++) nodes.push({ category: null, id: "#t" + t, label: "#t" + t, nodeType: "tag", tags: [], workspace: "Default" });
  for (let i = 0; i < count; i++) {
    const id = `Area ${i % 3}/Note ${i}.md`;
    nodes.push({ category: "Area " + (i % 3), id, label: "Note " + i, nodeType: "note", tags: ["t" + (i % 4)], workspace: "Default" });
    edges.push({ relation: "in_category", source: id, target: "cat:Area " + (i % 3) }, { relation: "tagged_with", source: id, target: "#t" + (i % 4) });
    for (const j of [(i * 7 + 3) % count, (i * 13 + 1) % count]) edges.push({ relation: "links_to", source: id, target: `Area ${j % 3}/Note ${j}.md` });
  }
  edges.push({ relation: "links_to", source: "Area 0/Note 0.md", target: "Nowhere.md" });
  return { edges, nodes, workspace: "Default" };
}

// Answer texts of every layout the reader meets: as sent, spaced out,
// escaped, odd edges, repeated names and no graph at all.
function answerTexts() {
  const plain = answer(60);
  const odd = {
    nodes: [
      { id: 'Quote "q".md', label: "Q", nodeType: "note" },
      { id: "Été/ça.md", label: "É", nodeType: "note" },
      { id: "7", label: "seven", nodeType: "tag" },
      { id: "undefined", label: "no id", nodeType: "tag" },
      { id: "a\\b/c.md", label: "slashes", nodeType: "note" },
      // Alike but for one byte, after the last whole four or within them.
      { id: "ab/cd.md1", label: "one", nodeType: "note" },
      { id: "ab/cd.md2", label: "two", nodeType: "note" },
      { id: "ab/xd.md1", label: "three", nodeType: "note" },
      // Where one node object ends and the next begins, and not.
      { id: "brace.md", label: "ends },{", nodeType: "note" },
      { id: "deep.md", label: "deep", nodeType: "note", parts: [{ a: 1 }, { b: '},{"' }] },
      { id: "after.md", label: "after", nodeType: "note" },
    ],
    edges: [
      { source: 'Quote "q".md', target: "Été/ça.md", relation: "links_to" },
      { target: "Été/ça.md", weight: [1, { deep: "]}," }], source: "a\\b/c.md", relation: "links_to", note: "x" },
      { source: 7, target: "Été/ça.md", relation: "tagged_with" },
      { source: "Été/ça.md", target: "7" },
      { source: "Été/ça.md", target: "7", relation: null },
      { source: "Été/ça.md", target: "7", relation: 3 },
      { target: "7", relation: "links_to" },
      { source: "7", target: "a\\b/c.md", relation: "in_category" },
      // As the program lays edges out, one with an escape among them.
      { relation: "links_to", source: "ab/cd.md1", target: "ab/cd.md2" },
      { relation: "links_to", source: "ab/cd.md2", target: "ab/xd.md1" },
      { relation: "links_tp", source: "ab/xd.md1", target: "ab/cd.md1" },
      { relation: "links_to", source: "ab/xd.md1", target: 'Quote "q".md' },
      { relation: "links_to", source: "ab/xd.md1", target: "ab/cd.md2" },
    ],
  };
  const texts = [
    ["as sent", JSON.stringify(plain)],
    ["spaced out", JSON.stringify(plain, null, 2)],
    ["nodes first, other members between", JSON.stringify({ nodes: plain.nodes, extra: { edges: [1] }, edges: plain.edges, workspace: "W" })],
    ["odd ids and edges", JSON.stringify(odd)],
    ["odd, spaced", JSON.stringify(odd, null, "\t")],
    ["escaped names, ids and relations", JSON.stringify(odd).replaceAll('"source"', '"sour\\u0063e"').replaceAll("Été", "\\u00c9t\\u00e9").replaceAll('"in_category"', '"in\\u005fcategory"')],
    ["escaped ids alone", JSON.stringify(plain).replaceAll("Note 1", "Note\\u0020" + "1")],
    ["repeated names", '{"edges":[{"source":"7","source":"undefined","target":"7","relation":"x","relation":"links_to"}],"nodes":[{"id":"7"},{"id":"undefined"}]}'],
    ["a node id twice", '{"nodes":[{"id":"a","label":"1"},{"id":"b"},{"id":"a","label":"2"},{"id":3}],"edges":[{"source":"b","target":"a"},{"source":"a","target":"3"},{"source":"a","target":"c"}]}'],
    ["no edges", '{"nodes":[{"id":"a"}],"edges":[]}'],
    ["edges not an array", '{"nodes":[{"id":"a"}],"edges":null}'],
    ["a name twice at the root", '{"edges":[{"source":"a","target":"a"}],"nodes":[{"id":"a"}],"edges":[]}'],
    ["no nodes", '{"edges":[{"source":"a","target":"a"}]}'],
    ["an array", "[1, 2]"],
  ];
  return texts;
}

test("the graph read from an answer's bytes is the graph of its parsed objects, whatever the layout and escapes", async () => {
  const texts = answerTexts();
  for (const [name, text] of texts) {
    const expected = JSON.parse(text);
    for (const [pieceBytes, node] of [
      [64, undefined],
      [1 << 20, undefined],
      [256, adoptNode],
    ]) {
      const read = await readGraphAnswer(bytesOf(text), { pieceBytes, node, ...slicing().options });
      if (!expected || !Array.isArray(expected.nodes)) {
        assert.deepEqual(read, expected, name);
        continue;
      }
      assert.deepEqual(graphOf(read, Boolean(node)), graphOf(expected), `${name}, pieces of ${pieceBytes}`);
      for (const key of Object.keys(expected)) if (key !== "edges" && (key !== "nodes" || !node)) assert.deepEqual(read[key], expected[key], `${name}: ${key}`);
      assert.deepEqual(Object.keys(read), Object.keys(expected), `${name}: the members in order`);
    }
  }
  const repeated = await readGraphAnswer(bytesOf(texts.find(([name]) => name === "repeated names")[1]));
  assert.deepEqual(graphOf(repeated).edges, [["undefined", "7", "links_to"]], "the last of a name given twice");
});

test("the reader's thread sends the nodes as it reads them, then the edges matched to them: the graph built on the page; any other text goes back whole, an unreadable one is a failure", async () => {
  const laidOut = ["as sent", "spaced out", "nodes first, other members between", "odd ids and edges", "odd, spaced", "escaped names, ids and relations", "escaped ids alone", "repeated names", "a node id twice", "no edges", "edges not an array", "several messages"];
  for (const [name, text] of [...answerTexts(), ["several messages", JSON.stringify(answer(3000))]]) {
    const messages = [];
    await readAnswer(bytesOf(text), (message, transfer = []) => messages.push(structuredClone(message, { transfer })));
    const done = messages.at(-1);
    if (!laidOut.includes(name)) {
      assert.equal(done.kind, "unread", name);
      assert.equal(new TextDecoder().decode(new Uint8Array(done.bytes, done.offset, done.length)), text, `${name}: the bytes given back`);
      continue;
    }
    assert.equal(done.kind, "done", name);
    const kinds = messages.map((m) => m.kind);
    assert.deepEqual(kinds.slice(kinds.indexOf("nodes-read")), ["nodes-read", "edges", "done"], name);
    const nodes = messages.filter((m) => m.kind === "nodes").flatMap((m) => m.nodes).map(adoptNode);
    const builder = createGraphBuilder({ nodes }, { width: 800, height: 600, random: fixed, adopted: true, withEdges: false });
    for (const stage of builder.stages) {
      stage.begin?.();
      stage.run(0, stage.count());
    }
    const built = { ...builder.result(), edges: edgesSent(messages), edgesAt: done.edgesAt };
    const whole = buildGraph(JSON.parse(text), null, 800, 600, fixed);
    assert.deepEqual(shown(built), shown(whole), name);
    assert.deepEqual([built.edgesAt.start, built.edgesAt.list], [whole.edgesAt.start, whole.edgesAt.list], `${name}: the edges at each node`);
    if (name === "several messages") assert.deepEqual(kinds, ["nodes", "nodes", "nodes-read", "edges", "done"]);
  }
  for (const text of ['{"nodes":[{"id":"a"},7],"edges":[]}', '{"nodes":[{"id":"a"},{"id":}],"edges":[]}']) {
    const messages = [];
    await readAnswer(bytesOf(text), (message) => messages.push(message));
    assert.equal(messages.at(-1).kind, "failed", text);
    assert.ok(messages.at(-1).message.length > 0);
  }
});

// The edges a reader's thread sent, before the edges at each node.
const edgesSent = (messages) => messages.find((m) => m.kind === "edges").edges;

// A reader's thread in this process: the page's side of readOnReader
// talks to the real reader through cloned messages, each its own task.
function fakeReader() {
  const listeners = { message: new Set(), error: new Set() };
  const reader = {
    terminated: false,
    onmessage: null,
    onerror: null,
    terminate() {
      reader.terminated = true;
    },
    addEventListener: (kind, listener) => listeners[kind].add(listener),
    removeEventListener: (kind, listener) => listeners[kind].delete(listener),
    postMessage(data, transfer) {
      answerMessage(structuredClone(data, { transfer }), (message, moved = []) => {
        const copy = structuredClone(message, { transfer: moved });
        setTimeout(() => {
          if (reader.terminated) return;
          for (const listener of listeners.message) listener({ data: copy });
          reader.onmessage?.({ data: copy });
        });
      });
    },
    fail(message) {
      for (const listener of listeners.error) listener({ message });
      reader.onerror?.({ message });
    },
  };
  return reader;
}

test("the page takes the reader's nodes once the last is in, then its edges; a text left to it comes back, a failure rejects, a cancel ends the reader", async () => {
  const text = JSON.stringify(answer(3000));
  let reader = fakeReader();
  const bytes = bytesOf(text);
  const read = readOnReader(reader, bytes, { node: adoptNode });
  assert.equal(bytes.length, 0, "the bytes are handed over");
  const nodes = await read.nodes;
  assert.equal(nodes.length, 3007);
  assert.ok(Number.isNaN(nodes[0].x), "each passed through node()");
  const linked = await read.linked;
  assert.equal(linked.edges.count, 3000 * 4);
  const edgesAt = await read.edgesAt;
  assert.equal(edgesAt.start.length, 3007 + 1, "the edges at each node follow");
  assert.ok(reader.terminated);

  reader = fakeReader();
  const odd = readOnReader(reader, bytesOf('{"edges":[],"nodes":[],"edges":[]}'));
  assert.deepEqual(await odd.nodes, []);
  assert.equal(new TextDecoder().decode((await odd.linked).bytes), '{"edges":[],"nodes":[],"edges":[]}');

  // Helped by a second reader, which reads the edges' places; or which
  // fails, and the first reads them itself.
  const placedText = JSON.stringify(placed(answer(3000)));
  const aloneRead = readOnReader(fakeReader(), bytesOf(placedText));
  const alone = { ...(await aloneRead.linked), edgesAt: await aloneRead.edgesAt };
  for (const failing of [false, true]) {
    const helper = fakeReader();
    const asked = [];
    const post = helper.postMessage;
    helper.postMessage = (data, transfer) => {
      asked.push(Object.keys(data));
      if (failing) setTimeout(() => helper.fail("gone"));
      else post(data, transfer);
    };
    reader = fakeReader();
    const helped = readOnReader(reader, bytesOf(placedText), { node: adoptNode, helper });
    assert.equal((await helped.nodes).length, 3007);
    const { edges } = await helped.linked;
    const edgesAt = await helped.edgesAt;
    assert.deepEqual(asked, [["places"]], `failing: ${failing}`);
    assert.equal(edges.count, 3000 * 4);
    assert.deepEqual([edges.source, edges.target, edges.relation, edgesAt.list], [alone.edges.source, alone.edges.target, alone.edges.relation, alone.edgesAt.list]);
    assert.ok(reader.terminated);
  }

  const failed = readOnReader(fakeReader(), bytesOf('{"nodes":[7],"edges":[]}'), { node: adoptNode });
  await assert.rejects(failed.nodes, /no object/);
  await assert.rejects(failed.linked, /no object/);
  await assert.rejects(failed.edgesAt, /no object/);

  reader = fakeReader();
  let stop = false;
  const stopped = readOnReader(reader, bytesOf(text), { node: (n) => ((stop = true), n), cancelled: () => stop });
  assert.deepEqual([await stopped.nodes, await stopped.linked, await stopped.edgesAt], [null, null, null]);
  assert.ok(reader.terminated);
});

test("the node list's order made on a reader's thread from labels sent in batches is the page's own sort's; a cancel ends the reader, a failure gives none", async () => {
  const labels = ["b", "Été", "a", "B", "ete", "10", "9", "a", "", "étude", "Zeta", "b", "ä"];
  const nodes = labels.map((label, place) => ({ label, place }));
  const sorted = await sortInSlices(nodes, (x, y) => localeOrder().compare(x.label, y.label));
  const expected = sorted.map((n) => n.place);
  for (const batches of [[labels], [labels.slice(0, 1), [], labels.slice(1, 4), labels.slice(4, 5), labels.slice(5)], labels.map((label) => [label])]) {
    const sorter = createLabelSorter();
    for (const batch of batches) sorter.add(batch);
    assert.deepEqual(Array.from(sorter.order()), expected, `${batches.length} batches`);
  }
  assert.deepEqual(Array.from(labelOrder(labels)), expected);
  const many = Array.from({ length: 5000 }, (_, k) => "n" + ((k * 7919) % 613));
  const sorter = createLabelSorter();
  for (let k = 0; k < many.length; k += 333) sorter.add(many.slice(k, k + 333));
  assert.deepEqual(Array.from(sorter.order()), Array.from(labelOrder(many)), "batches of 333");

  let reader = fakeReader();
  const sending = sortOnReader(reader);
  sending.add(labels.slice(0, 5));
  const order = await sending.end(labels.slice(5));
  assert.ok(order instanceof Int32Array);
  assert.deepEqual(Array.from(order), expected);
  assert.ok(reader.terminated);

  reader = fakeReader();
  reader.postMessage = () => {};
  assert.equal(await sortOnReader(reader, { cancelled: () => true }).end(labels), null);
  assert.ok(reader.terminated);
  reader = fakeReader();
  reader.postMessage = () => setTimeout(() => reader.fail("gone"));
  assert.equal(await sortOnReader(reader).end(labels), null);
});

test("an answer's bytes are read a slice at a time, and the reading stops when cancelled; no JSON throws as JSON.parse does", async () => {
  const bytes = bytesOf(JSON.stringify(answer(400)));
  const { counts, options } = slicing();
  const read = await readGraphAnswer(bytes, { pieceBytes: 4096, ...options });
  assert.ok(counts.pauses > 10, `${counts.pauses} pauses`);
  assert.equal(read.edges.count, 400 * 4 + 1);
  assert.equal(read.nodes.length, 407);
  assert.equal(read.edges.ends.length, 408, "each id once");
  assert.deepEqual(read.edges.relations, ["in_category", "tagged_with", "links_to"]);
  let looks = 0;
  const stopping = slicing({ cancelled: () => ++looks > 3 });
  assert.equal(await readGraphAnswer(bytes, { pieceBytes: 4096, ...stopping.options }), null);
  assert.equal(stopping.counts.pauses, 4);
  // Each piece of nodes goes out as soon as it is found, before the end of
  // their array is seen.
  const whole = JSON.stringify(answer(40));
  const unended = whole.slice(0, whole.lastIndexOf('{"category"')) + '{"id":"no end';
  let taken = 0;
  assert.equal(await readGraphAnswer(bytesOf(unended), { pieceBytes: 256, node: (n) => (taken++, n), whole: false }), NOT_LAID_OUT);
  assert.ok(taken > 40, `${taken} nodes taken`);
  for (const text of ['{"edges":[{"source":"a","target":"b"}', '{"edges":[],"nodes":[}', '{"edges":[{"source":"a" "target":"b"}],"nodes":[]}', "", "{} x"])
    await assert.rejects(readGraphAnswer(bytesOf(text)), SyntaxError, JSON.stringify(text));
});

// The answer in the form the view asks for: the same nodes, each edge
// three numbers (its ends' first places among the nodes, its relation's
// among the names); an edge to no node has no place and is left out, as
// the view leaves it out of the answer by ids.
function placed({ edges, nodes, ...rest }) {
  const relations = ["links_to", "in_category", "tagged_with"];
  const numbers = [];
  const place = (id) => nodes.findIndex((n) => n.id === id);
  for (const e of edges) if (place(e.source) >= 0 && place(e.target) >= 0) numbers.push(place(e.source), place(e.target), relations.indexOf(e.relation));
  return { edges: numbers, nodes, relations, ...rest };
}

test("an answer with its edges by place is read as the same graph: from its bytes, on the reader's thread and parsed; numbers that name nothing are left out", async () => {
  const plain = answer(60);
  const { edges, nodes, relations, workspace } = placed(plain);
  const texts = [
    ["as sent", JSON.stringify({ edges, nodes, relations, workspace })],
    ["record order", JSON.stringify({ workspace, nodes, edges, relations })],
    ["spaced out", JSON.stringify({ edges, nodes, relations, workspace }, null, 2)],
  ];
  const expected = graphOf(plain);
  for (const [name, text] of texts) {
    for (const [pieceBytes, node] of [
      [64, undefined],
      [256, adoptNode],
    ]) {
      const read = await readGraphAnswer(bytesOf(text), { pieceBytes, node, ...slicing().options });
      assert.equal(read.edges.ends.length, nodes.length, `${name}: the ends named by place`);
      assert.deepEqual(graphOf(read, Boolean(node)), expected, `${name}, pieces of ${pieceBytes}`);
    }
    const messages = [];
    await readAnswer(bytesOf(text), (message, transfer = []) => messages.push(structuredClone(message, { transfer })));
    const done = messages.at(-1);
    assert.equal(done.kind, "done", name);
    const read = messages.filter((m) => m.kind === "nodes").flatMap((m) => m.nodes);
    const builder = createGraphBuilder({ nodes: read }, { width: 800, height: 600, random: fixed, withEdges: false });
    for (const stage of builder.stages) {
      stage.begin?.();
      stage.run(0, stage.count());
    }
    assert.deepEqual(shown({ ...builder.result(), edges: edgesSent(messages), edgesAt: done.edgesAt }), expected, `${name}, on the reader's thread`);
    assert.deepEqual(graphOf(withPlacedEdges(JSON.parse(text))), expected, `${name}, parsed`);
  }
  // Places past the nodes or names, a float, a negative number, an edge
  // cut short: whichever way it is read, the rest of the graph stands.
  const odd = '{"edges":[0,1,0, 5,0,0, 0,1,9, 1,0,1, 1,1.5,0, 0,-1,0, 1,0],"nodes":[{"id":"a"},{"id":"b"}],"relations":["links_to","x"]}';
  const keep = [
    ["a", "b", "links_to"],
    ["b", "a", "x"],
  ];
  assert.deepEqual(graphOf(await readGraphAnswer(bytesOf(odd))).edges, keep);
  assert.deepEqual(graphOf(withPlacedEdges(JSON.parse(odd))).edges, keep);
  const clean = '{"edges":[0,1,0, 5,0,0, 0,1,9, 1,0,1],"nodes":[{"id":"a"},{"id":"b"}],"relations":["links_to","x"]}';
  assert.deepEqual(graphOf(await readGraphAnswer(bytesOf(clean))).edges, keep, "read from its bytes");
  const messages = [];
  await readAnswer(bytesOf(clean), (message) => messages.push(message));
  assert.equal(messages.at(-1).kind, "done");
  // The places are read once the nodes are out, though they come first in
  // the text: a fault in them is found after every node was sent.
  const late = [];
  await readAnswer(bytesOf(texts[0][1].replace('"edges":[', '"edges":[0,x,')), (message) => late.push(message));
  assert.deepEqual(
    late.map((m) => m.kind),
    ["nodes", "nodes-read", "unread"],
  );
  assert.equal(late[0].nodes.length, nodes.length);
});
