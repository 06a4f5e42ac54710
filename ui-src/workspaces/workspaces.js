// Moving between workspaces: the label, switching with the note list, tabs and colour of the new one, and the workspaces dialog.
import { call, confirmDiscard } from "../call.js";
import { $, el, icon } from "../dom.js";
import { Modal } from "../modal.js";
import { ownDialog } from "../own-dialog.js";
import { closeNote, openNote } from "../note/note-view.js";
import { applyWorkspaceColor } from "../settings/theme.js";
import { filterWorkspaces, noteCountText, offersCreate } from "../settings/profile.js";
import { clearNoteSelection } from "../sidebar/sidebar.js";
import { state } from "../state.js";
import { renderFavorites } from "../tabs/tabs.js";
import { toast } from "../toast.js";
import { lastTab, loadFavorites } from "../workspace-lists.js";

export function updateWorkspaceLabel() {
  $("workspace-name-label").textContent = state.activeWorkspace;
}

function setActive(name) {
  state.activeWorkspace = name;
  if (state.profile) state.profile.activeWorkspace = name;
}

// The switch itself, after any question: notes, tabs, colour and label of the
// workspace, the selection cleared and the open note closed.
export async function enterWorkspace(name) {
  state.notes = await call("workspace_switch", { name });
  setActive(name);
  applyWorkspaceColor(name);
  updateWorkspaceLabel();
  loadFavorites();
  clearNoteSelection();
  closeNote();
  renderFavorites();
}

export async function switchWorkspace(name) {
  if (name === state.activeWorkspace) return false;
  if (!(await confirmDiscard())) return false;
  await enterWorkspace(name);
  const last = lastTab();
  const target = last && state.notes.some((n) => n.path === last) ? last : state.notes[0]?.path;
  if (target) await openNote(target, { force: true });
  return true;
}

const PEN = ["M4 20h4L19 9l-4-4L4 16v4z"];
const TAG = ["M4 6h16M4 12h10M4 18h7"];
const LAYERS = ["M12 3 2 8l10 5 10-5-10-5z", "m2 13 10 5 10-5"];
const TRASH = ["M4 7h16", "M9 7V4h6v3", "M6 7l1 13h10l1-13"];

export async function openWorkspaceModal() {
  try {
    state.workspaces = await call("workspace_list");
    setActive(await call("workspace_active"));
  } catch {
    return;
  }
  updateWorkspaceLabel();
  const input = el("input", { type: "text", placeholder: "Filter or create workspace…", className: "workspace-filter" });
  const list = el("div", { className: "workspace-list" });
  let finish = () => {};

  const reload = async () => {
    state.workspaces = await call("workspace_list");
    render();
  };
  const guard = (fn) => async () => {
    try {
      await fn();
    } catch {
      // the notice is shown; the dialog stays as it was
    }
  };
  const create = guard(async () => {
    const name = input.value.trim();
    await call("workspace_create", { name });
    input.value = "";
    await reload();
    toast(`Workspace "${name}" created`);
  });

  const row = (ws) => {
    const active = ws.name === state.activeWorkspace;
    const only = state.workspaces.length <= 1;
    const iconButton = (title, paths, onclick, disabled = false) =>
      el("button", { type: "button", className: "btn icon", title, disabled, onclick }, icon(paths));
    return el(
      "div",
      { className: "workspace-row" + (active ? " active" : "") },
      el(
        "button",
        {
          type: "button",
          className: "workspace-main",
          onclick: () => {
            finish(null);
            switchWorkspace(ws.name).catch(() => {});
          },
        },
        el("span", { className: "workspace-name" }, String(ws.name)),
        el("span", { className: "workspace-desc" + (ws.description ? "" : " muted") }, String(ws.description || "No description set")),
        el("span", { className: "workspace-count" }, noteCountText(ws.noteCount ?? 0) + (active ? " · active" : "")),
      ),
      iconButton("Edit workspace description", TAG, guard(async () => {
        const text = await Modal.prompt("Workspace Description", "Description", String(ws.description ?? ""));
        if (text === null) return;
        await call("workspace_set_description", { name: ws.name, description: text.trim() });
        await reload();
        toast("Description updated");
      })),
      iconButton("Rename workspace", PEN, guard(async () => {
        const newName = await Modal.prompt("Rename workspace", "New name", String(ws.name));
        if (newName === null || newName === ws.name) return;
        await call("workspace_rename", { oldName: ws.name, newName });
        if (active) {
          // The folder takes a cleaned form of the name; the core knows which.
          setActive(String(await call("workspace_active")));
          updateWorkspaceLabel();
        }
        await reload();
        toast(`Renamed to "${active ? state.activeWorkspace : newName}"`);
      })),
      iconButton("Delete workspace", TRASH, guard(async () => {
        if (ws.noteCount > 0) {
          toast("Cannot delete a workspace that contains notes. Please delete or move all notes first.", true);
          return;
        }
        if (!(await Modal.confirm("Delete workspace", `Move workspace "${ws.name}" to the trash?`))) return;
        await call("workspace_delete", { name: ws.name });
        await reload();
        toast(`Deleted "${ws.name}"`);
      }), active || only),
    );
  };

  const render = () => {
    const text = input.value;
    const rows = filterWorkspaces(state.workspaces, text).map(row);
    if (offersCreate(state.workspaces, text))
      rows.push(el("button", { type: "button", className: "btn primary workspace-create", onclick: create }, `Create workspace "${text.trim()}"`));
    if (!text.trim() && !state.workspaces.length) rows.push(el("p", { className: "muted" }, "No workspaces match."));
    list.replaceChildren(...rows);
  };
  input.addEventListener("input", render);
  input.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && offersCreate(state.workspaces, input.value)) {
      event.preventDefault();
      create();
    }
  });
  render();
  const dialog = ownDialog({
    className: "workspaces-modal",
    header: [icon(LAYERS, "ico modal-icon"), el("h3", {}, "Workspaces")],
    body: el("div", { className: "modal-body" }, input, list),
    footer: el("div", { className: "modal-footer" }),
  });
  finish = dialog.close;
  input.focus();
}
