// The calendar as data: local dates, weeks from Sunday, the month's 42 cells, the week's seven, and what a day cell lists.

export const DAY_HEADERS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
export const CHIPS_PER_DAY = 4;

const two = (n) => String(n).padStart(2, "0");

export function ymd(date) {
  return `${String(date.getFullYear()).padStart(4, "0")}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

export function startOfWeek(date) {
  const day = new Date(date.getFullYear(), date.getMonth(), date.getDate());
  day.setDate(day.getDate() - day.getDay());
  return day;
}

const addDays = (date, n) => new Date(date.getFullYear(), date.getMonth(), date.getDate() + n);

// [{ date, ymd, dim, today }] for the mode's cells around the anchor.
export function calendarCells(anchor, mode, today = new Date()) {
  const todayKey = ymd(today);
  if (mode === "week") {
    const first = startOfWeek(anchor);
    return Array.from({ length: 7 }, (_, i) => cell(addDays(first, i), false, todayKey));
  }
  const first = startOfWeek(new Date(anchor.getFullYear(), anchor.getMonth(), 1));
  return Array.from({ length: 42 }, (_, i) => {
    const date = addDays(first, i);
    return cell(date, date.getMonth() !== anchor.getMonth(), todayKey);
  });
}

function cell(date, dim, todayKey) {
  const key = ymd(date);
  return { date, ymd: key, dim, today: key === todayKey };
}

// The anchor one step back (-1) or forward (+1): seven days in week mode, else
// the first of the month before or after, so the 31st never skips a month.
export function shiftAnchor(anchor, mode, step) {
  if (mode === "week") return addDays(anchor, 7 * step);
  return new Date(anchor.getFullYear(), anchor.getMonth() + step, 1);
}

export function notesByDate(notes) {
  const map = new Map();
  for (const note of notes) {
    const created = String(note.created ?? "");
    if (!created) continue;
    if (!map.has(created)) map.set(created, []);
    map.get(created).push(note);
  }
  return map;
}

// The chips of a day and the "+{} more" line, or null when all fit.
export function dayChips(notes) {
  const list = notes ?? [];
  return {
    chips: list.slice(0, CHIPS_PER_DAY),
    more: list.length > CHIPS_PER_DAY ? `+${list.length - CHIPS_PER_DAY} more` : null,
  };
}
