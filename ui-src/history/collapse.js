// The history view as data: action and target of a log message, runs of the same action on the same note collapsed, filters, and the marked pieces of a target.

export const HISTORY_ACTIONS = ["create", "update", "rename", "delete", "restore"];

export function parseHistoryAction(message) {
  const match = /^(create|update|rename|delete|restore)\b/.exec(String(message ?? ""));
  return match ? match[1] : "other";
}

export function parseHistoryTarget(message) {
  const text = String(message ?? "");
  const match = /^(create|update|rename|delete|restore)\s+(?:note|workspace)?:?\s*/i.exec(text);
  return (match ? text.slice(match[0].length) : text).trim();
}

// Log entries (oldest first, as the logger keeps them) into rows, newest first.
export function collapseHistory(entries) {
  const rows = [];
  const newestFirst = entries.filter((e) => e && e.source === "history").reverse();
  for (const entry of newestFirst) {
    const message = String(entry.message ?? "");
    const action = parseHistoryAction(message);
    const target = parseHistoryTarget(message);
    const last = rows[rows.length - 1];
    if (last && last.action === action && last.target === target) last.count += 1;
    else rows.push({ action, target, message, ts: String(entry.ts ?? ""), count: 1 });
  }
  return rows;
}

export function filterHistory(rows, action, search) {
  const query = String(search ?? "").trim().toLowerCase();
  return rows.filter(
    (row) => (action === "all" || row.action === action) && (!query || row.message.toLowerCase().includes(query)),
  );
}

// The text cut into [{ text, mark }] pieces, every occurrence of query (any case) marked.
export function markPieces(text, query) {
  const source = String(text);
  const needle = String(query ?? "").toLowerCase();
  if (!needle) return [{ text: source, mark: false }];
  const lower = source.toLowerCase();
  const pieces = [];
  let at = 0;
  for (let hit = lower.indexOf(needle); hit >= 0; hit = lower.indexOf(needle, at)) {
    if (hit > at) pieces.push({ text: source.slice(at, hit), mark: false });
    pieces.push({ text: source.slice(hit, hit + needle.length), mark: true });
    at = hit + needle.length;
  }
  if (at < source.length) pieces.push({ text: source.slice(at), mark: false });
  return pieces;
}
