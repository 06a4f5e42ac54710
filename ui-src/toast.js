// Transient notices floating over the page and its dialogs.
import { el } from "./dom.js";

export const TOAST_MS = 3500;

function host() {
  let node = document.getElementById("toast-host");
  if (!node) {
    node = el("div", { id: "toast-host", role: "status", "aria-live": "polite" });
    document.body.append(node);
  }
  return node;
}

export function toast(message, isError = false) {
  const note = el("div", { className: isError ? "toast error" : "toast" }, String(message));
  host().append(note);
  setTimeout(() => note.remove(), TOAST_MS);
  return note;
}
