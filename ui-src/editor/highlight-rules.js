// The editor overlay's markdown highlighter: the whole-text form, and the form for big notes that colours only the lines in view with the fenced-code and front-matter spans carried in from above.

const span = (cls, body) => `<span class="${cls}">${body}</span>`;

export const escapeHtml = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

const FENCE_RE = /(```[\s\S]*?```)/g;
const FRONTMATTER_RE = /^(---\r?\n[\s\S]*?\r?\n---)/m;

// Rules 3 to 10: the line rules and the inline rules, applied to HTML that
// already holds the fenced-code and front-matter spans.
function lineAndInlineRules(html) {
  return html
    .replace(/^(#{1,6}\s+.*)$/gm, (_, h) => span("hl-md-header", h))
    .replace(/^(\s*&gt;\s+.*)$/gm, (_, q) => span("hl-md-quote", q))
    .replace(/^(\s*([-*+]|\d+\.)\s+)/gm, (_, m) => span("hl-md-list", m))
    .replace(/(<[^>]+>)|`([^`\n]+)`/g, (m, tag, code) => tag ?? "`" + span("hl-md-code", code) + "`")
    .replace(/(<[^>]+>)|(\*\*|__)(.*?)\2/g, (m, tag, d, body) => tag ?? d + span("hl-md-bold", body) + d)
    .replace(/(<[^>]+>)|(\*|_)(.*?)\2/g, (m, tag, d, body) => tag ?? d + span("hl-md-italic", body) + d)
    .replace(/(<[^>]+>)|(!?\[.*?\]\(.*?\))/g, (m, tag, link) => tag ?? span("hl-md-link", link))
    .replace(/(<[^>]+>)|(^|\s)(#[a-zA-Z0-9_-]+)/g, (m, tag, ws, name) => tag ?? ws + span("hl-md-tag", name));
}

export function highlightMarkdown(text) {
  if (!text) return "";
  const html = escapeHtml(text)
    .replace(FENCE_RE, (m) => span("hl-md-codeblock", m))
    .replace(FRONTMATTER_RE, (m) => span("hl-frontmatter", m));
  return lineAndInlineRules(html);
}

const OPEN_FENCE = '<span class="hl-md-codeblock">';
const OPEN_FRONTMATTER = '<span class="hl-frontmatter">';
const CLOSE = "</span>";

// Where the fenced-code and front-matter rules put their tags, as offsets in
// the raw text: [{ at, tag, open }] in output order. Escaping changes no line
// and no backtick or dash, so the raw text gives the same matches as the
// escaped one; at one offset a front-matter end precedes a fence start.
export function blockTags(text) {
  const tags = [];
  for (let from = 0; ; ) {
    const start = text.indexOf("```", from);
    if (start < 0) break;
    const end = text.indexOf("```", start + 3);
    if (end < 0) break;
    tags.push({ at: start, tag: OPEN_FENCE, open: true }, { at: end + 3, tag: CLOSE, open: false });
    from = end + 3;
  }
  const fm = FRONTMATTER_RE.exec(text);
  if (fm) {
    const fmStart = fm.index;
    const fmEnd = fm.index + fm[0].length;
    const open = { at: fmStart, tag: OPEN_FRONTMATTER, open: true, fm: true };
    const close = { at: fmEnd, tag: CLOSE, open: false, fm: true };
    const rank = (t) => (t.open ? 1 : 0);
    const merged = [...tags, open, close];
    // Stable order by offset; at equal offsets closes come before opens.
    merged.sort((x, y) => x.at - y.at || rank(x) - rank(y));
    return merged;
  }
  return tags;
}

// A line that a line rule could run across (blank, or only markers and white
// space); a window never begins right after such a line nor ends on one, so
// no line-rule match crosses its edges.
const OPEN_ENDED_LINE = /^[\s#>*+\-.\d]*$/;
export const isOpenEndedLine = (line) => OPEN_ENDED_LINE.test(line);

// Offsets at which each line starts.
export function lineStarts(text) {
  const starts = [0];
  for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) starts.push(i + 1);
  return starts;
}

// Widens the lines [first, last) of the text to safe edges and answers the
// raw offsets [from, to) they cover, with the line numbers.
export function safeWindow(text, starts, first, last) {
  const lineText = (i) => text.slice(starts[i], i + 1 < starts.length ? starts[i + 1] - 1 : text.length);
  let a = Math.max(0, Math.min(first, starts.length - 1));
  let b = Math.max(a + 1, Math.min(last, starts.length));
  while (a > 0 && OPEN_ENDED_LINE.test(lineText(a - 1))) a--;
  while (b < starts.length && OPEN_ENDED_LINE.test(lineText(b - 1))) b++;
  const from = starts[a];
  const to = b < starts.length ? starts[b] : text.length;
  return { first: a, last: b, from, to };
}

// The HTML of the raw range [from, to) as the whole-text highlight has it:
// the block spans open at `from` are opened first, those still open at `to`
// closed last. `from` and `to` are line starts (or the text's end) from
// safeWindow; `tags` is blockTags(text).
export function highlightRange(text, tags, from, to) {
  const carried = [];
  let depth = 0;
  let body = "";
  let pos = from;
  for (const t of tags) {
    if (t.at < from) {
      if (t.open) carried.push(t.tag);
      else carried.pop();
      continue;
    }
    if (t.at >= to) break;
    body += escapeHtml(text.slice(pos, t.at)) + t.tag;
    pos = t.at;
    depth += t.open ? 1 : -1;
  }
  body += escapeHtml(text.slice(pos, to));
  const open = carried.length + depth;
  return carried.join("") + lineAndInlineRules(body) + CLOSE.repeat(Math.max(0, open));
}
