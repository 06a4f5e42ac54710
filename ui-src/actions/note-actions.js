// The note menu and the actions on one note: new, rename, delete, copy, duplicate, reveal, and the version history with restore.
import { call, confirmDiscard } from "../call.js";
import { $, el, icon } from "../dom.js";
import { formatBytes } from "../dashboard/format.js";
import { Modal } from "../modal.js";
import { adoptMovedOpenNote, closeNote, openNote, refreshNotes } from "../note/note-view.js";
import { ownDialog } from "../own-dialog.js";
import { placeInside } from "../placement.js";
import { categoryFieldLabel, typedCategory, UNCATEGORIZED } from "../sidebar/grouping.js";
import { reopenAfterMove } from "../sidebar/sidebar.js";
import { state } from "../state.js";
import { toast } from "../toast.js";
import { dropTab, followTab, saveFavorites } from "../workspace-lists.js";

const ICONS = {
  copy: ["M8 8h12v12H8z", "M4 16V4h12"],
  rename: ["M6 2h9l5 5v15H6z", "M9 17h2l6-6-2-2-6 6z"],
  restore: ["M3 12a9 9 0 1 0 3-6.7", "M3 4v5h5"],
  reveal: ["M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"],
  delete: ["M4 7h16", "M9 7V4h6v3", "M6 7l1 13h10l1-13"],
  pen: ["M4 20h4L19 9l-4-4L4 16v4z"],
};

const quiet = (promise) => promise.catch(() => {}); // failures already show call's notice

let menuCleanup = null;

export function closeNoteMenu() {
  for (const node of document.querySelectorAll(".note-menu-popover")) node.remove();
  menuCleanup?.();
  menuCleanup = null;
}

export function showNoteMenu(anchor) {
  closeNoteMenu();
  if (!state.current) return;
  const item = (label, paths, action, danger = false) =>
    el(
      "button",
      {
        type: "button",
        className: "dropdown-menu-item" + (danger ? " danger" : ""),
        onclick: () => {
          closeNoteMenu();
          quiet(Promise.resolve().then(action));
        },
      },
      icon(paths),
      el("span", {}, label),
    );
  const menu = el(
    "div",
    { className: "note-menu-popover dropdown-menu", style: { position: "fixed" } },
    item("Copy", ICONS.copy, copyNote),
    item("Duplicate", ICONS.copy, duplicateNote),
    item("Rename", ICONS.rename, renameNote),
    item("Restore", ICONS.restore, openVersionHistory),
    item("Reveal", ICONS.reveal, () => call("open_note_in_folder", { path: state.current.path })),
    item("Delete", ICONS.delete, deleteNote, true),
  );
  for (const svg of menu.querySelectorAll("svg")) {
    svg.setAttribute("width", "14");
    svg.setAttribute("height", "14");
  }
  document.body.append(menu);
  const rect = anchor.getBoundingClientRect();
  const { left, top } = placeInside(rect.left, rect.bottom + 4, menu.offsetWidth, menu.offsetHeight, window.innerWidth, window.innerHeight);
  menu.style.left = left + "px";
  menu.style.top = top + "px";
  const onPress = (event) => {
    if (!menu.contains(event.target) && !anchor.contains(event.target)) closeNoteMenu();
  };
  const onKey = (event) => {
    if (event.key === "Escape") closeNoteMenu();
  };
  document.addEventListener("mousedown", onPress, true);
  document.addEventListener("keydown", onKey, true);
  menuCleanup = () => {
    document.removeEventListener("mousedown", onPress, true);
    document.removeEventListener("keydown", onKey, true);
  };
}

// Asks about unsaved edits before the note is created: opening it afterwards
// would drop them without a word.
export async function newNote() {
  const answer = await Modal.form(
    "New note",
    [
      { key: "name", label: "Name", value: "", type: "text" },
      { key: "category", label: categoryFieldLabel(state.notes), value: "", type: "text" },
    ],
    "Create",
  );
  if (!answer || !String(answer.name).trim()) return;
  if (!(await confirmDiscard())) return;
  const created = await call("note_create", { name: answer.name, category: answer.category ?? "" });
  await refreshNotes();
  await openNote(created.path, { force: true });
}

