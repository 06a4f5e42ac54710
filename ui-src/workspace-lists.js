// The lists kept per workspace in local storage: the note tabs with their use order and the collapsed categories. The only writer of them; views call it and redraw.
import { state } from "./state.js";
import { reconcileUsage, recordOpened, replacePath, withoutPath } from "./tabs/tab-rule.js";

const workspaceKey = () => state.activeWorkspace || "Default";
const TABS_KEY = "kestro-favorites-";
const USAGE_KEY = "kestro-favusage-";
const CLOSED_KEY = "kestro-closedcats-";

// A stored list that is missing, not JSON or not a list reads as empty.
function readList(prefix) {
  try {
    const value = JSON.parse(localStorage.getItem(prefix + workspaceKey()) ?? "[]");
    return Array.isArray(value) ? value.map(String) : [];
  } catch {
    return [];
  }
}

const storeList = (prefix, list) => localStorage.setItem(prefix + workspaceKey(), JSON.stringify(list));

function setTabs(tabs, usage) {
  state.favorites = tabs;
  state.favoritesUsage = usage;
}

// --- collapsed categories -------------------------------------------------------

export function loadClosedCategories() {
  state.closedCategories = new Set(readList(CLOSED_KEY));
}

export function setCategoryClosed(category, closed) {
  if (closed) state.closedCategories.add(category);
  else state.closedCategories.delete(category);
  storeList(CLOSED_KEY, [...state.closedCategories]);
}

// --- note tabs --------------------------------------------------------------------

// The active workspace's lists, its collapsed categories first.
export function loadFavorites() {
  loadClosedCategories();
  const tabs = readList(TABS_KEY);
  setTabs(tabs, reconcileUsage(tabs, readList(USAGE_KEY)));
}

export function saveFavorites() {
  storeList(TABS_KEY, state.favorites);
  storeList(USAGE_KEY, state.favoritesUsage);
}

export const lastTab = () => state.favorites.at(-1);

// The tab rule for an opened note, stored.
export function recordOpenedNoteTab(path) {
  const { tabs, usage } = recordOpened(state.favorites, state.favoritesUsage, path);
  setTabs(tabs, usage);
  saveFavorites();
}

// The open note opened again: only its use moves to the end, stored. False
// when it has no tab, and nothing changed.
export function touchTab(path) {
  if (!state.favorites.includes(path)) return false;
  state.favoritesUsage = [...withoutPath(state.favoritesUsage, path), path];
  saveFavorites();
  return true;
}

// The following change the lists only; the caller stores them once it is done.

// A moved or renamed note keeps its tab, in its place, under the new path.
export function followTab(oldPath, newPath) {
  setTabs(replacePath(state.favorites, oldPath, newPath), replacePath(state.favoritesUsage, oldPath, newPath));
}

export function dropTab(path) {
  setTabs(withoutPath(state.favorites, path), withoutPath(state.favoritesUsage, path));
}

export function keepOnlyTab(path) {
  setTabs([path], [path]);
}

export function dropAllTabs() {
  setTabs([], []);
}

// Tabs of notes no longer in the vault go.
export function keepTabsOf(paths) {
  setTabs(
    state.favorites.filter((p) => paths.has(p)),
    state.favoritesUsage.filter((p) => paths.has(p)),
  );
}
