// The page's start-up: loading the profile, notes and plugins, wiring every control and shortcut, and opening the first note.
import { getVersion } from "../bridge.js";
import { call, setDirty } from "../call.js";
import { $ } from "../dom.js";
import { clearConsole, expandConsole, footerActions, logLine, toggleConsoleMaximize, updateStats } from "../footer.js";
import { applyHighlightTheme, initHighlightCss } from "../highlight.js";
import { isNarrow } from "../layout.js";
import { watchPageTheme } from "../page-theme.js";
import { initSplitters } from "../splitters.js";
import { runtime, state } from "../state.js";
import { errorText } from "../text.js";
import { toast } from "../toast.js";
import { applySidebarState, showView, toggleSidebar } from "../views.js";
import { initZoom } from "../zoom.js";
import { followEditedText, initFindReplace, openFindReplace, findBarOpen } from "../editor/find-bar.js";
import { showEditorContextMenu } from "../editor/insert.js";
import { editorHighlightHooks, initEditorHighlight, updateEditorHighlight } from "../editor/overlay.js";
import { initDragDrop, onPaste } from "../editor/paste.js";
import { closeWikilinkAutocomplete, handleWikilinkKeydown, renderWikilinkAutocomplete } from "../editor/wikilink.js";
import { closeNote, noteViewHooks, openNote, refreshWorkspace, saveNote, schedulePreview } from "../note/note-view.js";
import { redrawForTheme } from "../preview/beautify.js";
import { toggleOutline, updateOutlineActive } from "../preview/outline.js";
import { newNote, showNoteMenu } from "../actions/note-actions.js";
import { initCalendarView } from "../calendar/calendar-view.js";
import { openDashboardPage } from "../dashboard/dashboard-view.js";
import { openGraphPage } from "../graph/graph-view.js";
import { initHistorySearch, renderHistoryView } from "../history/history-view.js";
import { closePluginMenus, openPluginsPage, refreshPlugins } from "../plugins/plugins-view.js";
import { onSearchInput } from "../search/search-view.js";
import { showReleaseNotesModal } from "../settings/settings-dialog.js";
import { applyProfile, applyWorkspaceColor, toggleTheme } from "../settings/theme.js";
import { showSetupWizard } from "../settings/wizard.js";
import {
  batchChangeCategory,
  batchDeleteNotes,
  clearNoteSelection,
  keepSelectionOf,
  renderSidebar,
  toggleAllCategories,
  updateSidebarNote,
  updateToggleAllCategoriesButton,
} from "../sidebar/sidebar.js";
import { renderFavorites } from "../tabs/tabs.js";
import { lastTab, loadFavorites } from "../workspace-lists.js";
import { openWorkspaceModal, updateWorkspaceLabel } from "../workspaces/workspaces.js";
import { onMenuAction, subscribeToEvents } from "./events.js";
import { guardUnsavedText } from "../leave.js";

// A command asked for ahead of the step that needs it, so that its answer
// is on its way meanwhile; a failure is handled where it is awaited.
function askedAhead(answer) {
  answer.catch(() => {});
  return answer;
}

async function loadWorkspace(asked = call("workspace_active")) {
  try {
    state.activeWorkspace = await asked;
  } catch {
    return; // no vault yet: the notice is shown and start-up goes on
  }
  if (state.profile) state.profile.activeWorkspace = state.activeWorkspace;
  applyWorkspaceColor(state.activeWorkspace);
  loadFavorites();
}

async function loadNotesAndPlugins(notesAsked = call("note_list")) {
  const plugins = askedAhead(call("plugin_list", { refresh: false }));
  state.notes = await notesAsked;
  state.plugins = await plugins;
}

// Links in the preview: outside files and web addresses open with the
// system, wikilinks open their note by title in any letter case.
export async function onPreviewClick(event) {
  const link = event.target.closest?.("a");
  if (!link) return;
  const href = link.getAttribute("href") ?? "";
  if (href.startsWith("qref://")) {
    event.preventDefault();
    const path = decodeURIComponent(href.slice("qref://".length)).replace(/\/$/, "");
    await call("open_external_path", { path }).catch(() => {});
  } else if (link.classList.contains("wikilink")) {
    event.preventDefault();
    const target = String(link.dataset.target ?? "");
    const note = state.notes.find((n) => String(n.title).toLowerCase() === target.toLowerCase());
    if (note) await openNote(note.path).catch(() => {});
    else toast(`Note "${target}" not found`, true);
  } else if (/^https?:\/\//i.test(href)) {
    event.preventDefault();
    await call("open_external_path", { path: href }).catch(() => {});
  }
}

