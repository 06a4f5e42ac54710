// The coloured layer's lines cut into pieces that highlight on their own, and which pieces a new render can keep, so a keystroke lays out only what it changed.
import { highlightRange, isOpenEndedLine } from "./highlight-rules.js";

// The pieces of the lines [first, last): each ends at a line that no line rule
// can run past, so its HTML (with the fenced-code and front-matter spans it is
// inside of opened and closed around it) does not depend on its neighbours'
// text but only on the state carried in, which highlightRange works out.
export function layerPieces(text, starts, tags, first, last) {
  const end = (i) => (i + 1 < starts.length ? starts[i + 1] : text.length);
  const pieces = [];
  let from = starts[first];
  for (let i = first; i < last; i++) {
    const lineEnd = i + 1 < starts.length ? starts[i + 1] - 1 : text.length;
    if (i + 1 < last && isOpenEndedLine(text.slice(starts[i], lineEnd))) continue;
    const to = end(i);
    pieces.push(highlightRange(text, tags, from, to));
    from = to;
  }
  return pieces;
}

// For each new piece, the index of an old piece of the same HTML whose element
// it can keep (in order), or -1 for a piece to create. The common head and
// tail are kept first, so an edit replaces only the pieces it touched; in
// between, a piece is kept when it reappears further on (a scroll or an
// inserted line shifts the rest).
export function matchPieces(old, next) {
  const reuse = new Array(next.length).fill(-1);
  let head = 0;
  while (head < old.length && head < next.length && old[head] === next[head]) reuse[head] = head++;
  let tail = 0;
  while (tail < old.length - head && tail < next.length - head && old[old.length - 1 - tail] === next[next.length - 1 - tail]) {
    reuse[next.length - 1 - tail] = old.length - 1 - tail;
    tail++;
  }
  const where = new Map();
  for (let j = head; j < old.length - tail; j++) {
    if (!where.has(old[j])) where.set(old[j], []);
    where.get(old[j]).push(j);
  }
  let from = head;
  for (let i = head; i < next.length - tail; i++) {
    const spots = where.get(next[i]);
    while (spots?.length && spots[0] < from) spots.shift();
    if (!spots?.length) continue;
    reuse[i] = spots.shift();
    from = reuse[i] + 1;
  }
  return reuse;
}
