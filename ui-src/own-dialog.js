// A dialog box of the views' own (settings, workspaces, versions, plugin run, set-up) on a scrim in modal-root, with its close rules.
import { $, el } from "./dom.js";

// parts: { className, header: [nodes], body: node, footer: node, dismiss: true
// (Escape and the scrim close it) or a function answering whether they may now }.
// Returns { box, close }; close() removes it and focuses the editor.
export function ownDialog({ className = "", header = [], body, footer, dismiss = true, onClose = () => {} }) {
  const root = $("modal-root");
  const box = el("div", { className: "modal " + className, role: "dialog", "aria-modal": "true" }, el("div", { className: "modal-header" }, header), body, footer);
  const scrim = el("div", { className: "modal-scrim" }, box);
  let open = true;
  const mayDismiss = () => (typeof dismiss === "function" ? dismiss() : dismiss);
  const close = () => {
    if (!open) return;
    open = false;
    document.removeEventListener("keydown", onKey, true);
    scrim.remove();
    if (!root.children.length) root.classList.add("hidden");
    document.getElementById("editor")?.focus();
    onClose();
  };
  const onKey = (event) => {
    // Only the topmost dialog answers Escape (a prompt may be open over this one).
    if (event.key === "Escape" && root.lastElementChild === scrim && mayDismiss()) {
      event.preventDefault();
      event.stopPropagation();
      close();
    }
  };
  scrim.addEventListener("mousedown", (event) => {
    if (event.target === scrim && mayDismiss()) close();
  });
  document.addEventListener("keydown", onKey, true);
  root.append(scrim);
  root.classList.remove("hidden");
  return { box, close };
}