function afterUndoRedo() {
  setDirty(true);
  updateEditorHighlight();
  schedulePreview();
}

export function onShortcut(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
  const key = String(event.key).toLowerCase();
  const editor = $("editor");
  const inEditor = document.activeElement === editor;
  const run = (fn) => {
    event.preventDefault();
    Promise.resolve(fn()).catch(() => {});
  };
  if (key === "s") run(saveNote);
  else if (key === "n") run(newNote);
  else if (key === "r") run(() => onMenuAction("refresh"));
  else if (key === "b") run(() => $("btn-toggle-sidebar").click());
  else if (key === "f" && (inEditor || findBarOpen())) run(openFindReplace);
  else if (key === "z" && inEditor) run(() => (document.execCommand(event.shiftKey ? "redo" : "undo"), afterUndoRedo()));
  else if (key === "y" && inEditor) run(() => (document.execCommand("redo"), afterUndoRedo()));
}

function onPageEscape(event) {
  if (event.key !== "Escape") return;
  // A dialog's own Escape closes only the dialog.
  if (state.selectedNotes.size && !$("modal-root").children.length) clearNoteSelection();
  if ($("footer").classList.contains("console-maximized")) toggleConsoleMaximize();
}

const wire = (id, type, handler, options) => $(id).addEventListener(type, handler, options);
const quietly = (fn) => (...args) => Promise.resolve(fn(...args)).catch(() => {});

function wireEditor() {
  wire("editor", "input", () => {
    setDirty(true);
    updateEditorHighlight();
    schedulePreview();
    renderWikilinkAutocomplete();
  });
  wire("editor", "keydown", handleWikilinkKeydown);
  wire("editor", "blur", closeWikilinkAutocomplete);
  wire("editor", "paste", onPaste);
  wire("editor", "contextmenu", (event) => {
    if (!state.current) return;
    event.preventDefault();
    showEditorContextMenu(event.clientX, event.clientY);
  });
}

function collapseSidebar(store) {
  state.sidebarCollapsed = true;
  if (store) localStorage.setItem("sidebarCollapsed", "true");
  applySidebarState();
}

function wireControls() {
  wireEditor();
  wire("preview", "click", onPreviewClick);
  wire("btn-theme", "click", quietly(toggleTheme));
  wire("workspace-switch-btn", "click", quietly(openWorkspaceModal));
  wire("sidebar-workspace-banner", "click", (event) => {
    if (!event.target.closest("#btn-toggle-all-categories")) quietly(openWorkspaceModal)();
  });
  wire("btn-save", "click", quietly(saveNote));
  wire("btn-note-menu", "click", () => showNoteMenu($("btn-note-menu")));
  wire("btn-refresh", "click", quietly(refreshWorkspace));
  wire("btn-graph", "click", quietly(openGraphPage));
  wire("btn-edit", "click", () => $("content").classList.toggle("editor-hidden"));
  wire("btn-outline", "click", () => toggleOutline());
  wire("outline-close", "click", () => toggleOutline(false));
  wire("preview-pane", "scroll", updateOutlineActive, { passive: true });
  wire("btn-toggle-sidebar", "click", () => {
    if (state.outlineOpen) toggleOutline(false);
    toggleSidebar();
  });
  wire("history-refresh", "click", quietly(renderHistoryView));
  wire("history-filter", "change", quietly(renderHistoryView));
  initHistorySearch();
  document.addEventListener("click", (event) => {
    if (!event.target.closest?.(".plugin-card")) closePluginMenus();
    if (isNarrow(window.innerWidth) && !state.sidebarCollapsed) {
      const inside = ["sidebar", "btn-toggle-sidebar", "sidebar-workspace-banner"].some((id) => $(id).contains(event.target));
      if (!inside) collapseSidebar(true);
    }
  });
  // A header short of room shows the search box as a round button, whatever
  // the window's width: a click anywhere on the box opens the field.
  wire("search-box", "click", () => $("search-input").focus());
  window.addEventListener("resize", () => {
    if (isNarrow(window.innerWidth) && !state.sidebarCollapsed) collapseSidebar(false);
  });
  const filter = $("sidebar-filter-input");
  filter.addEventListener("input", () => {
    state.sidebarFilter = filter.value;
    renderSidebar();
  });
  filter.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    filter.value = "";
    state.sidebarFilter = "";
    renderSidebar();
    filter.blur();
  });
  updateToggleAllCategoriesButton();
  wire("btn-toggle-all-categories", "click", toggleAllCategories);
  wire("sidebar-batch-category", "click", quietly(batchChangeCategory));
  wire("sidebar-batch-delete", "click", quietly(batchDeleteNotes));
  wire("sidebar-batch-clear", "click", clearNoteSelection);
  const search = $("search-input");
  search.addEventListener("input", onSearchInput);
  search.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    search.value = "";
    showView(state.current ? "note" : "empty");
    search.blur();
  });
  wire("footer-toggle", "click", () => expandConsole($("footer").classList.contains("collapsed")));
  wire("console-clear", "click", clearConsole);
  wire("console-maximize", "click", toggleConsoleMaximize);
  wire("plugins-btn-open-folder", "click", quietly(() => call("open_plugins_folder")));
  wire("plugins-btn-refresh", "click", quietly(refreshPlugins));
  footerActions.dashboard = quietly(openDashboardPage);
  footerActions.plugins = quietly(openPluginsPage);
  footerActions.releaseNotes = quietly(showReleaseNotesModal);
  document.addEventListener("keydown", onPageEscape);
  document.addEventListener("keydown", onShortcut);
}

