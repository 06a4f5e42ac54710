// The note tabs above the header: the bar, closing tabs and the tab menu (the lists themselves belong to workspace-lists.js).
import { confirmDiscard } from "../call.js";
import { $, el, icon } from "../dom.js";
import { closeNote, openNote } from "../note/note-view.js";
import { showPopover } from "../popover.js";
import { lastSegment } from "../sidebar/grouping.js";
import { state } from "../state.js";
import { dropAllTabs, dropTab, keepOnlyTab, lastTab, saveFavorites } from "../workspace-lists.js";

const DOC_ICON = ["M6 2h9l5 5v15H6z", "M14 2v6h6"];
const CLOSE_ICON = ["M6 6l12 12M18 6 6 18"];

export function getNoteTitle(path) {
  const note = state.notes.find((n) => n.path === path);
  return note ? String(note.title ?? "") : lastSegment(path);
}

export function renderFavorites() {
  const bar = $("favorites-bar");
  if (!state.favorites.length) {
    bar.replaceChildren();
    bar.classList.add("hidden");
    return;
  }
  bar.classList.remove("hidden");
  bar.replaceChildren(
    ...state.favorites.map((path) => {
      const tab = el(
        "div",
        {
          className: "favorite-tab" + (state.current?.path === path ? " active" : ""),
          title: path,
          onclick: () => openNote(path),
          oncontextmenu: (event) => {
            event.preventDefault();
            showTabMenu(event.clientX, event.clientY, path);
          },
        },
        icon(DOC_ICON, "ico favorite-tab-icon"),
        el("span", { className: "favorite-tab-label" }, getNoteTitle(path)),
        el(
          "button",
          {
            className: "favorite-tab-close",
            type: "button",
            title: "Close",
            onclick: (event) => {
              event.stopPropagation();
              removeFavorite(path);
            },
          },
          icon(CLOSE_ICON),
        ),
      );
      tab.dataset.path = path;
      return tab;
    }),
  );
}

// Closing a tab of the open note opens another one, so unsaved edits are asked
// about before either list changes.
export async function removeFavorite(path) {
  const isOpen = state.current?.path === path;
  if (isOpen && !(await confirmDiscard())) return;
  dropTab(path);
  saveFavorites();
  if (!isOpen) return renderFavorites();
  const last = lastTab();
  if (last) await openNote(last, { force: true });
  else closeNote();
}

export async function closeOtherFavorites(path) {
  const isOpen = state.current?.path === path;
  if (!isOpen && !(await confirmDiscard())) return;
  keepOnlyTab(path);
  saveFavorites();
  if (isOpen) renderFavorites();
  else await openNote(path, { force: true });
}

export async function closeAllFavorites() {
  if (state.current && !(await confirmDiscard())) return;
  dropAllTabs();
  saveFavorites();
  closeNote();
}

function showTabMenu(x, y, path) {
  document.querySelector(".favorite-tab-popover")?.remove();
  let close = () => {};
  const item = (label, paths, action, extra = {}) =>
    el(
      "button",
      {
        type: "button",
        className: "dropdown-menu-item" + (extra.danger ? " danger" : ""),
        disabled: Boolean(extra.disabled),
        onclick: () => {
          close();
          action();
        },
      },
      icon(paths),
      el("span", {}, label),
    );
  const menu = el(
    "div",
    { className: "favorite-tab-popover dropdown-menu", style: { position: "fixed" } },
    item("Close", CLOSE_ICON, () => removeFavorite(path)),
    item("Others", ["M8 8h12v12H8z", "M4 16V4h12"], () => closeOtherFavorites(path), { disabled: state.favorites.length <= 1 }),
    item("All", ["M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z", "M9 9l6 6M15 9l-6 6"], closeAllFavorites, { danger: true }),
  );
  close = showPopover(menu, x, y);
}
