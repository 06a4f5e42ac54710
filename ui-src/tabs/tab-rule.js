// The note tabs as data: at most 15 per workspace, the least recently used one replaced in its place.

export const TAB_LIMIT = 15;

// The use list made consistent with the tabs: paths that are not tabs dropped,
// missing tabs appended in tab order.
export function reconcileUsage(tabs, usage) {
  const kept = usage.filter((path) => tabs.includes(path));
  for (const path of tabs) if (!kept.includes(path)) kept.push(path);
  return kept;
}

// { tabs, usage } after opening path.
export function recordOpened(tabs, usage, path, limit = TAB_LIMIT) {
  if (tabs.includes(path)) return { tabs: [...tabs], usage: [...usage.filter((p) => p !== path), path] };
  if (tabs.length < limit) return { tabs: [...tabs, path], usage: [...usage, path] };
  const oldest = usage.find((p) => tabs.includes(p)) ?? tabs[0];
  return {
    tabs: tabs.map((p) => (p === oldest ? path : p)),
    usage: [...usage.filter((p) => p !== oldest && p !== path), path],
  };
}

// Every occurrence of oldPath replaced by newPath (a note that moved).
export const replacePath = (list, oldPath, newPath) => list.map((p) => (p === oldPath ? newPath : p));

export const withoutPath = (list, path) => list.filter((p) => p !== path);
