// DOM-free parts of the footer: the console's line cap and the list of status badges.
import { groupDigits } from "./text.js";

export const CONSOLE_MAX_LINES = 500;

// How many of the oldest lines go once one more is appended to `count`.
export function linesToDrop(count, cap = CONSOLE_MAX_LINES) {
  return Math.max(0, count - cap);
}

export const TOKEN_TOOLTIP = "Estimated LLM token count (~4 characters per token)";
export const VERSION_TOOLTIP = "Kestro version - Click to view release notes";

// The footer's badges in display order: { kind, text, title?, action? }.
// `action` names what a click opens; the caller binds it.
export function footerItems({ notes, plugins, current, noteStats, lastStatus, appVersion }, locale) {
  const items = [
    { kind: "notes", text: notes.length + " notes", action: "dashboard" },
    { kind: "plugins", text: plugins.length + " plugins", action: "plugins" },
  ];
  if (current && noteStats) {
    items.push({ kind: "words", text: noteStats.words + " words" });
    items.push({ kind: "tokens", text: "~" + groupDigits(noteStats.tokens, locale) + " tokens", title: TOKEN_TOOLTIP });
    if (noteStats.created) items.push({ kind: "created", text: "created " + noteStats.created });
    if (noteStats.updated) items.push({ kind: "updated", text: "updated " + noteStats.updated });
  }
  if (lastStatus) items.push({ kind: "status", text: "· " + lastStatus });
  if (appVersion) items.push({ kind: "version", text: "v" + appVersion, title: VERSION_TOOLTIP, action: "releaseNotes" });
  return items;
}
