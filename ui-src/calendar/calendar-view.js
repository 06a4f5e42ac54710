// The Calendar view: the notes of the active workspace on the day of their created date, a month of 42 cells or a week.
import { $, el, icon } from "../dom.js";
import { openNote } from "../note/note-view.js";
import { state } from "../state.js";
import { showView } from "../views.js";
import { calendarCells, DAY_HEADERS, dayChips, notesByDate, shiftAnchor, startOfWeek } from "./grid.js";

const CALENDAR = ["M4 5h16v16H4z", "M4 10h16M8 3v4M16 3v4"];
const STAR = ["m12 3 2.7 5.6 6.1.9-4.4 4.3 1 6.1L12 17l-5.4 2.9 1-6.1-4.4-4.3 6.1-.9z"];
const FILE = ["M6 2h9l5 5v15H6z", "M14 2v6h6"];

export function openCalendarPage() {
  showView("calendar");
  renderCalendarView();
}

export function renderCalendarView() {
  if (!state.calendarAnchor) state.calendarAnchor = new Date();
  const anchor = state.calendarAnchor;
  const mode = state.calendarMode === "week" ? "week" : "month";
  const byDate = notesByDate(state.notes);
  const grid = $("calendar-grid");
  grid.className = mode === "week" ? "calendar-grid-week" : "calendar-grid-month";
  $("calendar-mode-month").classList.toggle("active", mode === "month");
  $("calendar-mode-week").classList.toggle("active", mode === "week");
  const label =
    mode === "month"
      ? anchor.toLocaleDateString(undefined, { month: "long", year: "numeric" })
      : "Week of " + startOfWeek(anchor).toLocaleDateString(undefined, { month: "short", day: "numeric", year: "numeric" });
  $("calendar-label").replaceChildren(icon(CALENDAR), " " + label);
  const headers = DAY_HEADERS.map((d) => el("div", { className: "calendar-day-header" }, d));
  const cells = calendarCells(anchor, mode).map((cell) => {
    const number = el("div", { className: "calendar-day-number" }, String(cell.date.getDate()));
    if (cell.today) number.append(el("span", { className: "calendar-today-badge" }, icon(STAR), "Today"));
    const node = el("div", { className: "calendar-day-cell" + (cell.dim ? " dim" : "") + (cell.today ? " today" : "") }, number);
    node.dataset.date = cell.ymd;
    const { chips, more } = dayChips(byDate.get(cell.ymd));
    for (const note of chips) {
      const chip = el(
        "button",
        {
          type: "button",
          className: "calendar-note-chip",
          title: String(note.path),
          onclick: (event) => {
            event.stopPropagation();
            openNote(note.path).catch(() => {});
          },
        },
        icon(FILE),
        el("span", {}, String(note.title || note.name || "")),
      );
      chip.style.setProperty("--chip-color", state.categoryColors[note.category] ?? "var(--brand)");
      node.append(chip);
    }
    if (more) node.append(el("div", { className: "calendar-note-more" }, more));
    return node;
  });
  grid.replaceChildren(...headers, ...cells);
}

export function initCalendarView() {
  const step = (direction) => {
    state.calendarAnchor = shiftAnchor(state.calendarAnchor ?? new Date(), state.calendarMode, direction);
    renderCalendarView();
  };
  $("calendar-prev").addEventListener("click", () => step(-1));
  $("calendar-next").addEventListener("click", () => step(1));
  $("calendar-today").addEventListener("click", () => {
    state.calendarAnchor = new Date();
    renderCalendarView();
  });
  for (const mode of ["month", "week"])
    $("calendar-mode-" + mode).addEventListener("click", () => {
      state.calendarMode = mode;
      renderCalendarView();
    });
}
