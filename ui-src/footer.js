// The footer: its console (capped log lines), the status badges and the console's collapse and maximise toggles.
import { $, el } from "./dom.js";
import { footerItems, linesToDrop } from "./footer-stats.js";
import { state } from "./state.js";

let lastStatus = "";

// What a click on a badge opens; the views that own these fill them in.
export const footerActions = { dashboard: null, plugins: null, releaseNotes: null };

export function logLine(entry) {
  const lines = $("console-lines");
  const level = String(entry.level ?? "info").toLowerCase();
  lines.append(
    el(
      "div",
      { className: "log-line " + level },
      el("span", { className: "log-ts" }, String(entry.ts ?? "")),
      el("span", { className: "log-source" }, String(entry.source ?? "")),
      el("span", { className: "log-message" }, String(entry.message ?? "")),
    ),
  );
  for (let drop = linesToDrop(lines.children.length); drop > 0; drop--) lines.firstElementChild.remove();
  lines.scrollTop = lines.scrollHeight;
  lastStatus = `${entry.source ?? ""}: ${entry.message ?? ""}`;
  updateStats();
}

export function updateStats() {
  const stats = $("footer-stats");
  const items = footerItems({ ...state, lastStatus });
  stats.replaceChildren(
    ...items.map((item) => {
      const action = item.action ? footerActions[item.action] : null;
      return el(
        "span",
        {
          className: "stat-" + item.kind + (item.action ? " stat-click" : ""),
          title: item.title,
          onclick: item.action ? () => action?.() : undefined,
        },
        item.text,
      );
    }),
  );
}

export function expandConsole(open) {
  $("footer").classList.toggle("collapsed", !open);
}

export function toggleConsoleMaximize() {
  const maximized = $("footer").classList.toggle("console-maximized");
  const btn = $("console-maximize");
  btn.classList.toggle("active", maximized);
  btn.title = maximized ? "Restore console" : "Maximize console";
}

export function clearConsole() {
  $("console-lines").replaceChildren();
}
