// The ids the outline gives to headings: slugs of their text, unique within the note.

export function slugifyHeading(text, used) {
  const base =
    String(text)
      .toLowerCase()
      .trim()
      .replace(/[^a-z0-9_\s-]/g, "")
      .replace(/\s+/g, "-") || "heading";
  let slug = base;
  for (let n = 1; used.has(slug); n++) slug = `${base}-${n}`;
  used.add(slug);
  return slug;
}

// The active heading: the last whose top lies at most 80px below the pane's
// top, else the first. `tops` are the headings' tops relative to the pane.
export const OUTLINE_ACTIVE_PX = 80;
export function activeHeadingIndex(tops) {
  let active = 0;
  tops.forEach((top, i) => {
    if (top <= OUTLINE_ACTIVE_PX) active = i;
  });
  return active;
}
