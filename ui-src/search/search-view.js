// The search view: the top bar's query over every workspace, hits grouped by workspace with their snippets.
import { call, confirmDiscard } from "../call.js";
import { $, el } from "../dom.js";
import { openNote } from "../note/note-view.js";
import { state } from "../state.js";
import { showView } from "../views.js";
import { enterWorkspace } from "../workspaces/workspaces.js";
import { groupHits, resultCount, searchSummary } from "./results.js";

export const SEARCH_DELAY_MS = 180;
let timer = null;

export function onSearchInput() {
  clearTimeout(timer);
  timer = setTimeout(() => runSearch().catch(() => {}), SEARCH_DELAY_MS);
}

export async function runSearch() {
  const q = $("search-input").value.trim();
  if (!q) {
    showView(state.current ? "note" : "empty");
    return;
  }
  const hits = await call("search_query", { q });
  $("search-summary").textContent = searchSummary(hits.length, q);
  const snippets = parseSnippets(hits);
  const groups = groupHits(hits).map(({ workspace, hits: list }) =>
    el(
      "section",
      { className: "result-group" },
      el("div", { className: "result-group-header" }, el("span", { className: "result-group-name" }, workspace), el("span", { className: "result-group-count" }, resultCount(list.length))),
      list.map((hit) => resultButton(hit, snippets.get(hit))),
    ),
  );
  $("search-results").replaceChildren(...groups);
  showView("search");
}

// Every snippet of the answer in one parse: a hundred hits with a few
// snippets each parse in one go rather than one parser per snippet. Answers
// a map from each hit to its snippet elements.
function parseSnippets(hits) {
  const texts = hits.map((hit) => (Array.isArray(hit.snippets) ? hit.snippets.map(String) : []));
  const all = texts.flat();
  const holder = document.createElement("template");
  // eslint-disable-next-line no-unsanitized/property -- the core escapes the note text and adds only mark elements
  holder.innerHTML = all.map((snippet) => '<div class="result-snippet">' + snippet + "</div>").join("");
  let nodes = [...holder.content.children];
  if (nodes.length !== all.length || nodes.some((node) => node.className !== "result-snippet")) {
    // Markup that does not close where it opens would run into the next
    // snippet: parse each on its own instead.
    nodes = all.map((snippet) => {
      const node = el("div", { className: "result-snippet" });
      // eslint-disable-next-line no-unsanitized/property -- as above
      node.innerHTML = snippet;
      return node;
    });
  }
  const byHit = new Map();
  let next = 0;
  hits.forEach((hit, i) => byHit.set(hit, nodes.slice(next, (next += texts[i].length))));
  return byHit;
}

function resultButton(hit, snippets) {
  const note = hit.note ?? {};
  const button = el(
    "button",
    { type: "button", className: "result", onclick: () => openHit(note).catch(() => {}) },
    el("div", { className: "result-title" }, String(note.title ?? "")),
    el("div", { className: "result-meta" }, el("span", { className: "result-category" }, String(note.category ?? "")), " · " + String(note.path ?? "")),
    snippets,
  );
  button.dataset.path = String(note.path ?? "");
  button.dataset.workspace = String(note.workspace ?? "");
  return button;
}

// A hit of another workspace: ask about unsaved edits first, then move to
// that workspace (notes, tabs, colour, profile) and read the hit afresh, even
// when its path is the open note's, which belongs to the old workspace.
async function openHit(note) {
  const workspace = String(note.workspace ?? "");
  if (workspace && workspace !== state.activeWorkspace) {
    if (!(await confirmDiscard())) return;
    await enterWorkspace(workspace);
    await openNote(note.path, { force: true });
    return;
  }
  await openNote(note.path);
}
