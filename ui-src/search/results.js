// The search view as data: the summary texts and the hits grouped by workspace in the order of their first hit.

export const resultCount = (n) => `${n} result${n === 1 ? "" : "s"}`;
export const searchSummary = (n, query) => `${resultCount(n)} for “${query}”`;

export function groupHits(hits) {
  const groups = new Map();
  for (const hit of hits) {
    const workspace = String(hit?.note?.workspace ?? "");
    if (!groups.has(workspace)) groups.set(workspace, []);
    groups.get(workspace).push(hit);
  }
  return [...groups].map(([workspace, list]) => ({ workspace, hits: list }));
}
