// The dialogs: alert, confirm, keep-or-override, save-or-discard, prompt and form, each a promise that settles when the dialog closes.
import { $, clear, el, icon } from "./dom.js";
import { modalIconKind } from "./modal-icon.js";

const ICON_PATHS = {
  general: ["M12 8a4 4 0 1 0 0 8 4 4 0 0 0 0-8z", "M12 2v3M12 19v3M4.9 4.9 7 7M17 17l2.1 2.1M2 12h3M19 12h3M4.9 19.1 7 17M17 7l2.1-2.1"],
  mcp: ["M4 7h16M4 12h16M4 17h10", "M18 15l3 2-3 2"],
  settings: ["M12 8a4 4 0 1 0 0 8 4 4 0 0 0 0-8z", "M12 2v3M12 19v3M2 12h3M19 12h3"],
  "new note": ["M6 2h9l5 5v15H6z", "M12 11v6M9 14h6"],
  rename: ["M4 20h4L19 9l-4-4L4 16v4z"],
  delete: ["M4 7h16", "M9 7V4h6v3", "M6 7l1 13h10l1-13"],
  workspace: ["M12 3 2 8l10 5 10-5-10-5z", "m2 13 10 5 10-5"],
  dashboard: ["M3 3h8v8H3zM13 3h8v5h-8zM13 10h8v11h-8zM3 13h8v8H3z"],
  help: ["M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z", "M9.1 9a3 3 0 0 1 5.8 1c0 2-3 3-3 3", "M12 17h.01"],
  document: ["M6 2h9l5 5v15H6z", "M14 2v6h6"],
};

function headerIcon(title) {
  const kind = modalIconKind(title);
  if (kind === "about") return el("img", { className: "modal-icon", src: "logo.png", alt: "" });
  return icon(ICON_PATHS[kind], "ico modal-icon");
}

// Opens one dialog. build(resolveWith) fills the body and returns the footer
// buttons; Escape and a press on the scrim outside the box answer null.
function open(title, build, extraClass = "") {
  const root = $("modal-root");
  return new Promise((resolve) => {
    let done = false;
    const body = el("div", { className: "modal-body" });
    const box = el("div", { className: "modal " + extraClass, role: "dialog", "aria-modal": "true" });
    const scrim = el("div", { className: "modal-scrim" }, box);
    const finish = (value) => {
      if (done) return;
      done = true;
      document.removeEventListener("keydown", onKey, true);
      scrim.remove();
      if (!root.children.length) root.classList.add("hidden");
      // The native Edit menu's undo, copy and paste act on the focused field.
      document.getElementById("editor")?.focus();
      resolve(value);
    };
    const onKey = (event) => {
      if (event.key === "Escape") {
        event.preventDefault();
        finish(null);
      }
    };
    const buttons = build(body, finish);
    box.append(
      el("div", { className: "modal-header" }, headerIcon(title), el("h3", {}, String(title))),
      body,
      el("div", { className: "modal-footer" }, buttons),
    );
    scrim.addEventListener("mousedown", (event) => {
      if (event.target === scrim) finish(null);
    });
    document.addEventListener("keydown", onKey, true);
    root.append(scrim);
    root.classList.remove("hidden");
    const first = box.querySelector("input, select, textarea") ?? box.querySelector(".btn.primary") ?? box.querySelector("button");
    first?.focus();
    if (first instanceof HTMLInputElement) first.select();
  });
}

const button = (label, className, onclick) => el("button", { className: "btn " + className, type: "button", onclick }, label);

export const Modal = {
  // The body is HTML of our own (help and about texts), shown as a rendered note.
  alert(title, html) {
    return open(title, (body, finish) => {
      const area = el("div", { className: "markdown-body" });
      // eslint-disable-next-line no-unsanitized/property -- callers pass fixed texts of the interface, never vault data
      area.innerHTML = html;
      body.append(area);
      return [button("Close", "primary", () => finish(true))];
    });
  },

  confirm(title, message, okLabel = "Delete") {
    return open(title, (body, finish) => {
      body.append(el("p", {}, String(message)));
      return [button("Cancel", "subtle", () => finish(false)), button(okLabel, "danger-solid", () => finish(true))];
    });
  },

  confirmKeepOrOverride(title, message) {
    return open(title, (body, finish) => {
      body.append(el("p", {}, String(message)));
      return [
        button("Override with Disk", "danger-solid", () => finish("override")),
        button("Keep Kestro Changes", "primary", () => finish("keep")),
      ];
    });
  },

  // Unsaved text before the window closes: "save", "discard", or null for Cancel.
  confirmSaveDiscard(title, message) {
    return open(title, (body, finish) => {
      body.append(el("p", {}, String(message)));
      return [
        button("Cancel", "subtle", () => finish(null)),
        button("Discard", "danger-solid", () => finish("discard")),
        button("Save", "primary", () => finish("save")),
      ];
    });
  },

  prompt(title, label, initial = "") {
    return open(title, (body, finish) => {
      const input = el("input", { type: "text", value: initial });
      const submit = () => {
        const text = input.value.trim();
        if (text) finish(text);
      };
      input.addEventListener("keydown", (event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          submit();
        }
      });
      body.append(el("label", { className: "field" }, el("span", {}, String(label)), input));
      return [button("Cancel", "subtle", () => finish(null)), button("OK", "primary", submit)];
    });
  },

  // fields: [{ key, label, value, type: "text" | "number" | "select", options }]
  form(title, fields, okLabel = "Save") {
    return open(title, (body, finish) => {
      const controls = new Map();
      const submit = () => finish(Object.fromEntries([...controls].map(([key, control]) => [key, control.value])));
      for (const field of fields) {
        let control;
        if (field.type === "select") {
          control = el("select", {}, (field.options ?? []).map((option) => el("option", { value: option }, String(option))));
          control.value = field.value ?? "";
        } else {
          control = el("input", { type: field.type === "number" ? "number" : "text", value: field.value ?? "" });
          control.addEventListener("keydown", (event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              submit();
            }
          });
        }
        controls.set(field.key, control);
        body.append(el("label", { className: "field" }, el("span", {}, String(field.label)), control));
      }
      return [button("Cancel", "subtle", () => finish(null)), button(okLabel, "primary", submit)];
    });
  },
};

export function closeAllModals() {
  clear($("modal-root")).classList.add("hidden");
}
