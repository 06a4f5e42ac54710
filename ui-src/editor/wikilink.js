// Wikilink completion under the caret after "[[": the list, its keys, and creating a missing note.
import { call } from "../call.js";
import { $, el } from "../dom.js";
import { state } from "../state.js";
import { completionItems, wikilinkMatchAtCursor } from "./completion.js";
import { insertAtCursor, placePopup } from "./insert.js";

let wikilinkState = null;

const MIRRORED = ["boxSizing", "width", "fontFamily", "fontSize", "fontWeight", "lineHeight", "letterSpacing", "paddingTop", "paddingRight", "paddingBottom", "paddingLeft", "borderTopWidth", "borderRightWidth", "borderBottomWidth", "borderLeftWidth", "whiteSpace", "overflowWrap", "wordBreak", "tabSize"];

// The caret's place in the window for an offset of the editor's text.
function caretPoint(editor, offset) {
  const style = getComputedStyle(editor);
  const mirror = el("div");
  for (const key of MIRRORED) mirror.style[key] = style[key];
  Object.assign(mirror.style, { position: "absolute", visibility: "hidden", top: "0", left: "-9999px", borderStyle: "solid", overflow: "hidden" });
  mirror.textContent = editor.value.slice(0, offset);
  const marker = el("span", {}, "\u200b");
  mirror.append(marker);
  document.body.append(mirror);
  const box = editor.getBoundingClientRect();
  const x = box.left + marker.offsetLeft - editor.scrollLeft;
  const y = box.top + marker.offsetTop + marker.offsetHeight - editor.scrollTop;
  mirror.remove();
  return { x, y };
}

export function closeWikilinkAutocomplete() {
  wikilinkState?.list.remove();
  wikilinkState = null;
}

function select(index) {
  wikilinkState.selected = index;
  wikilinkState.nodes.forEach((node, i) => node.classList.toggle("active", i === index));
}

async function pick(item) {
  const { start, end } = wikilinkState;
  closeWikilinkAutocomplete();
  let title = item.title;
  if (item.kind === "create") {
    try {
      const created = await call("note_resolve_or_create", { title: item.title });
      title = created.title;
      state.notes = await call("note_list");
    } catch {
      return; // the notice is shown already; nothing is inserted
    }
  }
  const editor = $("editor");
  editor.focus();
  editor.setSelectionRange(start, end);
  insertAtCursor(`[[${title}]]`);
}

export function renderWikilinkAutocomplete() {
  const editor = $("editor");
  const caret = editor.selectionStart;
  const match = editor.selectionStart === editor.selectionEnd ? wikilinkMatchAtCursor(editor.value.slice(0, caret)) : null;
  const items = match ? completionItems(state.notes, match.fragment) : [];
  closeWikilinkAutocomplete();
  if (!items.length) return;
  const nodes = items.map((item) =>
    el("button", { className: "dropdown-item" + (item.kind === "create" ? " wikilink-create" : ""), type: "button" }, item.kind === "create" ? item.label : item.title),
  );
  const list = el("div", { className: "wikilink-autocomplete dropdown-menu", role: "listbox" }, nodes);
  nodes.forEach((node, i) =>
    node.addEventListener("mousedown", (event) => {
      // Acts on the press, before the editor's blur closes the list.
      event.preventDefault();
      pick(items[i]);
    }),
  );
  document.body.append(list);
  const point = caretPoint(editor, match.start);
  placePopup(list, point.x, point.y);
  wikilinkState = { start: match.start, end: caret, list, items, nodes, selected: 0 };
  select(0);
}

export function handleWikilinkKeydown(event) {
  if (!wikilinkState) return false;
  const count = wikilinkState.items.length;
  if (event.key === "ArrowDown") select((wikilinkState.selected + 1) % count);
  else if (event.key === "ArrowUp") select((wikilinkState.selected - 1 + count) % count);
  else if (event.key === "Enter" || event.key === "Tab") pick(wikilinkState.items[wikilinkState.selected]);
  else if (event.key === "Escape") closeWikilinkAutocomplete();
  else return false;
  event.preventDefault();
  event.stopPropagation();
  return true;
}
