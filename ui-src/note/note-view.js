// The note view: opening, closing, saving and refreshing notes, the header's chips, the footer's statistics and the debounced preview.
import { call, confirmDiscard, setDirty } from "../call.js";
import { $, el } from "../dom.js";
import { updateStats } from "../footer.js";
import { state } from "../state.js";
import { toast } from "../toast.js";
import { showNoteSubtitle, showView, updateHeaderButtonsDisabledState } from "../views.js";
import { resetEditorScroll, updateEditorHighlight } from "../editor/overlay.js";
import { beautifyPreview } from "../preview/beautify.js";
import { buildOutline } from "../preview/outline.js";
import { followTab, keepTabsOf, recordOpenedNoteTab, saveFavorites, touchTab } from "../workspace-lists.js";
import { titleEntryEdit } from "./front-title.js";
import { savedInPlace } from "./saved-note.js";
import { countWords, estimateTokens } from "./stats.js";

export const PREVIEW_DELAY_MS = 100;

// The views that follow the open note and the note list (the sidebar's tree
// and the tab bar) sit above this one: start-up wires them here.
export const noteViewHooks = Object.seal({
  // The open note or the note list changed.
  treeChanged: () => {},
  // A listed note's record changed with its path and label kept.
  noteRecordChanged: (_meta) => {},
  // The tabs or the open note changed.
  tabsChanged: () => {},
  // The note list was read again: paths not in the set are gone.
  notesReread: (_paths) => {},
});

let previewTimer = null;

const notePaths = () => new Set(state.notes.map((note) => note.path));

function setPreviewHtml(html) {
  // eslint-disable-next-line no-unsanitized/property -- the core's renderer escapes the note's text and allows no raw HTML
  $("preview").innerHTML = String(html ?? "");
}

function setTitle(title) {
  const heading = $("note-title");
  heading.textContent = String(title);
  heading.classList.remove("empty");
}

export async function openNote(path, { force = false } = {}) {
  const editor = $("editor");
  if (!force && state.current && state.current.path === path) {
    if (touchTab(path)) noteViewHooks.tabsChanged();
    showView("note");
    noteViewHooks.treeChanged();
    editor.focus();
    return;
  }
  if (!force && !(await confirmDiscard())) return;
  const token = ++state.openNoteToken;
  const answer = await call("note_read", { path });
  if (token !== state.openNoteToken) return;
  clearTimeout(previewTimer);
  state.current = answer.meta;
  setDirty(false);
  updateHeaderButtonsDisabledState();
  // A note opens at its first line: setting the text leaves the caret after
  // its last character, where focusing the editor would scroll it.
  editor.value = String(answer.raw ?? "");
  editor.setSelectionRange(0, 0);
  resetEditorScroll();
  updateEditorHighlight();
  setPreviewHtml(answer.html);
  $("preview-pane").scrollTop = 0;
  beautifyPreview($("preview"));
  setTitle(answer.meta.title);
  renderChips(answer.frontmatter, answer.meta);
  $("search-input").value = "";
  showView("note");
  noteViewHooks.treeChanged();
  recordOpenedNoteTab(path);
  noteViewHooks.tabsChanged();
  editor.focus({ preventScroll: true });
}

export function closeNote() {
  clearTimeout(previewTimer);
  state.current = null;
  setDirty(false);
  updateHeaderButtonsDisabledState();
  $("editor").value = "";
  resetEditorScroll();
  updateEditorHighlight();
  setPreviewHtml("");
  const heading = $("note-title");
  heading.textContent = "No note selected";
  heading.classList.add("empty");
  renderChips({}, null);
  updateNoteStats(undefined);
  showView("empty");
  noteViewHooks.treeChanged();
  noteViewHooks.tabsChanged();
  if (state.outlineOpen) buildOutline();
}

function tagList(tags) {
  if (Array.isArray(tags)) return tags.map(String);
  if (typeof tags === "string" && tags.trim()) return tags.split(",").map((t) => t.trim()).filter(Boolean);
  return [];
}

export function renderChips(frontmatter, meta) {
  const subtitle = $("note-meta-subtitle");
  subtitle.replaceChildren();
  if (!meta) {
    subtitle.classList.add("hidden");
    updateNoteStats(frontmatter);
    return;
  }
  const category = String(meta.category ?? "");
  const showCategory = category !== "" && category !== "Uncategorized";
  if (showCategory) subtitle.append(el("span", { className: "meta-cat" }, category));
  const tags = tagList(frontmatter?.tags);
  if (tags.length) {
    if (showCategory) subtitle.append(el("span", { className: "meta-sep" }, "·"));
    subtitle.append(el("span", { className: "meta-tags" }, tags.map((t) => "#" + t).join(" ")));
  }
  showNoteSubtitle();
  updateNoteStats(frontmatter);
}

