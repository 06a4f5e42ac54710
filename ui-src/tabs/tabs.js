// The note tabs above the header: loading and storing them per workspace, the tab rule, the bar and its menu.
import { confirmDiscard } from "../call.js";
import { $, el, icon } from "../dom.js";
import { closeNote, openNote } from "../note/note-view.js";
import { placeInside } from "../placement.js";
import { loadClosedCategories } from "../sidebar/sidebar.js";
import { lastSegment } from "../sidebar/grouping.js";
import { state } from "../state.js";
import { reconcileUsage, recordOpened, withoutPath } from "./tab-rule.js";

const DOC_ICON = ["M6 2h9l5 5v15H6z", "M14 2v6h6"];
const CLOSE_ICON = ["M6 6l12 12M18 6 6 18"];

export const workspaceKey = () => state.activeWorkspace || "Default";

export function readList(key) {
  try {
    const value = JSON.parse(localStorage.getItem(key) ?? "[]");
    return Array.isArray(value) ? value.map(String) : [];
  } catch {
    return [];
  }
}

export function loadFavorites() {
  loadClosedCategories();
  state.favorites = readList("kestro-favorites-" + workspaceKey());
  state.favoritesUsage = reconcileUsage(state.favorites, readList("kestro-favusage-" + workspaceKey()));
}

export function saveFavorites() {
  localStorage.setItem("kestro-favorites-" + workspaceKey(), JSON.stringify(state.favorites));
  localStorage.setItem("kestro-favusage-" + workspaceKey(), JSON.stringify(state.favoritesUsage));
}

export function recordOpenedNoteTab(path) {
  ({ tabs: state.favorites, usage: state.favoritesUsage } = recordOpened(state.favorites, state.favoritesUsage, path));
  saveFavorites();
  renderFavorites();
}

// The open note clicked again: only its use moves to the end.
export function touchTab(path) {
  if (!state.favorites.includes(path)) return;
  state.favoritesUsage = [...withoutPath(state.favoritesUsage, path), path];
  saveFavorites();
  renderFavorites();
}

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
  state.favorites = withoutPath(state.favorites, path);
  state.favoritesUsage = withoutPath(state.favoritesUsage, path);
  saveFavorites();
  if (!isOpen) return renderFavorites();
  const last = state.favorites.at(-1);
  if (last) await openNote(last, { force: true });
  else closeNote();
}

export async function closeOtherFavorites(path) {
  const isOpen = state.current?.path === path;
  if (!isOpen && !(await confirmDiscard())) return;
  state.favorites = [path];
  state.favoritesUsage = [path];
  saveFavorites();
  if (isOpen) renderFavorites();
  else await openNote(path, { force: true });
}

export async function closeAllFavorites() {
  if (state.current && !(await confirmDiscard())) return;
  state.favorites = [];
  state.favoritesUsage = [];
  saveFavorites();
  closeNote();
}

// A pop-up at the pointer, kept 8px inside the window, closed by a press outside or Escape.
export function showPopover(node, x, y) {
  document.body.append(node);
  const { left, top } = placeInside(x, y, node.offsetWidth, node.offsetHeight, window.innerWidth, window.innerHeight);
  node.style.left = left + "px";
  node.style.top = top + "px";
  const close = () => {
    node.remove();
    document.removeEventListener("mousedown", onPress, true);
    document.removeEventListener("keydown", onKey, true);
  };
  const onPress = (event) => {
    if (!node.contains(event.target)) close();
  };
  const onKey = (event) => {
    if (event.key === "Escape") close();
  };
  document.addEventListener("mousedown", onPress, true);
  document.addEventListener("keydown", onKey, true);
  return close;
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
