// Generated from ui-src/ by tests/ui/build-app.mjs (esbuild); edit ui-src/, then rebuild with `node tests/ui/build-app.mjs`.
(() => {
  // ui-src/graph/slices.js
  async function loopInSlices(count, size, next, { budgetMs = 8, now = () => performance.now(), pause = pauseTask, cancelled = () => false, slice = { start: now() } } = {}) {
    let range = Math.min(size, FIRST_RANGE);
    for (let from = 0; from < count; ) {
      if (now() - slice.start >= budgetMs) {
        await pause();
        if (cancelled()) return false;
        slice.start = now();
      }
      const to = Math.min(count, from + range);
      if (range < size) {
        const began = now();
        next(from, to);
        if (now() - began < budgetMs / 8) range = Math.min(size, range * 2);
      } else next(from, to);
      from = to;
    }
    return true;
  }
  var FIRST_RANGE = 1024;
  var channel = null;
  var waiting = [];
  function pauseTask() {
    if (typeof MessageChannel !== "function") return new Promise((resolve) => setTimeout(resolve, 0));
    if (!channel) {
      channel = new MessageChannel();
      channel.port1.onmessage = () => {
        waiting.shift()?.();
        if (waiting.length === 0) channel.port1.unref?.();
      };
    }
    return new Promise((resolve) => {
      waiting.push(resolve);
      channel.port1.ref?.();
      channel.port2.postMessage(null);
    });
  }

  // ui-src/json-bytes.js
  var QUOTE = 34;
  var BACKSLASH = 92;
  var COMMA = 44;
  var COLON = 58;
  var OPEN_ARRAY = 91;
  var CLOSE_ARRAY = 93;
  var OPEN_OBJECT = 123;
  var CLOSE_OBJECT = 125;
  var isSpace = (c) => c === 32 || c === 10 || c === 13 || c === 9;

  // ui-src/answer-read.js
  var SLICED_FROM = 1024 * 1024;
  var PIECE_BYTES = 512 * 1024;
  var SCAN_BYTES = 1024 * 1024;
  function startScan(bytes, pieceBytes) {
    let first = 0;
    while (first < bytes.length && isSpace(bytes[first])) first++;
    const root = bytes[first];
    if (root !== OPEN_ARRAY && root !== OPEN_OBJECT) return null;
    return { bytes, pieceBytes, at: first, depth: 0, inString: false, stringStart: 0, key: null, ended: false, wrong: false, array: null, arrays: [], rootIsArray: root === OPEN_ARRAY };
  }
  function scanTo(scan, until) {
    const { bytes } = scan;
    let { at, depth, inString } = scan;
    for (; at < until && !scan.ended; at++) {
      const c = bytes[at];
      if (inString) {
        if (c === BACKSLASH) at++;
        else if (c === QUOTE) {
          inString = false;
          if (depth === 1 && !scan.rootIsArray) scan.lastString = [scan.stringStart, at + 1];
        }
        continue;
      }
      if (c === QUOTE) {
        inString = true;
        scan.stringStart = at;
      } else if (c === COLON && depth === 1) scan.key = scan.lastString;
      else if (c === OPEN_ARRAY || c === OPEN_OBJECT) {
        depth++;
        const isMember = c === OPEN_ARRAY && (depth === 1 && scan.rootIsArray || depth === 2 && !scan.rootIsArray);
        if (isMember) scan.array = { key: scan.rootIsArray ? null : scan.key, open: at, close: 0, cuts: [], depth, lastCut: at };
      } else if (c === CLOSE_ARRAY || c === CLOSE_OBJECT) {
        depth--;
        const array = scan.array;
        if (array && depth === array.depth - 1) {
          array.close = at;
          if (at - array.open >= scan.pieceBytes) scan.arrays.push(array);
          scan.array = null;
        }
        if (depth === 0) scan.ended = true;
      } else if (c === COMMA && scan.array && depth === scan.array.depth && at - scan.array.lastCut >= scan.pieceBytes) {
        scan.array.cuts.push(at);
        scan.array.lastCut = at;
      }
    }
    Object.assign(scan, { at, depth, inString });
    if (scan.ended) {
      for (let k = at; k < bytes.length; k++) if (!isSpace(bytes[k])) scan.wrong = true;
    }
  }
  function namesOf(scan, decoder) {
    const names = /* @__PURE__ */ new Set();
    for (const array of scan.arrays) {
      if (array.key === null) continue;
      const [from, to] = array.key;
      const raw = scan.bytes.subarray(from, to);
      if (raw.includes(BACKSLASH)) return null;
      array.name = decoder.decode(raw.subarray(1, raw.length - 1));
      if (names.has(array.name)) return null;
      names.add(array.name);
    }
    return names;
  }
  async function parseInSlices(bytes, { pieceBytes = PIECE_BYTES, budgetMs = 8, now = () => performance.now(), pause = pauseTask } = {}) {
    const decoder = new TextDecoder();
    const text = (from, to) => decoder.decode(bytes.subarray(from, to));
    let sliceStart = now();
    const breathe = async () => {
      if (now() - sliceStart < budgetMs) return;
      await pause();
      sliceStart = now();
    };
    const scan = startScan(bytes, pieceBytes);
    if (!scan) return JSON.parse(text(0, bytes.length));
    while (!scan.ended && scan.at < bytes.length) {
      scanTo(scan, Math.min(bytes.length, scan.at + SCAN_BYTES));
      await breathe();
    }
    if (!scan.ended || scan.wrong || scan.arrays.length === 0 || !namesOf(scan, decoder)) return JSON.parse(text(0, bytes.length));
    let outline = "";
    let at = 0;
    for (const array of scan.arrays) {
      outline += text(at, array.open + 1);
      at = array.close;
    }
    let root = JSON.parse(outline + text(at, bytes.length));
    for (const array of scan.arrays) {
      const items = [];
      let from = array.open + 1;
      for (const to of array.cuts.concat(array.close)) {
        const parsed = JSON.parse("[" + text(from, to) + "]");
        for (let k = 0; k < parsed.length; k++) items.push(parsed[k]);
        from = to + 1;
        await breathe();
      }
      if (array.key === null) root = items;
      else Object.defineProperty(root, array.name, { value: items, writable: true, enumerable: true, configurable: true });
    }
    return root;
  }

  // ui-src/graph/model.js
  function createEdgeTable(capacity = 1024) {
    const table = {
      count: 0,
      source: new Int32Array(Math.max(1, capacity)),
      target: new Int32Array(Math.max(1, capacity)),
      relation: new Int32Array(Math.max(1, capacity)),
      ends: [],
      relations: []
    };
    const endNumbers = /* @__PURE__ */ new Map();
    const relationNumbers = /* @__PURE__ */ new Map();
    const number = (numbers, names, text) => {
      let n = numbers.get(text);
      if (n === void 0) {
        n = names.length;
        names.push(text);
        numbers.set(text, n);
      }
      return n;
    };
    table.endNumber = (id) => number(endNumbers, table.ends, id);
    table.relationNumber = (name) => number(relationNumbers, table.relations, name);
    return table;
  }
  function pushEdge(table, source, target, relation) {
    if (table.count === table.source.length) {
      const grow = (old) => {
        const made = new Int32Array(old.length * 2);
        made.set(old);
        return made;
      };
      table.source = grow(table.source);
      table.target = grow(table.target);
      table.relation = grow(table.relation);
    }
    table.source[table.count] = source;
    table.target[table.count] = target;
    table.relation[table.count] = relation;
    table.count++;
  }
  function addEdgeObjects(table, rawEdges, from, to) {
    let lastSource = table.lastSource;
    let lastNumber = table.lastSourceNumber;
    for (let k = from; k < to; k++) {
      const e = rawEdges[k];
      if (e.source !== lastSource || lastNumber === void 0) {
        lastSource = e.source;
        lastNumber = table.endNumber(typeof e.source === "string" ? e.source : String(e.source));
      }
      pushEdge(table, lastNumber, table.endNumber(typeof e.target === "string" ? e.target : String(e.target)), table.relationNumber(String(e.relation ?? "")));
    }
    table.lastSource = lastSource;
    table.lastSourceNumber = lastNumber;
  }
  var NO_TAGS = Object.freeze([]);
  var isText = (value) => typeof value === "string";
  function nodeIdOf(n) {
    if (n === null || typeof n !== "object") throw new TypeError("a graph node is no object");
    return isText(n.id) ? n.id : String(n.id);
  }
  function createEdgeBuilder(rawEdges, indexById, nodeCount) {
    const fromObjects = Array.isArray(rawEdges);
    const table = fromObjects || !rawEdges?.ends ? createEdgeTable(fromObjects ? rawEdges.length : 1) : rawEdges;
    const objects = fromObjects ? rawEdges : [];
    const edges = { count: 0, source: null, target: null, relation: null, relations: table.relations };
    let endNode = null;
    let endsAreNodes = true;
    let edgesAt = null;
    let next = null;
    const stages = [
      { count: () => objects.length, size: 8192, run: (from, to) => addEdgeObjects(table, objects, from, to) },
      {
        count: () => table.ends.length,
        size: 16384,
        begin() {
          endNode = new Int32Array(table.ends.length);
        },
        run(from, to) {
          for (let e = from; e < to; e++) {
            endNode[e] = indexById.get(table.ends[e]) ?? -1;
            if (endNode[e] !== e) endsAreNodes = false;
          }
        }
      },
      {
        count: () => endsAreNodes ? 0 : table.count,
        size: 65536,
        begin() {
          if (endsAreNodes) {
            const exact = (array) => array.length === table.count ? array : array.slice(0, table.count);
            edges.source = exact(table.source);
            edges.target = exact(table.target);
            edges.relation = exact(table.relation);
            edges.count = table.count;
            return;
          }
          edges.source = new Int32Array(table.count);
          edges.target = new Int32Array(table.count);
          edges.relation = new Int32Array(table.count);
        },
        run(from, to) {
          const { source, target, relation } = table;
          let m = edges.count;
          for (let k = from; k < to; k++) {
            const s = endNode[source[k]];
            const t = endNode[target[k]];
            if (s < 0 || t < 0) continue;
            edges.source[m] = s;
            edges.target[m] = t;
            edges.relation[m] = relation[k];
            m++;
          }
          edges.count = m;
        }
      },
      // The edges at each node, in edge order, an edge from a node to itself
      // once: node i's edge numbers are list[start[i]] up to list[start[i +
      // 1]]. Counted, then filled.
      {
        count: () => edges.count,
        size: 262144,
        begin() {
          edgesAt = { start: new Int32Array(nodeCount() + 1), list: null };
        },
        run(from, to) {
          const { start } = edgesAt;
          for (let k = from; k < to; k++) {
            start[edges.source[k] + 1]++;
            if (edges.target[k] !== edges.source[k]) start[edges.target[k] + 1]++;
          }
        }
      },
      {
        count: () => edges.count,
        size: 131072,
        begin() {
          const { start } = edgesAt;
          const count = nodeCount();
          for (let i = 0; i < count; i++) start[i + 1] += start[i];
          edgesAt.list = new Int32Array(start[count]);
          next = start.slice(0, count);
        },
        run(from, to) {
          const { list } = edgesAt;
          for (let k = from; k < to; k++) {
            const s = edges.source[k];
            const t = edges.target[k];
            list[next[s]++] = k;
            if (t !== s) list[next[t]++] = k;
          }
        }
      }
    ];
    return { stages, edgesAtStages: stages.slice(-2), result: () => ({ edges, edgesAt }) };
  }

  // ui-src/graph/graph-answer.js
  var PIECE_BYTES2 = 512 * 1024;
  var SCAN_BYTES2 = 256 * 1024;
  var EDGES_PER_LOOK = 1024;
  var PLACES_PER_LOOK = 16384;
  var UNEXPECTED = /* @__PURE__ */ Symbol("unexpected");
  var NOT_LAID_OUT = /* @__PURE__ */ Symbol("not laid out");
  async function readGraphAnswer(bytes, { pieceBytes = PIECE_BYTES2, budgetMs = 8, now = () => performance.now(), pause = pauseTask, cancelled = () => false, node = (n) => n, nodesRead = () => {
  }, whole = true, places = null } = {}) {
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
      if (!await loopInSlices(nodes.length, 1024, adopt, { budgetMs, now, pause, cancelled })) return null;
      nodesRead();
    }
    return withPlacedEdges(parsed);
  }
  function withPlacedEdges(answer) {
    const { edges, nodes, relations } = answer ?? {};
    if (!Array.isArray(edges) || typeof edges[0] !== "number" || !Array.isArray(nodes)) return answer;
    const table = createEdgeTable(Math.floor(edges.length / 3));
    const isPlace = (value) => Number.isInteger(value) && value >= 0 && value <= MAX_PLACE;
    for (let k = 0; k + 3 <= edges.length; k += 3) if (isPlace(edges[k]) && isPlace(edges[k + 1]) && isPlace(edges[k + 2])) pushEdge(table, edges[k], edges[k + 1], edges[k + 2]);
    nameEnds(table, nodes, relations);
    return Object.assign(answer, { edges: table });
  }
  function nameEnds(table, nodes, relations) {
    table.ends = nodes.map(nodeIdOf);
    table.relations = Array.isArray(relations) ? relations.map(String) : [];
    const { source, target, relation } = table;
    let kept = 0;
    for (let k = 0; k < table.count; k++) {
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
    const root = {};
    const seen = /* @__PURE__ */ new Set();
    let places = null;
    let at = expect(space(0), OPEN_OBJECT);
    at = space(at);
    if (bytes[at] === CLOSE_OBJECT) throw UNEXPECTED;
    for (; ; ) {
      const keyEnd = stringEnd(bytes, at, n);
      if (bytes[at] !== QUOTE || keyEnd < 0) throw UNEXPECTED;
      const key = JSON.parse(text(at, keyEnd));
      if (seen.has(key)) throw UNEXPECTED;
      seen.add(key);
      at = space(expect(space(keyEnd), COLON));
      let value;
      if ((key === "edges" || key === "nodes") && bytes[at] === OPEN_ARRAY) {
        if (key === "edges" && isDigit(bytes[space(at + 1)])) {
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
    if (places) root.edges = placeTable(await places.elsewhere) ?? await readPlacesHere(places);
    if (stopped) return null;
    if (root.edges?.places) nameEnds(root.edges, root.nodes, root.relations);
    return root;
    async function readPlacesHere({ open, end }) {
      const table = createEdgeTable(Math.max(1024, Math.floor(n / 16)));
      table.places = true;
      const run = { at: open + 1, done: false };
      for (; ; ) {
        readPlaceRun(bytes, run, table, PLACES_PER_LOOK);
        if (run.done) break;
        if (await breathe()) return null;
      }
      if (run.at !== end) throw UNEXPECTED;
      return table;
    }
    function quickCut(at2) {
      for (let p = bytes.indexOf(CLOSE_OBJECT, at2); p >= 0 && p + 3 < n; p = bytes.indexOf(CLOSE_OBJECT, p + 1)) {
        if (bytes[p + 1] === COMMA && bytes[p + 2] === OPEN_OBJECT && bytes[p + 3] === QUOTE) return p;
      }
      return -1;
    }
    async function readItems(open, map) {
      const items = [];
      let depth = 0;
      let p = open;
      let from = open + 1;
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
      for (; ; ) {
        if (p >= n) throw UNEXPECTED;
        const stop = Math.min(n, p + SCAN_BYTES2);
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
        if (count % EDGES_PER_LOOK === 0 && await breathe()) return null;
      }
    }
  }
  function readPlaceArray(bytes) {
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
  function placeTable(read) {
    if (!read) return null;
    return Object.assign(createEdgeTable(1), { source: read.source, target: read.target, relation: read.relation, count: read.count, places: true });
  }
  function readPlaceRun(bytes, run, table, most) {
    let p = run.at;
    let value = 0;
    let digits = 0;
    let ended = false;
    let j = 0;
    let source = 0;
    let target = 0;
    for (let count = 0; ; ) {
      const c = bytes[p++];
      if (c >= DIGIT_ZERO && c <= DIGIT_NINE) {
        if (ended || digits === 1 && value === 0) throw UNEXPECTED;
        value = value * 10 + (c - DIGIT_ZERO);
        digits++;
        if (value > MAX_PLACE) throw UNEXPECTED;
      } else if (c === COMMA || c === CLOSE_ARRAY) {
        if (digits === 0 || c === CLOSE_ARRAY && j < 2) throw UNEXPECTED;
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
  var DIGIT_ZERO = 48;
  var DIGIT_NINE = 57;
  var isDigit = (c) => c >= DIGIT_ZERO && c <= DIGIT_NINE;
  var MAX_PLACE = 2147483647;
  var SOURCE = [115, 111, 117, 114, 99, 101];
  var TARGET = [116, 97, 114, 103, 101, 116];
  var RELATION = [114, 101, 108, 97, 116, 105, 111, 110];
  var wordsOf = (text) => {
    const bytes = new TextEncoder().encode(text);
    const view = new DataView(bytes.buffer);
    const words = [];
    for (let k = 0; k + 4 <= bytes.length; k += 4) words.push(view.getInt32(k));
    return { length: bytes.length, words, rest: Array.from(bytes.subarray(words.length * 4)) };
  };
  var BEFORE_RELATION = wordsOf('{"relation":"');
  var BEFORE_SOURCE = wordsOf('","source":"');
  var BEFORE_TARGET = wordsOf('","target":"');
  function matches(bytes, words, p, n, expected) {
    if (p + expected.length > n) return false;
    const w = expected.words;
    for (let k = 0; k < w.length; k++) if (words.getInt32(p + 4 * k) !== w[k]) return false;
    const r = expected.rest;
    const at = p + 4 * w.length;
    for (let k = 0; k < r.length; k++) if (bytes[at + k] !== r[k]) return false;
    return true;
  }
  function plainStringEnd(bytes, p, n) {
    for (; p < n; p++) {
      const c = bytes[p];
      if (c === QUOTE) return p;
      if (c === BACKSLASH || c < 32) return -1;
    }
    return -1;
  }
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
  function readEdge(bytes, p, n, edge) {
    if (bytes[p] !== OPEN_OBJECT) return -1;
    edge.source = edge.target = edge.relation = -1;
    p++;
    for (; ; ) {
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
      const which = first === 115 && isKey(bytes, keyFrom, keyLength, SOURCE) ? 1 : first === 116 && isKey(bytes, keyFrom, keyLength, TARGET) ? 2 : first === 114 && isKey(bytes, keyFrom, keyLength, RELATION) ? 3 : 0;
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
  function stringEnd(bytes, p, n) {
    for (p++; p < n; p++) {
      const c = bytes[p];
      if (c === BACKSLASH) p++;
      else if (c === QUOTE) return p + 1;
    }
    return -1;
  }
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
  function sameBytes(bytes, words, a, b, length) {
    let k = 0;
    for (; k + 4 <= length; k += 4) if (words.getInt32(a + k) !== words.getInt32(b + k)) return false;
    for (; k < length; k++) if (bytes[a + k] !== bytes[b + k]) return false;
    return true;
  }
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
      let i = hash & size - 1;
      while (slots[i] !== 0) i = i + 1 & size - 1;
      return i;
    };
    const number = (from, to) => {
      const length = to - from;
      let hash = 2166136261 ^ length;
      let k = from;
      for (; k + 4 <= to; k += 4) hash = Math.imul(hash ^ words.getInt32(k), 16777619) ^ hash >>> 15;
      for (; k < to; k++) hash = Math.imul(hash ^ bytes[k], 16777619);
      hash ^= hash >>> 16;
      let i = hash & size - 1;
      for (; ; ) {
        const slot = slots[i];
        if (slot === 0) break;
        const e2 = slot - 1;
        if (hashes[e2] === hash && lengths[e2] === length && sameBytes(bytes, words, starts[e2], from, length)) return numbers[e2];
        i = i + 1 & size - 1;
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
        for (let k2 = 0; k2 < count; k2++) slots[place(hashes[k2])] = k2 + 1;
      }
      return numbers[e];
    };
    return { number };
  }

  // ui-src/text.js
  var collator = null;
  function localeOrder() {
    collator ??= new Intl.Collator();
    return collator;
  }

  // ui-src/graph/graph-worker.js
  var NODES_PER_MESSAGE = 2048;
  var noPause = () => Promise.resolve();
  async function readAnswer(bytes, send, places = null) {
    const indexById = /* @__PURE__ */ new Map();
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
  function labelOrder(labels, compare = localeOrder().compare) {
    const sorter2 = createLabelSorter(compare);
    sorter2.add(labels);
    return sorter2.order();
  }
  function createLabelSorter(compare = localeOrder().compare) {
    const labels = [];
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
      }
    };
  }
  function answerMessage(data, send) {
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
  var placesWaited = null;
  var sorter = null;
  var askForPlaces = (send) => (bytes) => {
    const copy = bytes.slice();
    send({ kind: "places", bytes: copy.buffer }, [copy.buffer]);
    return new Promise((resolve) => placesWaited = resolve);
  };
  var workerScope = globalThis.WorkerGlobalScope;
  if (workerScope && globalThis instanceof workerScope) {
    const send = (message, transfer = []) => globalThis.postMessage(message, transfer);
    globalThis.onmessage = ({ data }) => answerMessage(data, send);
    send({ kind: "ready" });
  }
})();
