// Switching between the eight views, the header's title and buttons, and the sidebar's collapsed state.
import { $ } from "./dom.js";
import { isNarrow } from "./layout.js";
import { runtime, state } from "./state.js";

export const VIEWS = ["note", "search", "empty", "history", "calendar", "graph", "dashboard", "plugins"];

const TITLES = {
  calendar: "Calendar",
  graph: "Graph View",
  search: "Search",
  history: "History Log",
  dashboard: "Dashboard",
  plugins: "Plugins Manager",
};

const viewId = (name) => (name === "note" ? "content" : name + "-view");

// The header title of a view: { text, muted }.
export function viewTitle(name, current) {
  if (name === "note" && current) return { text: String(current.title), muted: false };
  if (name === "note" || name === "empty") return { text: "No note selected", muted: true };
  return { text: TITLES[name] ?? "", muted: false };
}

export function showView(name) {
  if (name !== "graph" && runtime.graphFrame !== null) {
    cancelAnimationFrame(runtime.graphFrame);
    runtime.graphFrame = null;
  }
  for (const view of VIEWS) $(viewId(view)).classList.toggle("hidden", view !== name);
  $("btn-save").classList.toggle("hidden", name !== "note");
  const title = viewTitle(name, state.current);
  const heading = $("note-title");
  heading.textContent = title.text;
  heading.classList.toggle("empty", title.muted);
  runtime.view = name;
  showNoteSubtitle();
  if (isNarrow(window.innerWidth) && !state.sidebarCollapsed) {
    state.sidebarCollapsed = true;
    localStorage.setItem("sidebarCollapsed", "true");
    applySidebarState();
  }
}

// The note's category and tags beside the title belong to the note view:
// every other view shows its own title alone.
export function showNoteSubtitle() {
  const subtitle = $("note-meta-subtitle");
  subtitle.classList.toggle("hidden", runtime.view !== "note" || subtitle.childElementCount === 0);
}

export function updateHeaderButtonsDisabledState() {
  const none = !state.current;
  for (const id of ["btn-note-menu", "btn-edit", "btn-outline"]) $(id).disabled = none;
}

export function applySidebarState() {
  $("app").classList.toggle("sidebar-collapsed", state.sidebarCollapsed);
  const btn = $("btn-toggle-sidebar");
  btn.title = state.sidebarCollapsed ? "Expand sidebar (Ctrl+B)" : "Collapse sidebar (Ctrl+B)";
  btn.classList.toggle("active", state.sidebarCollapsed);
}

export function toggleSidebar() {
  state.sidebarCollapsed = !state.sidebarCollapsed;
  localStorage.setItem("sidebarCollapsed", String(state.sidebarCollapsed));
  applySidebarState();
}
