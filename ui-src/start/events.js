// What the core's events do in the page: menu actions, log lines, plugin output, vault and disk changes, imports and picked files.
import { listen } from "../bridge.js";
import { call } from "../call.js";
import { el } from "../dom.js";
import { logLine, updateStats } from "../footer.js";
import { Modal } from "../modal.js";
import { state } from "../state.js";
import { now } from "../text.js";
import { toast } from "../toast.js";
import { insertAttachmentLink, insertReferenceLink } from "../editor/insert.js";
import { closeVanishedNote, openNote, refreshNotes, saveNote } from "../note/note-view.js";
import { shortenPath } from "../note/path.js";
import { newNote } from "../actions/note-actions.js";
import { openCalendarPage } from "../calendar/calendar-view.js";
import { openDashboardPage } from "../dashboard/dashboard-view.js";
import { openGraphPage } from "../graph/graph-view.js";
import { openHistoryPage } from "../history/history-view.js";
import { openPluginsPage, runPlugin } from "../plugins/plugins-view.js";
import { openSettings } from "../settings/settings-dialog.js";

export const DISK_CHANGE_DEBOUNCE_MS = 250;

export async function onMenuAction(id) {
  id = String(id);
  if (id.startsWith("plugin:")) return runPlugin(id.slice("plugin:".length));
  switch (id) {
    case "new_note":
      return newNote();
    case "refresh":
      await refreshNotes();
      state.plugins = await call("plugin_list", { refresh: false });
      updateStats();
      toast("Vault refreshed");
      return;
    case "settings_general":
    case "settings_help":
    case "settings_about":
      return openSettings(id.slice("settings_".length));
    case "plugins_refresh":
      return refreshPluginList();
    case "view_dashboard":
      return openDashboardPage();
    case "view_calendar":
      return openCalendarPage();
    case "view_graph":
      return openGraphPage();
    case "view_history":
      return openHistoryPage();
    case "view_plugins":
    case "plugins_manage":
      return openPluginsPage();
    default:
      return undefined;
  }
}

// The menu's refresh only reloads the list; the plugins page's own button also redraws the page.
async function refreshPluginList() {
  state.plugins = await call("plugin_list", { refresh: true });
  updateStats();
  toast(state.plugins.length + " plugin(s) available");
}

let diskTimer = null;

export function onFileChangedOnDisk(payload) {
  clearTimeout(diskTimer);
  diskTimer = setTimeout(() => {
    diskTimer = null;
    handleDiskChange(payload ?? {}).catch((err) => console.error(err));
  }, DISK_CHANGE_DEBOUNCE_MS);
}

async function handleDiskChange({ workspace = "", relPath = "", absPath = "" }) {
  await refreshNotes();
  logLine({ ts: now(), level: "info", source: "system", message: "Workspace refreshed: " + shortenPath(relPath || absPath) + " updated on disk" });
  const open = state.current;
  const concerned = open && relPath === open.path && (!workspace || workspace === state.activeWorkspace);
  if (!concerned) {
    toast("Workspace refreshed (disk change detected)");
    return;
  }
  const editor = document.getElementById("editor");
  const read = await call("note_read", { path: relPath });
  if (read.raw === editor.value) return;
  if (!state.dirty) {
    await openNote(relPath, { force: true });
    toast("Note reloaded (updated on disk)");
    return;
  }
  const choice = await Modal.confirmKeepOrOverride(
    "File modified on disk",
    `"${open.title}" has been modified on disk by another program. Do you want to keep your Kestro changes (overwrite disk) or override with changes from disk?`,
  );
  if (choice === "override") {
    await openNote(relPath, { force: true });
    toast("Note reloaded from disk");
  } else if (choice === "keep") {
    await saveNote();
    toast("Unsaved changes saved back to disk");
  }
}

function showImportDone({ count = 0, files = [] }) {
  // The paths reach the dialog as text nodes; the dialog takes markup, so it
  // is built as elements and serialised with every path escaped.
  const body = el("div", {}, el("p", {}, `Imported ${count} file(s):`), el("ul", {}, files.map((f) => el("li", {}, String(f)))));
  return Modal.alert("Import complete", body.innerHTML);
}

export async function subscribeToEvents() {
  const on = (name, handler) => listen(name, (event) => handler(event?.payload));
  const quietly = (fn) => (payload) => Promise.resolve(fn(payload)).catch(() => {});
  await on("menu-action", quietly(onMenuAction));
  await on("log-entry", (entry) => logLine(entry));
  await on("plugin-output", (p) => logLine({ ts: now(), level: p?.stream === "stderr" ? "warn" : "info", source: p?.plugin, message: p?.line }));
  await on(
    "vault-changed",
    quietly(async () => {
      await refreshNotes();
      await closeVanishedNote();
    }),
  );
  await on("file-changed-on-disk", onFileChangedOnDisk);
  await on("import-done", (p) => showImportDone(p ?? {}));
  await on("import-error", (text) => toast(String(text), true));
  await on("attachment-picked", (path) => {
    insertAttachmentLink(String(path));
    toast("Attachment saved to _attachements/");
  });
  await on("attachment-pick-error", (text) => toast(String(text), true));
  await on("reference-picked", (p) => {
    insertReferenceLink(String(p?.path ?? ""), String(p?.kind ?? "file"));
    toast("Reference inserted");
  });
}
