// Reading the graph command's answer from its bytes a slice at a time: its nodes parsed as JSON a few hundred kilobytes at a time, its edges read straight into an edge table, with no object and no string made for each edge.
import { parseInSlices } from "../answer-read.js";
import { addEdgeObjects, createEdgeTable, nodeIdOf, pushEdge } from "./model.js";
import { loopInSlices, pauseTask } from "./slices.js";
import { BACKSLASH, CLOSE_ARRAY, CLOSE_OBJECT, COLON, COMMA, isSpace, OPEN_ARRAY, OPEN_OBJECT, QUOTE } from "../json-bytes.js";

const PIECE_BYTES = 512 * 1024;
// What the view asks the graph command for: its edges as the places of
// their nodes, three numbers an edge in "edges" (source, target, and the
// relation's place in "relations").
export const GRAPH_ARGS = { edges: "places" };
// Bytes or edges taken between two looks at the clock.
const SCAN_BYTES = 256 * 1024;
const EDGES_PER_LOOK = 1024;
// Edges of places read between two looks at the clock.
const PLACES_PER_LOOK = 16384;

// Thrown where the text is not laid out as this reader expects (or is no
// JSON at all): the answer is then parsed as any other.
const UNEXPECTED = Symbol("unexpected");

// What readGraphAnswer answers, told to parse nothing whole, for a text not
// laid out as it expects.
export const NOT_LAID_OUT = Symbol("not laid out");

/**
 * The answer in `bytes` as { nodes, edges, ...its other members }, edges
 * an edge table (model.js) of the same edges JSON.parse would give, in
 * order. Other members are as JSON.parse gives them, and so are the nodes,
 * each then passed through node() as soon as its piece is parsed, and
 * nodesRead() called after the last. A text not laid out as an object with
 * arrays "nodes" and "edges" is parsed whole (answer-read.js), its edges
 * then objects, its nodes passed through node() once more; with whole
 * false, NOT_LAID_OUT is answered instead. A text that is no JSON throws
 * as JSON.parse does. Answers null when cancelled() says to stop. With
 * places, edges given as places may be read elsewhere meanwhile: it is
 * handed their array's bytes and answers a promise of what readPlaceArray
 * answers for them.
 */
export async function readGraphAnswer(bytes, { pieceBytes = PIECE_BYTES, budgetMs = 8, now = () => performance.now(), pause = pauseTask, cancelled = () => false, node = (n) => n, nodesRead = () => {}, whole = true, places = null } = {}) {
  try {
    return await readLaidOut(bytes, { pieceBytes, budgetMs, now, pause, cancelled, node, nodesRead, placesElsewhere: places });
  } catch (error) {
    if (error !== UNEXPECTED) throw error;
  }
  if (!whole) return NOT_LAID_OUT;
  const parsed = await parseInSlices(bytes, { pieceBytes, budgetMs, now, pause });
  if (cancelled()) return null;
  if (Array.isArray(parsed?.nodes)) {
    const { nodes } = parsed;
    const adopt = (from, to) => {
      for (let k = from; k < to; k++) nodes[k] = node(nodes[k]);
    };
    if (!(await loopInSlices(nodes.length, 1024, adopt, { budgetMs, now, pause, cancelled }))) return null;
    nodesRead();
  }
  return withPlacedEdges(parsed);
}

/**
 * A parsed answer whose edges are places (see GRAPH_ARGS) with its edges
 * made an edge table, ends named by the nodes' ids; any other answer as it
 * is. An edge that is not three numbers naming a node, a node and a
 * relation is left out.
 */
export function withPlacedEdges(answer) {
  const { edges, nodes, relations } = answer ?? {};
  if (!Array.isArray(edges) || typeof edges[0] !== "number" || !Array.isArray(nodes)) return answer;
  const table = createEdgeTable(Math.floor(edges.length / 3));
  const isPlace = (value) => Number.isInteger(value) && value >= 0 && value <= MAX_PLACE;
  for (let k = 0; k + 3 <= edges.length; k += 3) if (isPlace(edges[k]) && isPlace(edges[k + 1]) && isPlace(edges[k + 2])) pushEdge(table, edges[k], edges[k + 1], edges[k + 2]);
  nameEnds(table, nodes, relations);
  return Object.assign(answer, { edges: table });
}

