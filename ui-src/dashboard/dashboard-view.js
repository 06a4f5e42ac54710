// The dashboard: stat cards, the sparkline of created notes, the last updated notes, categories and tags over every workspace.
import { call } from "../call.js";
import { $, el } from "../dom.js";
import { openNote } from "../note/note-view.js";
import { state } from "../state.js";
import { showView } from "../views.js";
import { switchWorkspace } from "../workspaces/workspaces.js";
import { formatBytes } from "./format.js";
import { dashboardCounts, lastUpdated, SPARK_H, SPARK_W, sparklineBuckets, sparklineCaption, sparklinePaths } from "./stats.js";

const SVG_NS = "http://www.w3.org/2000/svg";

// The sparkline as an SVG element: built with DOM calls from numbers only.
export function buildSparkline(notes, today = new Date()) {
  const counts = sparklineBuckets(notes, today);
  const { line, area } = sparklinePaths(counts);
  const svg = document.createElementNS(SVG_NS, "svg");
  svg.setAttribute("viewBox", `0 0 ${SPARK_W} ${SPARK_H}`);
  svg.setAttribute("preserveAspectRatio", "none");
  svg.setAttribute("class", "dashboard-sparkline");
  const path = (d, attrs) => {
    const node = document.createElementNS(SVG_NS, "path");
    node.setAttribute("d", d);
    for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, v);
    svg.append(node);
  };
  path(area, { fill: "var(--brand)", "fill-opacity": "0.12", stroke: "none" });
  path(line, {
    fill: "none",
    stroke: "var(--brand)",
    "stroke-width": "1.75",
    "stroke-linejoin": "round",
    "stroke-linecap": "round",
    "vector-effect": "non-scaling-stroke",
  });
  return el("div", { className: "dashboard-sparkline-wrap" }, svg, el("div", { className: "dashboard-sparkline-caption" }, sparklineCaption(counts)));
}

const card = (title, ...children) => el("div", { className: "dashboard-card" }, el("h3", {}, title), ...children);
const stat = (value, label) => el("div", { className: "dashboard-stat-card" }, el("div", { className: "dashboard-stat-value" }, value), el("div", { className: "dashboard-stat-label" }, label));

export async function openDashboardPage() {
  showView("dashboard");
  let size;
  let workspaces;
  let notes;
  try {
    size = await call("vault_stats");
  } catch {
    size = null;
  }
  try {
    workspaces = await call("workspace_list");
  } catch {
    workspaces = [];
  }
  try {
    notes = await call("note_list_all");
  } catch {
    notes = state.notes;
  }
  const { categories, tags } = dashboardCounts(notes);
  const recent = lastUpdated(notes);
  const recentList = recent.length
    ? el(
        "ul",
        { className: "dashboard-recent" },
        recent.map((note) =>
          el(
            "li",
            {},
            el(
              "button",
              {
                type: "button",
                className: "dashboard-note",
                title: String(note.path ?? ""),
                onclick: async () => {
                  try {
                    if (note.workspace && note.workspace !== state.activeWorkspace && !(await switchWorkspace(note.workspace))) return;
                    await openNote(note.path);
                  } catch {
                    // the notice is shown already
                  }
                },
              },
              String(note.title || note.name || ""),
            ),
            el("span", { className: "dashboard-workspace-badge" }, String(note.workspace || "Default")),
            el("span", { className: "dashboard-note-date" }, String(note.updated ?? "")),
          ),
        ),
      )
    : el("p", { className: "muted" }, "No notes yet.");
  const categoryList = categories.length
    ? el(
        "ul",
        { className: "dashboard-categories" },
        categories.map(([name, count]) => {
          const label = el("span", { className: "dashboard-cat-name" }, name);
          if (state.categoryColors[name]) label.style.color = state.categoryColors[name];
          return el("li", {}, label, el("span", { className: "dashboard-cat-count" }, String(count)));
        }),
      )
    : el("p", { className: "muted" }, "No categories yet.");
  const tagList = tags.length
    ? el("div", { className: "dashboard-tags" }, tags.map(([name, count]) => el("span", { className: "dashboard-tag-chip" }, "#" + name, el("span", { className: "tag-count" }, String(count)))))
    : el("p", { className: "muted" }, "No tags yet.");
  $("dashboard-body").replaceChildren(
    el(
      "div",
      { className: "dashboard-stats" },
      stat(String(notes.length), "Total notes"),
      stat(String(workspaces.length), "Workspaces"),
      stat(String(categories.length), "Categories"),
      stat(String(tags.length), "Tags"),
      stat(size === null || size === undefined ? "—" : formatBytes(size), "Vault size"),
    ),
    card("Productivity (notes created)", buildSparkline(notes)),
    el("div", { className: "dashboard-grid" }, card("Last updated notes", recentList), card("Categories", categoryList)),
    card("Tags", tagList),
  );
}
