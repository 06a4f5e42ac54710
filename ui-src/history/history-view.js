// The History view: the core's history log lines, newest first, runs collapsed with a count, filtered and marked.
import { call } from "../call.js";
import { $, el, icon } from "../dom.js";
import { showView } from "../views.js";
import { collapseHistory, filterHistory, markPieces } from "./collapse.js";

export const HISTORY_ACTION_ICONS = {
  create: ["M12 5v14M5 12h14"],
  update: ["M4 20h4L19 9l-4-4L4 16v4z"],
  rename: ["M4 20h4L19 9l-4-4L4 16v4z"],
  delete: ["M4 7h16", "M9 7V4h6v3", "M6 7l1 13h10l1-13"],
  restore: ["M3 12a9 9 0 1 0 3-6.7", "M3 4v5h5"],
};
export const HISTORY_ACTION_ICON_DEFAULT = ["M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18z"];

export function openHistoryPage() {
  showView("history");
  return renderHistoryView();
}

export async function renderHistoryView() {
  const action = $("history-filter").value || "all";
  const search = $("history-search").value.trim().toLowerCase();
  let entries;
  try {
    entries = await call("log_history");
  } catch {
    entries = [];
  }
  const rows = filterHistory(collapseHistory(Array.isArray(entries) ? entries : []), action, search);
  const list = $("history-list");
  if (!rows.length) {
    list.replaceChildren(el("tr", { className: "history-empty" }, el("td", { colSpan: 3 }, "No matching history.")));
    return;
  }
  list.replaceChildren(
    ...rows.map((row) => {
      const iconNode = icon(HISTORY_ACTION_ICONS[row.action] ?? HISTORY_ACTION_ICON_DEFAULT, "ico");
      iconNode.setAttribute("width", "13");
      iconNode.setAttribute("height", "13");
      const message = el(
        "td",
        { className: "hist-col-message" },
        markPieces(row.target, search).map((p) => (p.mark ? el("mark", { className: "console-search-match" }, p.text) : p.text)),
      );
      if (row.count > 1) message.append(el("span", { className: "history-count-badge" }, "×" + row.count));
      return el(
        "tr",
        { className: "history-row action-" + row.action },
        el("td", { className: "hist-col-action" }, el("span", { className: "history-icon" }, iconNode), el("span", { className: "history-action-label" }, row.action)),
        message,
        el("td", { className: "hist-col-ts" }, row.ts),
      );
    }),
  );
}

export function initHistorySearch() {
  let timer = null;
  $("history-search").addEventListener("input", () => {
    clearTimeout(timer);
    timer = setTimeout(renderHistoryView, 150);
  });
}