// An edge table of places given its ends (the nodes' ids by place) and
// relations' names; its edges that name no node or relation left out.
function nameEnds(table, nodes, relations) {
  table.ends = nodes.map(nodeIdOf);
  table.relations = Array.isArray(relations) ? relations.map(String) : [];
  const { source, target, relation } = table;
  let kept = 0;
  for (let k = 0; k < table.count; k++) {
    // The numbers are never negative: the places are read as digits alone.
    if (source[k] >= nodes.length || target[k] >= nodes.length || relation[k] >= table.relations.length) continue;
    source[kept] = source[k];
    target[kept] = target[k];
    relation[kept] = relation[k];
    kept++;
  }
  table.count = kept;
}

async function readLaidOut(bytes, { pieceBytes, budgetMs, now, pause, cancelled, node, nodesRead, placesElsewhere }) {
  const n = bytes.length;
  const decoder = new TextDecoder();
  const text = (from, to) => decoder.decode(bytes.subarray(from, to));
  let sliceStart = now();
  let stopped = false;
  // Pauses once the slice's time is up; answers true when cancelled.
  const breathe = async () => {
    if (now() - sliceStart < budgetMs) return false;
    await pause();
    sliceStart = now();
    stopped = cancelled();
    return stopped;
  };
  const space = (p) => {
    while (p < n && isSpace(bytes[p])) p++;
    return p;
  };
  const expect = (p, c) => {
    if (bytes[p] !== c) throw UNEXPECTED;
    return p + 1;
  };

  // The root object's members in order; "edges" and "nodes" read here.
  const root = {};
  const seen = new Set();
  // Edges given as places are read once the nodes are in, whichever comes
  // first in the text: the nodes then reach the caller without waiting for
  // millions of numbers.
  let places = null;
  let at = expect(space(0), OPEN_OBJECT);
  at = space(at);
  if (bytes[at] === CLOSE_OBJECT) throw UNEXPECTED;
  for (;;) {
    const keyEnd = stringEnd(bytes, at, n);
    if (bytes[at] !== QUOTE || keyEnd < 0) throw UNEXPECTED;
    const key = JSON.parse(text(at, keyEnd));
    // A name given twice: the last one counts, as JSON.parse has it.
    if (seen.has(key)) throw UNEXPECTED;
    seen.add(key);
    at = space(expect(space(keyEnd), COLON));
    let value;
    if ((key === "edges" || key === "nodes") && bytes[at] === OPEN_ARRAY) {
      if (key === "edges" && isDigit(bytes[space(at + 1)])) {
        // Digits, commas and white space alone make a valid array of
        // places, so its first closing bracket ends it; what lies between
        // is checked as it is read.
        const close = bytes.indexOf(CLOSE_ARRAY, at);
        if (close < 0) throw UNEXPECTED;
        places = { open: at, end: close + 1, elsewhere: placesElsewhere?.(bytes.subarray(at, close + 1)) ?? null };
        at = close + 1;
      } else {
        const read = key === "nodes" ? await readItems(at, node) : await readEdges(at);
        if (stopped) return null;
        ({ value, at } = read);
        if (key === "nodes") nodesRead();
      }
    } else {
      const end = valueEnd(bytes, at, n);
      if (end < 0) throw UNEXPECTED;
      value = JSON.parse(text(at, end));
      at = end;
    }
    Object.defineProperty(root, key, { value, writable: true, enumerable: true, configurable: true });
    at = space(at);
    if (bytes[at] === CLOSE_OBJECT) break;
    at = space(expect(at, COMMA));
  }
  if (space(at + 1) !== n || !seen.has("edges") || !seen.has("nodes")) throw UNEXPECTED;
  if (places) root.edges = placeTable(await places.elsewhere) ?? (await readPlacesHere(places));
  if (stopped) return null;
  if (root.edges?.places) nameEnds(root.edges, root.nodes, root.relations);
  return root;

  // An edges array of places (see GRAPH_ARGS) into an edge table whose
  // ends are named once the nodes are in: only plain numbers, three an
  // edge, are taken here.
  async function readPlacesHere({ open, end }) {
    const table = createEdgeTable(Math.max(1024, Math.floor(n / 16)));
    table.places = true;
    const run = { at: open + 1, done: false };
    for (;;) {
      readPlaceRun(bytes, run, table, PLACES_PER_LOOK);
      if (run.done) break;
      if (await breathe()) return null;
    }
    if (run.at !== end) throw UNEXPECTED;
    return table;
  }

  // The place of the first } from at that the bytes ,{" follow, or -1.
  function quickCut(at) {
    for (let p = bytes.indexOf(CLOSE_OBJECT, at); p >= 0 && p + 3 < n; p = bytes.indexOf(CLOSE_OBJECT, p + 1)) {
      if (bytes[p + 1] === COMMA && bytes[p + 2] === OPEN_OBJECT && bytes[p + 3] === QUOTE) return p;
    }
    return -1;
  }

  // An array's items parsed as JSON in pieces of about pieceBytes, cut
  // between items, each passed through map as soon as its piece is found.
  async function readItems(open, map) {
    const items = [];
    let depth = 0;
    let p = open;
    let from = open + 1;
    // Each piece's bytes between brackets of its own, decoded as one text:
    // a piece and its brackets joined would be copied once more.
    let piece = new Uint8Array(0);
    const parsePiece = (to) => {
      if (piece.length < to - from + 2) piece = new Uint8Array(to - from + 2);
      piece[0] = OPEN_ARRAY;
      piece.set(bytes.subarray(from, to), 1);
      piece[to - from + 1] = CLOSE_ARRAY;
      return JSON.parse(decoder.decode(piece.subarray(0, to - from + 2)));
    };
    const takeParsed = (parsed, to) => {
      for (let k = 0; k < parsed.length; k++) items.push(map(parsed[k]));
      from = to + 1;
    };
    const take = (to) => takeParsed(parsePiece(to), to);
    // Pieces are first cut where one object ends and the next begins, as
    // the program lays nodes out: at the bytes },{" found without reading
    // those between. A string may hold them too, before its closing quote,
    // and so may an array of objects within an item; a piece cut there is
    // no JSON, and the rest is read the careful way below.
    for (let cut = quickCut(from + pieceBytes); cut >= 0; cut = quickCut(from + pieceBytes)) {
      let parsed;
      try {
        parsed = parsePiece(cut + 1);
      } catch (error) {
        if (error instanceof SyntaxError) break;
        throw error;
      }
      takeParsed(parsed, cut + 1);
      p = from;
      depth = 1;
      if (await breathe()) return null;
    }
    for (;;) {
      if (p >= n) throw UNEXPECTED;
      const stop = Math.min(n, p + SCAN_BYTES);
      let cut = -1;
      let close = -1;
      for (; p < stop; p++) {
        const c = bytes[p];
        if (c === QUOTE) {
          const end = stringEnd(bytes, p, n);
          if (end < 0) throw UNEXPECTED;
          p = end - 1;
        } else if (c === OPEN_ARRAY || c === OPEN_OBJECT) depth++;
        else if (c === CLOSE_ARRAY || c === CLOSE_OBJECT) {
          if (--depth === 0) {
            close = p;
            break;
          }
        } else if (c === COMMA && depth === 1 && p - from >= pieceBytes) {
          cut = p++;
          break;
        }
      }
      if (await breathe()) return null;
      if (cut < 0 && close < 0) continue;
      take(cut >= 0 ? cut : close);
      if (close >= 0) return { value: items, at: close + 1 };
      if (await breathe()) return null;
    }
  }

  // The edges array into an edge table: the ids and relations found by
  // their bytes, each decoded once. An edge not laid out as an object of
  // plain strings (an escape, an id of another type, a missing end) is
  // parsed on its own and taken as the objects are.
  async function readEdges(open) {
    const table = createEdgeTable(Math.max(1024, Math.floor(n / 96)));
    const decode = (from, to) => decoder.decode(bytes.subarray(from, to));
    const words = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const ends = byteNames(bytes, words, table.ends, decode);
    const relations = byteNames(bytes, words, table.relations, decode);
    let lastFrom = -1;
    let lastTo = -1;
    let lastSource = -1;
    let lastRelationFrom = -1;
    let lastRelationTo = -1;
    let lastRelation = -1;
    const edge = { source: -1, sourceEnd: 0, target: -1, targetEnd: 0, relation: -1, relationEnd: 0 };
    let p = space(open + 1);
    if (bytes[p] === CLOSE_ARRAY) return { value: table, at: p + 1 };
    for (let count = 1; ; count++) {
      let end = readSentEdge(bytes, words, p, n, edge);
      if (end < 0) end = readEdge(bytes, p, n, edge);
      if (end < 0) {
        const whole = valueEnd(bytes, p, n);
        if (whole < 0) throw UNEXPECTED;
        addEdgeObjects(table, [JSON.parse(text(p, whole))], 0, 1);
        p = whole;
      } else {
        let source;
        if (edge.sourceEnd - edge.source === lastTo - lastFrom && sameBytes(bytes, words, edge.source, lastFrom, lastTo - lastFrom)) source = lastSource;
        else {
          source = ends.number(edge.source, edge.sourceEnd);
          lastFrom = edge.source;
          lastTo = edge.sourceEnd;
          lastSource = source;
        }
        const target = ends.number(edge.target, edge.targetEnd);
        let relation;
        if (edge.relation < 0) relation = table.relationNumber("");
        else if (edge.relationEnd - edge.relation === lastRelationTo - lastRelationFrom && sameBytes(bytes, words, edge.relation, lastRelationFrom, lastRelationTo - lastRelationFrom)) relation = lastRelation;
        else {
          relation = relations.number(edge.relation, edge.relationEnd);
          lastRelationFrom = edge.relation;
          lastRelationTo = edge.relationEnd;
          lastRelation = relation;
        }
        pushEdge(table, source, target, relation);
        p = end;
      }
      p = space(p);
      if (bytes[p] === CLOSE_ARRAY) return { value: table, at: p + 1 };
      p = space(expect(p, COMMA));
      if (count % EDGES_PER_LOOK === 0 && (await breathe())) return null;
    }
  }
}

