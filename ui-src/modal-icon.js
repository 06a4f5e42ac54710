// Which icon a dialog's header shows, chosen by keywords of its title.

const KEYWORDS = ["general", "mcp", "settings", "new note", "rename", "delete", "workspace", "dashboard", "about", "help"];

// The first keyword that the lower-cased title contains, or "document".
export function modalIconKind(title) {
  const lower = String(title ?? "").toLowerCase();
  return KEYWORDS.find((word) => lower.includes(word)) ?? "document";
}
