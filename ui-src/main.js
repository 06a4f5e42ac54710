// The page's entry: wires the shell's controls, loads what the footer and the sidebar show, and marks when the sidebar is filled.
import { getVersion } from "./bridge.js";
import { call } from "./call.js";
import { $ } from "./dom.js";
import { expandConsole, clearConsole, toggleConsoleMaximize, updateStats } from "./footer.js";
import { initHighlightCss } from "./highlight.js";
import { renderNoteList } from "./note-list.js";
import { initSplitters } from "./splitters.js";
import { state } from "./state.js";
import { applySidebarState, toggleSidebar, updateHeaderButtonsDisabledState } from "./views.js";
import { initZoom } from "./zoom.js";

performance.mark("kestro-start");

function wireShell() {
  $("footer-toggle").addEventListener("click", () => expandConsole($("footer").classList.contains("collapsed")));
  $("console-maximize").addEventListener("click", toggleConsoleMaximize);
  $("console-clear").addEventListener("click", clearConsole);
  $("btn-toggle-sidebar").addEventListener("click", toggleSidebar);
}

async function loadVersion() {
  try {
    state.appVersion = await getVersion();
  } catch {
    state.appVersion = "";
  }
}

async function loadNotes() {
  try {
    const [profile, workspace] = await Promise.all([call("settings_get"), call("workspace_active")]);
    state.profile = profile;
    state.activeWorkspace = workspace;
    $("workspace-name-label").textContent = String(workspace);
    state.notes = await call("note_list");
  } catch {
    return; // the notice is shown already
  }
  renderNoteList();
  performance.mark("kestro-sidebar-filled");
}

async function start() {
  wireShell();
  applySidebarState();
  initSplitters();
  initZoom();
  updateHeaderButtonsDisabledState();
  await loadVersion();
  updateStats();
  initHighlightCss().catch(() => {});
  await loadNotes();
  updateStats();
}

start();
