// Wikilink completion: the unfinished "[[" before the caret and the items offered for it.

export const MAX_COMPLETIONS = 8;

// { start, fragment } of the "[[" the caret is in, or null.
export function wikilinkMatchAtCursor(textBeforeCaret) {
  const m = /\[\[([^\]\n]*)$/.exec(textBeforeCaret);
  return m ? { start: m.index, fragment: m[1] } : null;
}

// Items: { kind: "note", title } for up to eight notes whose title contains
// the fragment, then { kind: "create", title, label } unless a note already
// bears the title.
export function completionItems(notes, fragment) {
  const trimmed = fragment.trim();
  const needle = trimmed.toLowerCase();
  const items = [];
  for (const note of notes) {
    if (items.length >= MAX_COMPLETIONS) break;
    if (String(note.title).toLowerCase().includes(needle)) items.push({ kind: "note", title: String(note.title) });
  }
  if (trimmed && !notes.some((note) => String(note.title).toLowerCase() === needle)) {
    items.push({ kind: "create", title: trimmed, label: `Create note: "${trimmed}"` });
  }
  return items;
}