/**
 * The edges of an array of places alone (`bytes` from its opening bracket
 * to its closing one), read in one go, as { source, target, relation,
 * count }: arrays of count numbers; null for bytes that are no such array.
 */
export function readPlaceArray(bytes) {
  if (bytes[0] !== OPEN_ARRAY) return null;
  const table = createEdgeTable(Math.max(1024, Math.floor(bytes.length / 16)));
  const run = { at: 1, done: false };
  try {
    while (!run.done) readPlaceRun(bytes, run, table, Infinity);
  } catch (error) {
    if (error === UNEXPECTED) return null;
    throw error;
  }
  if (run.at !== bytes.length) return null;
  const { count } = table;
  return { source: table.source.slice(0, count), target: table.target.slice(0, count), relation: table.relation.slice(0, count), count };
}

// What readPlaceArray answered, as the edge table of places it stands for.
function placeTable(read) {
  if (!read) return null;
  return Object.assign(createEdgeTable(1), { source: read.source, target: read.target, relation: read.relation, count: read.count, places: true });
}

// Up to `most` edges of an array of places into table, from run.at, the
// place after the array's opening bracket or a comma between edges; run.at
// is then past the last one read, and run.done set once past the closing
// bracket. Throws UNEXPECTED where the text is not three plain numbers an
// edge. One pass over the bytes, as this is the answer's longest part.
function readPlaceRun(bytes, run, table, most) {
  let p = run.at;
  let value = 0;
  let digits = 0;
  // A space after a number's digits: another digit would be a second one.
  let ended = false;
  let j = 0;
  let source = 0;
  let target = 0;
  for (let count = 0; ; ) {
    const c = bytes[p++];
    if (c >= DIGIT_ZERO && c <= DIGIT_NINE) {
      if (ended || (digits === 1 && value === 0)) throw UNEXPECTED;
      value = value * 10 + (c - DIGIT_ZERO);
      digits++;
      if (value > MAX_PLACE) throw UNEXPECTED;
    } else if (c === COMMA || c === CLOSE_ARRAY) {
      if (digits === 0 || (c === CLOSE_ARRAY && j < 2)) throw UNEXPECTED;
      if (j === 0) source = value;
      else if (j === 1) target = value;
      else pushEdge(table, source, target, value);
      value = 0;
      digits = 0;
      ended = false;
      if (j < 2) j++;
      else {
        j = 0;
        if (c === CLOSE_ARRAY || ++count === most) {
          run.at = p;
          run.done = c === CLOSE_ARRAY;
          return;
        }
      }
    } else if (isSpace(c)) ended = digits > 0;
    else throw UNEXPECTED;
  }
}