// In a browser no menu event arrives: the page's tests reach the menu here,
// and the benchmark reads the graph's last frame time and whether its layout
// has come to rest.
function exposeTestHooks() {
  globalThis.kestroMenu = (id) => Promise.resolve(onMenuAction(id)).catch(() => {});
  globalThis.kestroGraphFrameMs = () => runtime.graphFrameMs ?? 0;
  globalThis.kestroGraphAtRest = () => runtime.graphAtRest === true;
}

function startNotePath() {
  const paths = new Set(state.notes.map((n) => n.path));
  const last = lastTab();
  if (last && paths.has(last)) return last;
  return state.notes[0]?.path ?? null;
}

// Lower modules announce what happened; the views above them follow.
function wireHooks() {
  editorHighlightHooks.redrawn = followEditedText;
  noteViewHooks.treeChanged = renderSidebar;
  noteViewHooks.noteRecordChanged = updateSidebarNote;
  noteViewHooks.tabsChanged = renderFavorites;
  noteViewHooks.notesReread = keepSelectionOf;
}

// Resolves once the next frame has been laid out and painted, or after a
// tenth of a second in a page that draws no frames (hidden, minimised).
const frameDrawn = () =>
  new Promise((resolve) => {
    requestAnimationFrame(() => setTimeout(resolve, 0));
    setTimeout(resolve, 100);
  });

async function startUp() {
  // The note list, the longest answer, is asked for first and comes while
  // the page sets itself up and the profile and the set-up state arrive;
  // without a vault it is empty, and it is asked for again once the wizard
  // has made one.
  const notesAsked = askedAhead(call("note_list"));
  const settingsAsked = askedAhead(call("settings_get"));
  const statusAsked = askedAhead(call("setup_status"));
  wireHooks();
  initCalendarView();
  try {
    state.appVersion = await getVersion();
  } catch {
    state.appVersion = "";
  }
  updateStats();
  // Highlighted code, diagrams and charts take the colours of the theme the
  // page shows, whichever way it changes.
  watchPageTheme(() => {
    applyHighlightTheme();
    redrawForTheme($("preview")).catch(() => {});
  });
  applyProfile(await settingsAsked);
  initHighlightCss().catch(() => {});
  // Without a usable vault (a first start) what needs one waits for the
  // wizard, so that no command fails for want of a vault before it.
  const status = await statusAsked;
  if (!status?.needsSetup) {
    const workspaceAsked = askedAhead(call("workspace_active"));
    await loadNotesAndPlugins(notesAsked);
    await loadWorkspace(workspaceAsked);
  }
  updateWorkspaceLabel();
  renderSidebar();
  // The rest of the start waits for the frame that lays out and paints the
  // tree, so that the notes show first; the mark is set once it has gone by.
  await frameDrawn();
  performance.mark("kestro-sidebar-filled");
  initEditorHighlight();
  for (const entry of await call("log_history")) logLine(entry);
  await subscribeToEvents();
  await initDragDrop();
  wireControls();
  initZoom();
  initSplitters();
  initFindReplace();
  applySidebarState();
  if (status?.needsSetup) {
    closeNote();
    await showSetupWizard(status);
    await loadNotesAndPlugins();
    await loadWorkspace();
    updateWorkspaceLabel();
    renderSidebar();
  }
  const path = startNotePath();
  if (path) await openNote(path, { force: true });
  else closeNote();
  updateStats();
  performance.mark("kestro-started");
}

export async function init() {
  exposeTestHooks();
  guardUnsavedText();
  try {
    await startUp();
  } catch (err) {
    console.error(err);
    toast(errorText(err), true);
  }
}
