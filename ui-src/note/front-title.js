// The title entry of a note text's front matter, rewritten when the note was moved or renamed while the editor held unsaved text.

// A title written without quotes only when it cannot read as anything else:
// letters, digits, spaces and a few marks, not starting or ending with a
// space, and not a word or number that YAML reads as another type.
const PLAIN = /^[\p{L}\p{N}][\p{L}\p{N} _.,()'-]*$/u;
const NOT_TEXT = /^(?:~|null|true|false|yes|no|on|off|y|n|[-+]?(?:\.?\d[\d_.,:eE+-]*|\.inf|\.nan))$/i;

// The title as a YAML scalar the core reads back as the same text: plain
// when safe, else double-quoted (JSON's escapes are YAML's, and the line
// separators that YAML would fold are escaped too).
export function yamlTitle(title) {
  const text = String(title);
  if (PLAIN.test(text) && !text.endsWith(" ") && !NOT_TEXT.test(text)) return text;
  return JSON.stringify(text).replace(/[\u0085\u2028\u2029]/g, (c) => "\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"));
}

// Where the line that starts at `pos` ends, after its line break.
function lineEnd(text, pos) {
  const newline = text.indexOf("\n", pos);
  return newline < 0 ? text.length : newline + 1;
}

// The [start, end) range of the block's lines between its two "---" lines,
// as the core splits a note: the text opens with a "---" line, and the block
// ends at the next line that reads "---" (trailing white space allowed).
function blockRange(text) {
  const open = text.startsWith("---\n") ? 4 : text.startsWith("---\r\n") ? 5 : 0;
  if (!open) return null;
  for (let pos = open; pos < text.length; pos = lineEnd(text, pos)) {
    if (text.slice(pos, lineEnd(text, pos)).trimEnd() === "---") return { start: open, end: pos };
  }
  return null;
}

// The edit that sets the front matter's `title` entry (the "title:" line and
// any indented lines that continue it) to `title`: { start, end, insert }, or
// null when the text has no front matter or no title entry.
export function titleEntryEdit(text, title) {
  const block = blockRange(text);
  if (!block) return null;
  for (let pos = block.start; pos < block.end; pos = lineEnd(text, pos)) {
    const first = text.slice(pos, lineEnd(text, pos));
    if (!/^title:(?:[ \t]|\r?\n|$)/.test(first)) continue;
    // Blank lines belong to the entry only when an indented line follows them.
    let stop = pos + first.length;
    for (let at = stop; at < block.end; at = lineEnd(text, at)) {
      const line = text.slice(at, lineEnd(text, at));
      if (/^[ \t]+\S/.test(line)) stop = at + line.length;
      else if (line.trim() !== "") break;
    }
    const lineBreak = first.endsWith("\r\n") ? "\r\n" : "\n";
    return { start: pos, end: stop, insert: "title: " + yamlTitle(title) + lineBreak };
  }
  return null;
}

export function withFrontMatterTitle(text, title) {
  const edit = titleEntryEdit(text, title);
  return edit ? text.slice(0, edit.start) + edit.insert + text.slice(edit.end) : text;
}