const DIGIT_ZERO = 0x30;
const DIGIT_NINE = 0x39;
const isDigit = (c) => c >= DIGIT_ZERO && c <= DIGIT_NINE;
// The largest place an edge table holds.
const MAX_PLACE = 0x7fffffff;

const SOURCE = [0x73, 0x6f, 0x75, 0x72, 0x63, 0x65];
const TARGET = [0x74, 0x61, 0x72, 0x67, 0x65, 0x74];
const RELATION = [0x72, 0x65, 0x6c, 0x61, 0x74, 0x69, 0x6f, 0x6e];

// The bytes between an edge's strings as the program sends them, each
// read as big-endian words of four (and the bytes left over).
const wordsOf = (text) => {
  const bytes = new TextEncoder().encode(text);
  const view = new DataView(bytes.buffer);
  const words = [];
  for (let k = 0; k + 4 <= bytes.length; k += 4) words.push(view.getInt32(k));
  return { length: bytes.length, words, rest: Array.from(bytes.subarray(words.length * 4)) };
};
const BEFORE_RELATION = wordsOf('{"relation":"');
const BEFORE_SOURCE = wordsOf('","source":"');
const BEFORE_TARGET = wordsOf('","target":"');

function matches(bytes, words, p, n, expected) {
  if (p + expected.length > n) return false;
  const w = expected.words;
  for (let k = 0; k < w.length; k++) if (words.getInt32(p + 4 * k) !== w[k]) return false;
  const r = expected.rest;
  const at = p + 4 * w.length;
  for (let k = 0; k < r.length; k++) if (bytes[at + k] !== r[k]) return false;
  return true;
}

