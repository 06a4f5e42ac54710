// The find bar's matcher: the pattern from the typed text and the two flags, all matches, the count text and replacements.
import { escapeRegExp } from "../text.js";

// The expression, or null when the field is empty or the pattern is invalid.
export function findRegex(input, { regex, matchCase }) {
  if (!input) return null;
  const flags = (regex ? "m" : "") + "g" + (matchCase ? "" : "i");
  try {
    return new RegExp(regex ? input : escapeRegExp(input), flags);
  } catch {
    return null;
  }
}

// Every match as [start, end); an empty match moves the search on by one.
export function findMatches(text, re) {
  if (!re) return [];
  const matches = [];
  re.lastIndex = 0;
  for (let m = re.exec(text); m; m = re.exec(text)) {
    matches.push([m.index, m.index + m[0].length]);
    if (m[0].length === 0) re.lastIndex = m.index + 1;
    if (re.lastIndex > text.length) break;
  }
  return matches;
}

// The counter's text for a field, its matches and the current index.
export function countText(input, re, matches, index) {
  if (!input) return "";
  if (!re) return "invalid regex";
  if (!matches.length) return "0 / 0";
  return `${index + 1} / ${matches.length}`;
}

// What a match is replaced by: with regex on, the match alone through the
// pattern, so "$1" names the pattern's groups; without, the raw text.
export function replacementFor(matched, re, replacement, regex) {
  if (!regex || !re) return replacement;
  try {
    return matched.replace(new RegExp(re.source, re.flags.replace("g", "")), replacement);
  } catch {
    return replacement;
  }
}

export const replacedNotice = (n) => `Replaced ${n} ${n === 1 ? "match" : "matches"}`;

// The matches wrapped in <mark> over the escaped text, the current one marked.
export function findHighlightHtml(text, matches, index, escapeHtml) {
  let html = "";
  let pos = 0;
  matches.forEach(([start, end], i) => {
    html += escapeHtml(text.slice(pos, start));
    html += (i === index ? '<mark class="find-match current">' : '<mark class="find-match">') + escapeHtml(text.slice(start, end)) + "</mark>";
    pos = end;
  });
  return html + escapeHtml(text.slice(pos)) + "\n";
}
