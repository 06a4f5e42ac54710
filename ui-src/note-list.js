// The sidebar's note list: one entry per note of the active workspace, its title inserted as text.
import { $, el } from "./dom.js";
import { state } from "./state.js";

export function renderNoteList() {
  const items = state.notes.map((note) =>
    el(
      "div",
      { className: "note-item", title: String(note.path ?? ""), dataset: { path: String(note.path ?? "") } },
      el("span", { className: "note-item-title" }, String(note.title ?? note.name ?? "")),
    ),
  );
  $("note-tree").replaceChildren(...items);
}
