// The sidebar's batch selection as data: toggling one note and Shift ranges over the visible paths, which only ever add.

// Returns { selected, last } after a Control or Command click on path.
export function toggleSelection(selected, path) {
  const next = new Set(selected);
  if (next.has(path)) next.delete(path);
  else next.add(path);
  return { selected: next, last: path };
}

// Returns { selected, last } after a Shift click from `from` to `to`.
export function rangeSelection(selected, from, to, visible) {
  const a = visible.indexOf(from);
  const b = visible.indexOf(to);
  if (a < 0 || b < 0) return toggleSelection(selected, to);
  const next = new Set(selected);
  for (let i = Math.min(a, b); i <= Math.max(a, b); i++) next.add(visible[i]);
  return { selected: next, last: to };
}
