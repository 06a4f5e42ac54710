// The editor's coloured layer and its scroll thumb: the highlight kept under the text area, scrolled with it, and for big notes drawn only around the lines in view.
import { $, el } from "../dom.js";
import { blockTags, highlightMarkdown, lineStarts, safeWindow } from "./highlight-rules.js";
import { layerPieces, matchPieces } from "./layer-pieces.js";

// Above this size (about a screenful) laying out the coloured spans of the
// whole text costs more than a keystroke may (its cost grows with the spans,
// tens of ms at 10 KB): only the lines in view and a few around them are
// coloured; the layer holds the rest as plain text, which lays out the same
// and is left untouched while the edits stay in view.
export const BIG_NOTE_CHARS = 4000;
const MARGIN_LINES = 4;

const layer = () => $("editor-highlight");
const layerCode = () => layer().querySelector("code");

// The find bar, above this layer, marks its matches anew after every
// redraw of the text; start-up wires it here.
export const editorHighlightHooks = Object.seal({ redrawn: () => {} });

let windowed = null; // { text, starts, tags, above, middle, below, first, last, pieces, pieceEls }

function lineHeight(editor) {
  return parseFloat(getComputedStyle(editor).lineHeight) || 20;
}

export function updateEditorHighlight() {
  const editor = $("editor");
  const text = editor.value;
  if (text.length <= BIG_NOTE_CHARS) {
    windowed = null;
    // eslint-disable-next-line no-unsanitized/property -- highlightMarkdown escapes the text before it adds its own spans
    layerCode().innerHTML = highlightMarkdown(text) + "\n";
  } else {
    drawWindow(text);
  }
  editorHighlightHooks.redrawn();
  syncEditorHighlightScroll();
}

function ensureChunks(text) {
  if (!windowed) {
    // Blocks, each laid out on its own, so that a change in one leaves the
    // lines of the others as they were; every block but the last ends with a
    // line break, so the lines fall where they would in one run of text.
    const chunk = () => el("span", { className: "hl-chunk", style: { display: "block" } });
    windowed = { above: chunk(), middle: chunk(), below: chunk(), first: -1, last: -1, pieces: [], pieceEls: [] };
    layerCode().replaceChildren(windowed.above, windowed.middle, windowed.below);
  }
  if (windowed.text !== text) Object.assign(windowed, { text, starts: lineStarts(text), tags: blockTags(text) });
}

function setText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

function render(first, last) {
  const { text, starts, tags } = windowed;
  const win = safeWindow(text, starts, first, last);
  setText(windowed.above, text.slice(0, win.from));
  renderPieces(layerPieces(text, starts, tags, win.first, win.last));
  setText(windowed.below, win.to < text.length ? text.slice(win.to) + "\n" : text.endsWith("\n") ? "\n" : "");
  windowed.first = win.first;
  windowed.last = win.last;
}

// Lays out again only the pieces whose HTML changed: the coloured spans of a
// window cost most of a keystroke when all are replaced.
function renderPieces(pieces) {
  const { middle, pieces: old, pieceEls: oldEls } = windowed;
  const reuse = matchPieces(old, pieces);
  const kept = new Set(reuse);
  oldEls.forEach((node, j) => kept.has(j) || node.remove());
  let cursor = middle.firstChild;
  const els = pieces.map((html, i) => {
    if (reuse[i] >= 0) {
      cursor = oldEls[reuse[i]].nextSibling;
      return oldEls[reuse[i]];
    }
    const node = el("span", { className: "hl-piece", style: { display: "block" } });
    // eslint-disable-next-line no-unsanitized/property -- highlightRange escapes the text before it adds its own spans
    node.innerHTML = html;
    middle.insertBefore(node, cursor);
    return node;
  });
  Object.assign(windowed, { pieces, pieceEls: els });
}

// The logical line near content offset y, from the chunks as last laid out.
function estimateLine(y, lh) {
  const { above, middle, below, starts } = windowed;
  if (windowed.first < 0) return Math.floor(y / lh);
  const midTop = above.offsetHeight;
  const midBottom = midTop + middle.offsetHeight;
  if (y < midTop) return Math.floor((windowed.first * y) / Math.max(1, midTop));
  if (y <= midBottom) return windowed.first;
  const rest = starts.length - windowed.last;
  return windowed.last + Math.floor((rest * (y - midBottom)) / Math.max(1, below.offsetHeight));
}

