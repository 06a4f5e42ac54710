// What a save changes in the page's note list: a note saved under its path and title only takes its new metadata in its place; a save that renamed the note or changed its title may have rewritten links in other notes and re-sorted the list, so the list is read again.

// The index in `notes` of the saved note's entry when the save kept its path and title, else -1.
export function savedInPlace(notes, oldPath, saved) {
  if (!saved || saved.path !== oldPath) return -1;
  const index = notes.findIndex((note) => note.path === oldPath);
  return index >= 0 && notes[index].title === saved.title ? index : -1;
}