export async function renameNote() {
  const note = state.current;
  if (!note) return;
  const answer = await Modal.form(
    "Rename note",
    [
      { key: "name", label: "Note name", value: String(note.title ?? ""), type: "text" },
      { key: "category", label: categoryFieldLabel(state.notes), value: String(note.category || UNCATEGORIZED), type: "text" },
    ],
    "Save",
  );
  if (!answer || !String(answer.name).trim()) return;
  const moved = await call("note_rename", { path: note.path, newName: answer.name, newCategory: typedCategory(answer.category) });
  followTab(note.path, moved.path);
  saveFavorites();
  if (state.current === note) adoptMovedOpenNote(moved);
  await refreshNotes();
  await reopenAfterMove(note);
}

export async function deleteNote() {
  const note = state.current;
  if (!note) return;
  if (!(await Modal.confirm("Delete note", `Move "${note.title}" to the trash?`, "Delete"))) return;
  await call("note_delete", { path: note.path });
  dropTab(note.path);
  saveFavorites();
  await refreshNotes();
  closeNote();
}

export async function copyNote() {
  if (!state.current) return;
  const text = $("editor").value;
  try {
    await navigator.clipboard.writeText(text);
    toast("Copied to clipboard");
    return;
  } catch {
    // no clipboard interface outside a secure context: the document's copy command
  }
  const area = el("textarea", { value: text, style: { position: "fixed", top: "0", left: "0", opacity: "0" } });
  document.body.append(area);
  area.select();
  let copied;
  try {
    copied = document.execCommand("copy");
  } catch {
    copied = false;
  }
  area.remove();
  if (copied) toast("Copied to clipboard");
  else toast("Failed to copy", true);
}

export async function duplicateNote() {
  if (!state.current) return;
  if (!(await confirmDiscard())) return;
  const copy = await call("note_duplicate", { path: state.current.path });
  await refreshNotes();
  await openNote(copy.path, { force: true });
  toast(`Duplicated as "${copy.title}"`);
}

export async function openVersionHistory() {
  const note = state.current;
  if (!note) return;
  const backups = await call("note_backups", { path: note.path });
  const body = el("div", { className: "modal-body versions-body" });
  const dialog = ownDialog({
    className: "versions-modal",
    header: [icon(ICONS.pen, "ico modal-icon"), el("h3", {}, `Previous versions of "${note.title}"`)],
    body,
    footer: el("div", { className: "modal-footer" }, el("button", { type: "button", className: "btn subtle", onclick: () => dialog.close() }, "Close")),
  });
  if (!backups.length) {
    body.append(el("p", { className: "versions-empty" }, "No previous versions yet. A version is saved automatically whenever this note's content changes."));
    return;
  }
  for (const backup of backups) {
    const row = el(
      "div",
      { className: "version-row" },
      el("span", { className: "version-ts" }, String(backup.ts ?? "")),
      el("span", { className: "version-size" }, formatBytes(backup.size)),
      el("button", { type: "button", className: "btn subtle version-restore-btn", onclick: () => quiet(restore(note, backup, dialog)) }, "Restore"),
    );
    row.dataset.fileName = String(backup.fileName);
    row.title = String(backup.fileName);
    body.append(row);
  }
}

// Unsaved edits are asked about first; declining either question changes nothing.
async function restore(note, backup, dialog) {
  if (!(await confirmDiscard())) return;
  const message = `Replace the current content of "${note.title}" with this version from ${backup.ts}? The current content will itself be saved as a version first.`;
  if (!(await Modal.confirm("Restore version", message, "Restore"))) return;
  const restored = await call("note_restore_backup", { path: note.path, fileName: backup.fileName });
  dialog.close();
  await openNote(restored.path, { force: true });
  toast("Version restored");
}
