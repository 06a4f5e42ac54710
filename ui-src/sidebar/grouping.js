// The sidebar's tree as data: notes filtered by title, grouped by category, groups in locale order with "Uncategorized" last.

export const UNCATEGORIZED = "Uncategorized";

export const noteLabel = (note) => String(note?.title || note?.name || "");

// [{ category, notes }] for the notes whose label contains the filter (any case).
export function groupNotes(notes, filter = "", compare = (a, b) => a.localeCompare(b)) {
  const query = String(filter).trim().toLowerCase();
  const groups = new Map();
  for (const note of notes) {
    if (query && !noteLabel(note).toLowerCase().includes(query)) continue;
    const category = String(note.category ?? "") || UNCATEGORIZED;
    if (!groups.has(category)) groups.set(category, []);
    groups.get(category).push(note);
  }
  return [...groups]
    .map(([category, list]) => ({ category, notes: list }))
    .sort((a, b) => {
      if (a.category === UNCATEGORIZED) return b.category === UNCATEGORIZED ? 0 : 1;
      if (b.category === UNCATEGORIZED) return -1;
      return compare(a.category, b.category);
    });
}

// Distinct categories in order of first appearance, "Uncategorized" and the root left out.
export function categoryList(notes) {
  const seen = [];
  for (const note of notes) {
    const category = String(note.category ?? "");
    if (category && category !== UNCATEGORIZED && !seen.includes(category)) seen.push(category);
  }
  return seen;
}

// "Category (existing: a, b)" or "(existing: none)".
export function categoryFieldLabel(notes) {
  const list = categoryList(notes);
  return "Category (existing: " + (list.length ? list.join(", ") : "none") + ")";
}

// What the user typed as a category, with "Uncategorized" meaning the workspace root.
export const typedCategory = (text) => (String(text ?? "") === UNCATEGORIZED ? "" : String(text ?? ""));

// The category of a note as compared with a drop target ("Uncategorized" is the root).
export const noteCategory = (note) => typedCategory(note?.category ?? "");

// The name a moved note keeps: its name, else its title, else the last path segment without ".md".
export function moveName(note) {
  if (note.name) return String(note.name);
  if (note.title) return String(note.title);
  return lastSegment(note.path);
}

export function lastSegment(path) {
  const last = String(path ?? "").split("/").pop();
  return last.endsWith(".md") ? last.slice(0, -3) : last;
}
