// Reading a large JSON answer of the web mode without one long task: a pass over its bytes finds its big arrays (the answer itself, or arrays that are members of the answering object) and where they may be cut between elements, then the pieces are parsed; both a slice at a time between pauses.

import { pauseTask } from "./graph/slices.js";
import { BACKSLASH, CLOSE_ARRAY, CLOSE_OBJECT, COLON, COMMA, isSpace, OPEN_ARRAY, OPEN_OBJECT, QUOTE } from "./json-bytes.js";

// Answers from this size on are read in slices.
export const SLICED_FROM = 1024 * 1024;
const PIECE_BYTES = 512 * 1024;
const SCAN_BYTES = 1024 * 1024;

// The scan's place, carried from one range of bytes to the next.
function startScan(bytes, pieceBytes) {
  let first = 0;
  while (first < bytes.length && isSpace(bytes[first])) first++;
  const root = bytes[first];
  if (root !== OPEN_ARRAY && root !== OPEN_OBJECT) return null;
  return { bytes, pieceBytes, at: first, depth: 0, inString: false, stringStart: 0, key: null, ended: false, wrong: false, array: null, arrays: [], rootIsArray: root === OPEN_ARRAY };
}

// Goes on until `until` or the end of the answer's value; marks the scan
// wrong where no piece could be placed safely (a member's name with an
// escape or used twice for a cut array, anything after the value).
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
      const isMember = c === OPEN_ARRAY && ((depth === 1 && scan.rootIsArray) || (depth === 2 && !scan.rootIsArray));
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

// The member names of the cut arrays, decoded; null when one has an escape
// or two are the same.
function namesOf(scan, decoder) {
  const names = new Set();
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

// The bytes of a body of about `size` bytes (its stated length, which a
// compressed transfer may make too small), taken as they come with a pause
// whenever budgetMs has passed.
export async function readInSlices(body, size, { budgetMs = 8, now = () => performance.now(), pause = pauseTask } = {}) {
  const reader = body.getReader();
  let bytes = new Uint8Array(Math.max(1, size));
  let length = 0;
  let sliceStart = now();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return bytes.subarray(0, length);
    if (length + value.length > bytes.length) {
      const grown = new Uint8Array(Math.max(2 * bytes.length, length + value.length));
      grown.set(bytes.subarray(0, length));
      bytes = grown;
    }
    bytes.set(value, length);
    length += value.length;
    if (now() - sliceStart >= budgetMs) {
      await pause();
      sliceStart = now();
    }
  }
}

/**
 * The value of the JSON text in `bytes`, as JSON.parse gives it, read a
 * slice at a time: budgetMs of work, then pause(). A text whose arrays
 * cannot be cut safely is parsed whole.
 */
export async function parseInSlices(bytes, { pieceBytes = PIECE_BYTES, budgetMs = 8, now = () => performance.now(), pause = pauseTask } = {}) {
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
