// The functions that the sidebar, tabs, settings and the other views provide to start-up, the note view and the editor; those modules put theirs in place when they load, so each side can be built and tested alone.
import { renderNoteList } from "../note-list.js";
import { openNote } from "../note/note-view.js";

const nothing = () => {};
const nothingAsync = async () => {};

export const others = {
  // sidebar and tabs
  renderSidebar: renderNoteList,
  // A click in the note tree until the sidebar brings its own entries.
  onNoteTreeClick: (event) => {
    const path = event.target.closest?.("[data-path]")?.dataset.path;
    if (path) openNote(path).catch(() => {});
  },
  renderFavorites: nothing,
  saveFavorites: nothing,
  loadFavorites: nothing,
  recordOpenedNoteTab: nothing,
  renderTabs: nothing,
  toggleAllCategories: nothing,
  updateToggleAllCategoriesButton: nothing,
  batchChangeCategory: nothing,
  batchDeleteNotes: nothing,
  clearNoteSelection: nothing,
  // settings and workspaces
  applyProfile: (profile) => profile,
  applyWorkspaceColor: nothing,
  updateWorkspaceLabel: nothing,
  openWorkspaceModal: nothing,
  openSettings: nothing,
  toggleTheme: nothing,
  runSetupWizard: nothingAsync,
  // note actions and views
  newNote: nothing,
  showNoteMenu: nothing,
  openGraphPage: nothing,
  openDashboardPage: nothing,
  openCalendarPage: nothing,
  openHistoryPage: nothing,
  openPluginsPage: nothing,
  renderHistoryView: nothing,
  initHistorySearch: nothing,
  initCalendarView: nothing,
  onSearchInput: nothing,
  renderPluginsView: nothing,
  runPlugin: nothing,
  closePluginMenus: nothing,
};