const dateOf = (value) => (value === undefined || value === null || value === "" ? null : String(value));

export function updateNoteStats(frontmatter) {
  if (!state.current) {
    state.noteStats = null;
  } else {
    const text = $("editor").value;
    state.noteStats = {
      words: countWords(text),
      tokens: estimateTokens(text),
      created: dateOf(frontmatter?.created),
      updated: dateOf(frontmatter?.updated),
    };
  }
  updateStats();
}

// The same note is still open when no other note was opened since: a note
// renamed meanwhile (by a save or a move) is still the same note.
export function schedulePreview() {
  clearTimeout(previewTimer);
  const opened = state.openNoteToken;
  const sameNote = () => state.current !== null && state.openNoteToken === opened;
  previewTimer = setTimeout(async () => {
    previewTimer = null;
    if (!sameNote()) return;
    let answer;
    try {
      answer = await call("render_markdown", { content: $("editor").value });
    } catch {
      return; // the previous preview stays
    }
    if (!sameNote()) return;
    setPreviewHtml(answer.html);
    beautifyPreview($("preview"));
    renderChips(answer.frontmatter, state.current);
  }, PREVIEW_DELAY_MS);
}

// The open note was moved or renamed while the editor held unsaved text
// (`state.current` holds its new record): the view takes its new title and
// category, and the title entry of the text takes the new title, so that the
// next save keeps the new name instead of renaming the file back after the
// old title. The rest of the unsaved text stays, and the caret with it.
export function keepUnsavedAfterMove() {
  const editor = $("editor");
  const edit = titleEntryEdit(editor.value, state.current.title);
  if (edit) {
    editor.setRangeText(edit.insert, edit.start, edit.end, "preserve");
    updateEditorHighlight();
  }
  setTitle(state.current.title);
  schedulePreview(); // the chips follow the new category once the text is rendered
  noteViewHooks.treeChanged();
  noteViewHooks.tabsChanged();
}

// The open note was moved or renamed by a command: the view holds its new
// record (and its new path) from now on.
export function adoptMovedOpenNote(moved) {
  state.current = moved;
}

// A rename puts the new path in the old one's place in both tab lists.
function renameInTabs(oldPath, newPath) {
  if (oldPath === newPath) return;
  followTab(oldPath, newPath);
  saveFavorites();
}

export async function saveNote() {
  if (!state.current || !state.dirty) return;
  const editor = $("editor");
  const oldPath = state.current.path;
  const sent = editor.value;
  const meta = await call("note_save", { path: oldPath, content: sent });
  state.current = meta;
  renameInTabs(oldPath, meta.path);
  // Keystrokes typed while the save was under way keep the note dirty.
  setDirty(editor.value !== sent);
  const read = await call("note_read", { path: meta.path });
  if (editor.value === sent) {
    const { selectionStart, selectionEnd } = editor;
    editor.value = String(read.raw ?? "");
    editor.setSelectionRange(Math.min(selectionStart, editor.value.length), Math.min(selectionEnd, editor.value.length));
    setDirty(false);
  } else {
    setDirty(true);
  }
  updateEditorHighlight();
  setTitle(meta.title);
  renderChips(read.frontmatter, meta);
  // Only the saved note changed: its entry takes the answer in place, and
  // the sidebar keeps every entry (the label and the order are the same).
  const index = savedInPlace(state.notes, oldPath, meta);
  if (index >= 0) {
    state.notes[index] = meta;
    noteViewHooks.noteRecordChanged(meta);
    noteViewHooks.treeChanged();
  } else {
    await refreshNotes();
  }
  toast("Saved");
}

export async function refreshNotes() {
  state.notes = await call("vault_refresh");
  const paths = notePaths();
  keepTabsOf(paths);
  noteViewHooks.notesReread(paths);
  saveFavorites();
  noteViewHooks.tabsChanged();
  noteViewHooks.treeChanged();
}

// The open note is gone from the vault: close it, but ask first when the
// editor holds unsaved text; declining keeps the text open for saving or copying.
export async function closeVanishedNote() {
  if (!state.current || notePaths().has(state.current.path)) return;
  if (state.dirty && !(await confirmDiscard())) {
    toast(`"${state.current.title}" is no longer on disk; its unsaved text is kept in the editor`, true);
    return;
  }
  closeNote();
}

export async function refreshWorkspace() {
  await refreshNotes();
  if (state.current) {
    if (notePaths().has(state.current.path)) {
      // Declining keeps the unsaved text; the note list is fresh either way.
      if (await confirmDiscard()) await openNote(state.current.path, { force: true });
    } else {
      await closeVanishedNote();
    }
  }
  toast("Workspace refreshed");
}
