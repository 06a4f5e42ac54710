// Insertion at the caret that keeps the native undo history, the links for attachments and outside files, and the editor's right-click menu.
import { call, setDirty } from "../call.js";
import { $, el } from "../dom.js";
import { schedulePreview } from "../note/note-view.js";
import { updateEditorHighlight } from "./overlay.js";
import { attachmentLinkText, referenceLinkText } from "./links.js";

export function insertAtCursor(text) {
  const editor = $("editor");
  editor.focus();
  let done;
  try {
    done = document.execCommand("insertText", false, text);
  } catch {
    done = false;
  }
  if (!done) {
    const { selectionStart: start, selectionEnd: end } = editor;
    editor.setRangeText(text, start, end, "end");
  }
  updateEditorHighlight();
  setDirty(true);
  schedulePreview();
}

export const insertAttachmentLink = (relPath) => insertAtCursor(attachmentLinkText(relPath));
export const insertReferenceLink = (absPath, kind) => insertAtCursor(referenceLinkText(absPath, kind));

let menu = null;

function closeContextMenu() {
  if (!menu) return;
  menu.remove();
  menu = null;
  document.removeEventListener("pointerdown", onOutside, true);
  document.removeEventListener("keydown", onEscape, true);
}
const onOutside = (event) => {
  if (menu && !menu.contains(event.target)) closeContextMenu();
};
const onEscape = (event) => {
  if (event.key === "Escape") closeContextMenu();
};

// Keeps a pop-up 8px inside the window.
export function placePopup(node, x, y) {
  const box = node.getBoundingClientRect();
  node.style.left = Math.max(8, Math.min(x, window.innerWidth - box.width - 8)) + "px";
  node.style.top = Math.max(8, Math.min(y, window.innerHeight - box.height - 8)) + "px";
}

export function showEditorContextMenu(x, y) {
  closeContextMenu();
  const item = (label, action) =>
    el("button", { className: "dropdown-item", type: "button", onclick: () => (closeContextMenu(), action().catch(() => {})) }, label);
  menu = el(
    "div",
    { className: "editor-context-popover dropdown-menu", role: "menu" },
    item("Insert attachment…", () => call("attachment_pick_and_save")),
    item("Reference external file…", () => call("reference_pick", { kind: "file" })),
    item("Reference external folder…", () => call("reference_pick", { kind: "folder" })),
  );
  document.body.append(menu);
  placePopup(menu, x, y);
  document.addEventListener("pointerdown", onOutside, true);
  document.addEventListener("keydown", onEscape, true);
}
