// The note view's entry points that the views call (openNote, closeNote, refreshNotes): a plain fallback here, replaced by the note view through setNoteOps.
import { call, confirmDiscard, setDirty } from "./call.js";
import { $ } from "./dom.js";
import { state } from "./state.js";
import { showView, updateHeaderButtonsDisabledState } from "./views.js";
import { renderSidebar } from "./sidebar/sidebar.js";
import { recordOpenedNoteTab, renderFavorites, saveFavorites, touchTab } from "./tabs/tabs.js";

let openToken = 0;

async function fallbackOpenNote(path, { force = false } = {}) {
  if (!force && state.current && state.current.path === path) {
    touchTab(path);
    showView("note");
    renderSidebar();
    $("editor").focus();
    return true;
  }
  if (!force && !(await confirmDiscard())) return false;
  const token = ++openToken;
  const answer = await call("note_read", { path });
  if (token !== openToken) return false;
  state.current = answer.meta;
  setDirty(false);
  updateHeaderButtonsDisabledState();
  $("editor").value = String(answer.raw ?? "");
  // eslint-disable-next-line no-unsanitized/property -- the core's rendering of the note, the one place a note is shown as HTML
  $("preview").innerHTML = String(answer.html ?? "");
  $("search-input").value = "";
  showView("note");
  renderSidebar();
  recordOpenedNoteTab(path);
  $("editor").focus();
  return true;
}

function fallbackCloseNote() {
  state.current = null;
  setDirty(false);
  updateHeaderButtonsDisabledState();
  $("editor").value = "";
  $("preview").replaceChildren();
  showView("empty");
  renderSidebar();
  renderFavorites();
}

async function fallbackRefreshNotes() {
  state.notes = await call("vault_refresh");
  const paths = new Set(state.notes.map((n) => n.path));
  state.favorites = state.favorites.filter((p) => paths.has(p));
  state.favoritesUsage = state.favoritesUsage.filter((p) => paths.has(p));
  state.selectedNotes = new Set([...state.selectedNotes].filter((p) => paths.has(p)));
  saveFavorites();
  renderFavorites();
  renderSidebar();
}

const ops = { openNote: fallbackOpenNote, closeNote: fallbackCloseNote, refreshNotes: fallbackRefreshNotes };
let fallbackActive = true;

// The note view hands in its own openNote, closeNote and refreshNotes (and
// wires the editor itself from then on).
export function setNoteOps(impl) {
  Object.assign(ops, impl);
  fallbackActive = false;
}

// Until the note view takes over, typing marks the note as unsaved.
export function wireFallbackEditor() {
  $("editor").addEventListener("input", () => {
    if (fallbackActive && state.current) setDirty(true);
  });
}

export const openNote = (path, options) => ops.openNote(path, options);
export const closeNote = () => ops.closeNote();
export const refreshNotes = () => ops.refreshNotes();