function drawWindow(text, force = true) {
  const editor = $("editor");
  ensureChunks(text);
  const lh = lineHeight(editor);
  const rows = Math.ceil(editor.clientHeight / lh) + 1;
  const below = (line, extra) => line + rows + MARGIN_LINES * extra;
  const pad = parseFloat(getComputedStyle(editor).paddingTop) || 0;
  const y = Math.max(0, editor.scrollTop - pad);
  let first = windowed.first;
  let last = windowed.last;
  for (let attempt = 0; attempt < 4; attempt++) {
    if (force || attempt > 0 || first < 0) render(first < 0 ? 0 : first, last < 0 ? below(0, 1) : last);
    force = false;
    const top = windowed.above.offsetHeight;
    const bottom = top + windowed.middle.offsetHeight;
    const covered = top <= y && (bottom >= y + editor.clientHeight || windowed.last >= windowed.starts.length);
    if (covered) return;
    const line = estimateLine(y, lh);
    // Each miss widens the margins, so a poor estimate still converges.
    first = Math.max(0, line - MARGIN_LINES * 4 ** attempt);
    last = below(line, 4 ** attempt);
  }
}

export function syncEditorHighlightScroll() {
  const editor = $("editor");
  for (const overlay of [layer(), $("editor-find-highlight")]) {
    overlay.scrollTop = editor.scrollTop;
    overlay.scrollLeft = editor.scrollLeft;
  }
  if (windowed) {
    drawWindow(editor.value, false);
    layer().scrollTop = editor.scrollTop;
  }
  updateEditorScrollbar();
}

export function resetEditorScroll() {
  const editor = $("editor");
  editor.scrollTop = 0;
  editor.scrollLeft = 0;
  for (const overlay of [layer(), $("editor-find-highlight")]) {
    overlay.scrollTop = 0;
    overlay.scrollLeft = 0;
  }
}

// Thumb geometry: { hidden } or { height, top } in pixels.
export function thumbGeometry({ scrollHeight, clientHeight, scrollTop, trackHeight }) {
  if (scrollHeight <= clientHeight + 1) return { hidden: true };
  const height = Math.round(Math.max(30, (clientHeight / scrollHeight) * trackHeight));
  const top = Math.round((scrollTop / (scrollHeight - clientHeight)) * (trackHeight - height));
  return { hidden: false, height, top };
}

export function updateEditorScrollbar() {
  const editor = $("editor");
  const track = $("editor-scrollbar");
  const thumb = $("editor-scrollbar-thumb");
  const g = thumbGeometry({ scrollHeight: editor.scrollHeight, clientHeight: editor.clientHeight, scrollTop: editor.scrollTop, trackHeight: track.clientHeight });
  track.classList.toggle("hidden", g.hidden);
  if (g.hidden) return;
  thumb.style.height = g.height + "px";
  thumb.style.transform = `translateY(${g.top}px)`;
  thumb.dataset.top = String(g.top);
}

function initEditorScrollbar() {
  const editor = $("editor");
  const track = $("editor-scrollbar");
  const thumb = $("editor-scrollbar-thumb");
  thumb.addEventListener("pointerdown", (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    const startY = event.clientY;
    const startScroll = editor.scrollTop;
    const room = track.clientHeight - thumb.offsetHeight;
    const range = editor.scrollHeight - editor.clientHeight;
    thumb.classList.add("dragging");
    track.classList.add("dragging");
    const move = (e) => {
      if (room > 0) editor.scrollTop = startScroll + ((e.clientY - startY) * range) / room;
    };
    const stop = () => {
      thumb.classList.remove("dragging");
      track.classList.remove("dragging");
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", stop);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", stop);
  });
  track.addEventListener("pointerdown", (event) => {
    if (event.target === thumb || event.button !== 0) return;
    event.preventDefault();
    const above = event.clientY < thumb.getBoundingClientRect().top;
    editor.scrollTop += (above ? -1 : 1) * editor.clientHeight * 0.9;
  });
  new ResizeObserver(() => syncEditorHighlightScroll()).observe($("editor-container"));
}

export function initEditorHighlight() {
  $("editor").addEventListener("scroll", syncEditorHighlightScroll, { passive: true });
  initEditorScrollbar();
  updateEditorHighlight();
}
