// Small DOM-free text helpers shared by the interface: regex escaping, clock time, number grouping, locale order, error texts.

// Backslash before every character that has a meaning in a regular expression.
export function escapeRegExp(text) {
  return String(text).replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

const two = (n) => String(n).padStart(2, "0");

// The local time as HH:MM:SS, the console's time column.
export function now(date = new Date()) {
  return `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
}

// A count with the locale's digit grouping ("12,345" in English).
export function groupDigits(n, locale) {
  return Number(n).toLocaleString(locale);
}

// The order of localeCompare for sorts of many strings: one collator, made
// the first time a sort needs it rather than while the page starts (making
// one loads the locale's collation data).
let collator = null;
export function localeOrder() {
  collator ??= new Intl.Collator();
  return collator;
}

// What a failed command is shown as: the text itself, an Error's message, else its JSON.
export function errorText(err) {
  if (typeof err === "string") return err;
  if (err && typeof err.message === "string") return err.message;
  try {
    return JSON.stringify(err);
  } catch {
    return String(err);
  }
}