// The end of the string starting at p (after its opening quote) when it
// has no escape and no control character, else -1.
function plainStringEnd(bytes, p, n) {
  for (; p < n; p++) {
    const c = bytes[p];
    if (c === QUOTE) return p;
    if (c === BACKSLASH || c < 0x20) return -1;
  }
  return -1;
}

// An edge laid out exactly as the program sends it, {"relation":"…",
// "source":"…","target":"…"} with plain strings, read as readEdge does;
// -1 for any other (readEdge then reads it).
function readSentEdge(bytes, words, p, n, edge) {
  if (!matches(bytes, words, p, n, BEFORE_RELATION)) return -1;
  const relation = p + BEFORE_RELATION.length;
  const relationEnd = plainStringEnd(bytes, relation, n);
  if (relationEnd < 0 || !matches(bytes, words, relationEnd, n, BEFORE_SOURCE)) return -1;
  const source = relationEnd + BEFORE_SOURCE.length;
  const sourceEnd = plainStringEnd(bytes, source, n);
  if (sourceEnd < 0 || !matches(bytes, words, sourceEnd, n, BEFORE_TARGET)) return -1;
  const target = sourceEnd + BEFORE_TARGET.length;
  const targetEnd = plainStringEnd(bytes, target, n);
  if (targetEnd < 0 || targetEnd + 1 >= n || bytes[targetEnd + 1] !== CLOSE_OBJECT) return -1;
  edge.relation = relation;
  edge.relationEnd = relationEnd;
  edge.source = source;
  edge.sourceEnd = sourceEnd;
  edge.target = target;
  edge.targetEnd = targetEnd;
  return targetEnd + 2;
}

function isKey(bytes, from, length, name) {
  if (length !== name.length) return false;
  for (let k = 0; k < length; k++) if (bytes[from + k] !== name[k]) return false;
  return true;
}

// One edge object at p whose members source, target and (if there) relation
// are strings without escapes: their byte ranges (within the quotes) into
// `edge`, the last of a name given twice, as JSON.parse has it. Answers
// the place after the object, or -1 for any other value.
function readEdge(bytes, p, n, edge) {
  if (bytes[p] !== OPEN_OBJECT) return -1;
  edge.source = edge.target = edge.relation = -1;
  p++;
  for (;;) {
    while (p < n && isSpace(bytes[p])) p++;
    if (bytes[p] !== QUOTE) return -1;
    const keyFrom = ++p;
    while (p < n && bytes[p] !== QUOTE) {
      if (bytes[p] === BACKSLASH) return -1;
      p++;
    }
    if (p >= n) return -1;
    const keyLength = p - keyFrom;
    p++;
    while (p < n && isSpace(bytes[p])) p++;
    if (bytes[p] !== COLON) return -1;
    p++;
    while (p < n && isSpace(bytes[p])) p++;
    const first = bytes[keyFrom];
    const which =
      first === 0x73 && isKey(bytes, keyFrom, keyLength, SOURCE) ? 1 : first === 0x74 && isKey(bytes, keyFrom, keyLength, TARGET) ? 2 : first === 0x72 && isKey(bytes, keyFrom, keyLength, RELATION) ? 3 : 0;
    if (which === 0) {
      p = valueEnd(bytes, p, n);
      if (p < 0) return -1;
    } else {
      if (bytes[p] !== QUOTE) return -1;
      const from = ++p;
      p = plainStringEnd(bytes, p, n);
      if (p < 0) return -1;
      if (which === 1) {
        edge.source = from;
        edge.sourceEnd = p;
      } else if (which === 2) {
        edge.target = from;
        edge.targetEnd = p;
      } else {
        edge.relation = from;
        edge.relationEnd = p;
      }
      p++;
    }
    while (p < n && isSpace(bytes[p])) p++;
    if (bytes[p] === CLOSE_OBJECT) break;
    if (bytes[p] !== COMMA) return -1;
    p++;
  }
  return edge.source < 0 || edge.target < 0 ? -1 : p + 1;
}

