// Wires the controls of the sidebar, tabs, settings, workspaces, history, calendar, graph, note actions, search, plugins and dashboard, and the menu ids that open them.
import { call } from "./call.js";
import { $ } from "./dom.js";
import { footerActions } from "./footer.js";
import { initCalendarView, openCalendarPage } from "./calendar/calendar-view.js";
import { openDashboardPage } from "./dashboard/dashboard-view.js";
import { openGraphPage } from "./graph/graph-view.js";
import { initHistorySearch, openHistoryPage, renderHistoryView } from "./history/history-view.js";
import { newNote, showNoteMenu } from "./actions/note-actions.js";
import { closeNote, openNote, wireFallbackEditor } from "./note-ops.js";
import { closePluginMenus, openPluginsPage, refreshPlugins, runPlugin } from "./plugins/plugins-view.js";
import { onSearchInput } from "./search/search-view.js";
import { openSettings, showReleaseNotesModal } from "./settings/settings-dialog.js";
import { applyProfile, applyWorkspaceColor, toggleTheme } from "./settings/theme.js";
import { showSetupWizard } from "./settings/wizard.js";
import { batchChangeCategory, batchDeleteNotes, clearNoteSelection, renderSidebar, toggleAllCategories, updateToggleAllCategoriesButton } from "./sidebar/sidebar.js";
import { runtime, state } from "./state.js";
import { loadFavorites, renderFavorites } from "./tabs/tabs.js";
import { showView } from "./views.js";
import { openWorkspaceModal, updateWorkspaceLabel } from "./workspaces/workspaces.js";

const quiet = (fn) => (...args) => Promise.resolve().then(() => fn(...args)).catch(() => {});

// Menu ids of the application menu that these views answer.
export const MENU_ACTIONS = {
  new_note: quiet(newNote),
  settings_general: () => openSettings("general"),
  settings_help: () => openSettings("help"),
  settings_about: () => openSettings("about"),
  view_dashboard: quiet(openDashboardPage),
  view_calendar: openCalendarPage,
  view_graph: quiet(openGraphPage),
  view_history: quiet(openHistoryPage),
  view_plugins: quiet(openPluginsPage),
  plugins_manage: quiet(openPluginsPage),
};

export function runMenuAction(id) {
  const name = String(id);
  if (name.startsWith("plugin:")) return runPlugin(name.slice("plugin:".length));
  return MENU_ACTIONS[name]?.();
}

export function wireViews() {
  wireFallbackEditor();
  $("btn-theme").addEventListener("click", quiet(toggleTheme));
  $("workspace-switch-btn").addEventListener("click", quiet(openWorkspaceModal));
  $("sidebar-workspace-banner").addEventListener("click", (event) => {
    if (!$("btn-toggle-all-categories").contains(event.target)) quiet(openWorkspaceModal)();
  });
  $("btn-note-menu").addEventListener("click", (event) => showNoteMenu(event.currentTarget));
  $("btn-graph").addEventListener("click", quiet(openGraphPage));
  $("history-refresh").addEventListener("click", quiet(renderHistoryView));
  $("history-filter").addEventListener("change", quiet(renderHistoryView));
  initHistorySearch();
  initCalendarView();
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
  $("btn-toggle-all-categories").addEventListener("click", toggleAllCategories);
  $("sidebar-batch-category").addEventListener("click", quiet(batchChangeCategory));
  $("sidebar-batch-delete").addEventListener("click", quiet(batchDeleteNotes));
  $("sidebar-batch-clear").addEventListener("click", clearNoteSelection);
  const search = $("search-input");
  search.addEventListener("input", onSearchInput);
  search.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    search.value = "";
    showView(state.current ? "note" : "empty");
    search.blur();
  });
  $("plugins-btn-open-folder").addEventListener("click", quiet(() => call("open_plugins_folder")));
  $("plugins-btn-refresh").addEventListener("click", quiet(refreshPlugins));
  document.addEventListener("click", (event) => {
    if (!event.target.closest?.(".plugin-card")) closePluginMenus();
  });
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && state.selectedNotes.size && !$("modal-root").children.length) clearNoteSelection();
  });
  footerActions.dashboard = quiet(openDashboardPage);
  footerActions.plugins = quiet(openPluginsPage);
  footerActions.releaseNotes = quiet(showReleaseNotesModal);
  updateToggleAllCategoriesButton();
  // In a browser no menu event arrives; the page's tests reach the menu here.
  globalThis.kestroMenu = runMenuAction;
  // The graph's last frame time, read by the benchmark.
  globalThis.kestroGraphFrameMs = () => runtime.graphFrameMs ?? 0;
}

// After the profile and the workspace are known: tint, tabs, tree, and the
// wizard when the core says the vault needs setting up; then the start note.
export async function startViews() {
  if (state.profile) applyProfile(state.profile);
  applyWorkspaceColor(state.activeWorkspace);
  loadFavorites();
  updateWorkspaceLabel();
  renderSidebar();
  renderFavorites();
  try {
    const status = await call("setup_status");
    if (status?.needsSetup) {
      closeNote();
      await showSetupWizard(status);
      state.notes = await call("note_list");
      state.activeWorkspace = await call("workspace_active");
      if (state.profile) state.profile.activeWorkspace = state.activeWorkspace;
      loadFavorites();
      updateWorkspaceLabel();
      renderSidebar();
    }
  } catch {
    // the notice is shown already
  }
  const last = state.favorites.at(-1);
  const start = last && state.notes.some((n) => n.path === last) ? last : state.notes[0]?.path;
  if (start) await openNote(start, { force: true }).catch(() => {});
  else closeNote();
}