// The place after the string whose opening quote is at p, or -1.
function stringEnd(bytes, p, n) {
  for (p++; p < n; p++) {
    const c = bytes[p];
    if (c === BACKSLASH) p++;
    else if (c === QUOTE) return p + 1;
  }
  return -1;
}

// The place after the JSON value starting at p, or -1 when it does not end.
function valueEnd(bytes, p, n) {
  let depth = 0;
  for (; p < n; p++) {
    const c = bytes[p];
    if (c === QUOTE) {
      const end = stringEnd(bytes, p, n);
      if (end < 0) return -1;
      if (depth === 0) return end;
      p = end - 1;
    } else if (c === OPEN_ARRAY || c === OPEN_OBJECT) depth++;
    else if (c === CLOSE_ARRAY || c === CLOSE_OBJECT) {
      if (depth === 0) return p;
      if (--depth === 0) return p + 1;
    } else if (depth === 0 && (c === COMMA || isSpace(c))) return p;
  }
  return depth === 0 ? p : -1;
}

// Compared four bytes at a time (`words` is a view of the same bytes),
// then the last few one by one.
function sameBytes(bytes, words, a, b, length) {
  let k = 0;
  for (; k + 4 <= length; k += 4) if (words.getInt32(a + k) !== words.getInt32(b + k)) return false;
  for (; k < length; k++) if (bytes[a + k] !== bytes[b + k]) return false;
  return true;
}

// Names found by their bytes: number(from, to) answers the number of the
// text bytes[from..to) in names, adding its decoded text the first time.
// An open-addressed table of the hashes; each name's first bytes are
// where its later ones are compared.
function byteNames(bytes, words, names, decode) {
  let size = 4096;
  let slots = new Int32Array(size);
  let starts = new Int32Array(1024);
  let lengths = new Int32Array(1024);
  let hashes = new Int32Array(1024);
  let numbers = new Int32Array(1024);
  let count = 0;
  const grow = (old) => {
    const made = new Int32Array(old.length * 2);
    made.set(old);
    return made;
  };
  const place = (hash) => {
    let i = hash & (size - 1);
    while (slots[i] !== 0) i = (i + 1) & (size - 1);
    return i;
  };
  const number = (from, to) => {
    const length = to - from;
    let hash = 0x811c9dc5 ^ length;
    let k = from;
    for (; k + 4 <= to; k += 4) hash = Math.imul(hash ^ words.getInt32(k), 0x01000193) ^ (hash >>> 15);
    for (; k < to; k++) hash = Math.imul(hash ^ bytes[k], 0x01000193);
    hash ^= hash >>> 16;
    let i = hash & (size - 1);
    for (;;) {
      const slot = slots[i];
      if (slot === 0) break;
      const e = slot - 1;
      if (hashes[e] === hash && lengths[e] === length && sameBytes(bytes, words, starts[e], from, length)) return numbers[e];
      i = (i + 1) & (size - 1);
    }
    if (count === starts.length) {
      starts = grow(starts);
      lengths = grow(lengths);
      hashes = grow(hashes);
      numbers = grow(numbers);
    }
    const e = count++;
    starts[e] = from;
    lengths[e] = length;
    hashes[e] = hash;
    numbers[e] = names.length;
    names.push(decode(from, to));
    slots[i] = e + 1;
    if (count * 2 > size) {
      size *= 2;
      slots = new Int32Array(size);
      for (let k = 0; k < count; k++) slots[place(hashes[k])] = k + 1;
    }
    return numbers[e];
  };
  return { number };
}
