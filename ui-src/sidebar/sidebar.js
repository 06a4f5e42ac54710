// The sidebar: the note tree with filter, collapsed categories, folder colours, batch selection and moves, and dragging notes onto a category.
import { call } from "../call.js";
import { $, el, icon } from "../dom.js";
import { updateStats } from "../footer.js";
import { Modal } from "../modal.js";
import { adoptMovedOpenNote, closeNote, keepUnsavedAfterMove, openNote, refreshNotes } from "../note/note-view.js";
import { state } from "../state.js";
import { showPopover } from "../popover.js";
import { toast } from "../toast.js";
import { dropTab, followTab, saveFavorites, setCategoryClosed } from "../workspace-lists.js";
import { KAWAII_COLORS } from "./colors.js";
import { categoryFieldLabel, groupNotes, moveName, noteCategory, noteLabel, typedCategory } from "./grouping.js";
import { rangeSelection, toggleSelection } from "./selection.js";

const CHEVRON = ["m6 9 6 6 6-6"];
const FOLDER = ["M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"];

const NOTE_ITEM_HEIGHT = 29;
const NOTES_PER_BLOCK = 40;
// Entries made with the tree, before any block is known to be near the
// view: more than a tall window shows.
const EAGER_ENTRIES = 160;

// A built tree: its sections, the entry of each listed note, and the paths
// whose entries may carry `active` or `selected`.
const emptyView = () => ({
  notes: null,
  filter: "",
  colors: "",
  sections: [],
  items: new Map(),
  notesByPath: new Map(),
  visiblePaths: [],
  marked: new Set(),
  // Blocks whose entries are not made yet: each with its notes and the
  // entries of the tree it replaced, to take over.
  pending: new Map(),
});

// The tree in the page. A render with the same notes, filter and colours
// only updates the entries' marks, so opening or selecting a note rebuilds
// nothing; a rebuild reuses the entry of every note whose label is
// unchanged. The unfiltered tree is kept while the notes stay, so clearing
// the filter puts it back whole instead of building thousands of entries.
let view = emptyView();
let full = null;

export function renderSidebar() {
  const tree = $("note-tree");
  const filter = state.sidebarFilter.trim().toLowerCase();
  const colors = JSON.stringify(state.categoryColors);
  wireTree(tree);
  const current = (v) => v && v.notes === state.notes && v.filter === filter && v.colors === colors;
  if (!current(view) || tree.firstElementChild !== (view.sections[0] ?? null)) {
    if (current(full)) {
      view = full;
    } else {
      // Entries of the kept unfiltered tree stay in it; a filtered tree
      // takes them over only when it replaces that tree.
      const source = filter === "" && full ? full : view === full ? emptyView() : view;
      view = buildTree(filter, colors, source);
      if (filter === "") full = view;
    }
    tree.replaceChildren(...view.sections);
    observePending(tree, view);
  }
  updateSections(tree, filter !== "");
  updateMarks();
  updateStats();
  updateToggleAllCategoriesButton();
  updateBatchBar();
}

// A listed note's metadata changed without its path or label: the trees
// keep their entries and hand the new record to clicks and drags.
export function updateSidebarNote(meta) {
  const path = String(meta.path);
  for (const built of [view, full]) if (built?.notesByPath.has(path)) built.notesByPath.set(path, meta);
}

function buildTree(filter, colors, previous) {
  const built = { ...emptyView(), notes: state.notes, filter, colors };
  let eager = EAGER_ENTRIES;
  built.sections = groupNotes(state.notes, filter).map(({ category, notes }) => {
    const color = state.categoryColors[category];
    const folder = icon(FOLDER, "ico category-folder");
    if (color) folder.style.color = color;
    const section = el("section", { className: "category" });
    section.dataset.category = category;
    const header = el(
      "button",
      {
        type: "button",
        className: "category-header",
        title: "Right-click to change folder color",
        onclick: () => {
          const closed = section.classList.toggle("closed");
          setCategoryClosed(category, closed);
          updateToggleAllCategoriesButton();
        },
        oncontextmenu: (event) => {
          event.preventDefault();
          showFolderColorPicker(event.clientX, event.clientY, category);
        },
      },
      icon(CHEVRON, "ico chevron"),
      folder,
      el("span", { className: "category-name" }, category),
      el("span", { className: "category-count" }, String(notes.length)),
    );
    // Until a block out of view is first laid out, its height is guessed
    // from an entry's, so the scroll bar stays near its real length. The
    // entries come in blocks that are laid out only near the view, and a
    // block's entries are made only when it first comes near the view
    // (the first few at once), so a long list costs a screenful of
    // entries, not all of them. The lists holding the blocks are always
    // laid out: a block inside a list left out of layout has no place, and
    // would be taken as near the view and filled with all the others.
    for (const note of notes) {
      built.visiblePaths.push(String(note.path));
      built.notesByPath.set(String(note.path), note);
    }
    const list = el("div", { className: "category-notes" });
    for (let first = 0; first < notes.length; first += NOTES_PER_BLOCK) {
      const part = notes.slice(first, first + NOTES_PER_BLOCK);
      const block = el("div", { className: "note-block" });
      block.style.setProperty("--block-h", part.length * NOTE_ITEM_HEIGHT + "px");
      if (eager > 0) {
        eager -= part.length;
        fillBlock(block, part, built, previous.items);
      } else {
        block.style.height = part.length * NOTE_ITEM_HEIGHT + "px";
        built.pending.set(block, { notes: part, reuse: previous.items });
      }
      list.append(block);
    }
    section.append(header, list);
    return section;
  });
  return built;
}

// While filtering every section shows open.
function updateSections(tree, filtering) {
  for (const section of tree.children) {
    section.classList.toggle("closed", !filtering && state.closedCategories.has(section.dataset.category));
  }
}

function updateMarks() {
  const active = state.current?.path;
  const wanted = new Set(state.selectedNotes);
  if (active !== undefined) wanted.add(active);
  for (const path of new Set([...view.marked, ...wanted])) {
    const entry = view.items.get(path);
    if (!entry) continue;
    entry.item.classList.toggle("active", path === active);
    entry.item.classList.toggle("selected", state.selectedNotes.has(path));
  }
  view.marked = wanted;
}

// A tree holds thousands of entries: each is a copy of one bare entry with
// its path and label set, the label as text.
let bareNoteItem = null;
function newNoteItem(path, label) {
  bareNoteItem ??= el("button", { type: "button", className: "note-item" });
  const item = bareNoteItem.cloneNode(false);
  item.title = path;
  item.setAttribute("data-path", path);
  item.textContent = label;
  return item;
}

function noteItem(note, built, reuse) {
  const path = String(note.path);
  const label = noteLabel(note);
  const kept = reuse.get(path);
  if (kept && kept.label === label) {
    built.items.set(path, kept);
    markItem(built, path, kept.item);
    return kept.item;
  }
  const item = newNoteItem(path, label);
  built.items.set(path, { label, item });
  markItem(built, path, item);
  return item;
}

// An entry made or taken over now carries the marks of the moment.
function markItem(built, path, item) {
  const active = state.current?.path === path;
  const selected = state.selectedNotes.has(path);
  item.classList.toggle("active", active);
  item.classList.toggle("selected", selected);
  if (active || selected) built.marked.add(path);
}

function fillBlock(block, notes, built, reuse) {
  block.classList.add("filled");
  block.append(...notes.map((note) => noteItem(note, built, reuse)));
}

// Makes the entries of a block that has come near the view.
function fillPendingBlock(block) {
  for (const built of [view, full]) {
    const pending = built?.pending.get(block);
    if (!pending) continue;
    built.pending.delete(block);
    block.style.removeProperty("height");
    fillBlock(block, pending.notes, built, pending.reuse);
    return;
  }
}

// The entry of a listed note, its block made first when it was still
// waiting to come near the view; null when the note is not listed.
export function sidebarEntry(path) {
  const entry = view.items.get(path);
  if (entry) return entry.item;
  for (const block of view.pending.keys()) {
    if (view.pending.get(block).notes.some((note) => String(note.path) === path)) {
      fillPendingBlock(block);
      return view.items.get(path)?.item ?? null;
    }
  }
  return null;
}

// Blocks this far below or above the tree's visible part count as near.
const NEAR_VIEW = "800px 0px";
let nearObserver = null;
function observePending(tree, built) {
  if (typeof IntersectionObserver !== "function") {
    for (const block of [...built.pending.keys()]) fillPendingBlock(block);
    return;
  }
  if (nearObserver?.root !== tree) {
    nearObserver?.disconnect();
    nearObserver = new IntersectionObserver(
      (seen) => {
        for (const sight of seen) {
          if (!sight.isIntersecting) continue;
          nearObserver.unobserve(sight.target);
          fillPendingBlock(sight.target);
        }
      },
      { root: tree, rootMargin: NEAR_VIEW },
    );
  }
  // Only the blocks of the tree now shown are watched.
  nearObserver.disconnect();
  for (const block of built.pending.keys()) nearObserver.observe(block);
}

// One listener for every entry: entries come and go with each rebuild.
let wiredTree = null;
function wireTree(tree) {
  if (wiredTree === tree) return;
  wiredTree = tree;
  const entryOf = (event) => {
    const item = event.target.closest?.(".note-item");
    return item && tree.contains(item) && view.notesByPath.has(item.dataset.path) ? item : null;
  };
  tree.addEventListener("click", (event) => {
    const item = entryOf(event);
    if (item) onNoteClick(event, item.dataset.path);
  });
  tree.addEventListener("pointerdown", (event) => {
    const item = entryOf(event);
    if (item) startDrag(event, view.notesByPath.get(item.dataset.path), item);
  });
}

function onNoteClick(event, path) {
  if (event.ctrlKey || event.metaKey) return toggleNoteSelection(path);
  if (event.shiftKey && state.lastSelectedNote) return selectNoteRange(state.lastSelectedNote, path, view.visiblePaths);
  if (state.selectedNotes.size) clearNoteSelection();
  openNote(path);
}

export function toggleNoteSelection(path) {
  ({ selected: state.selectedNotes, last: state.lastSelectedNote } = toggleSelection(state.selectedNotes, path));
  renderSidebar();
}

export function selectNoteRange(from, to, visible) {
  ({ selected: state.selectedNotes, last: state.lastSelectedNote } = rangeSelection(state.selectedNotes, from, to, visible));
  renderSidebar();
}

export function clearNoteSelection() {
  state.selectedNotes = new Set();
  state.lastSelectedNote = null;
  renderSidebar();
}

// The note list was read again: selected notes that are gone leave the selection.
export function keepSelectionOf(paths) {
  for (const p of [...state.selectedNotes]) if (!paths.has(p)) state.selectedNotes.delete(p);
}

function updateBatchBar() {
  const n = state.selectedNotes.size;
  $("sidebar-batch-bar").classList.toggle("hidden", n === 0);
  $("sidebar-batch-count").textContent = `${n} selected`;
}

// --- collapsed categories -------------------------------------------------------

export function toggleAllCategories() {
  const sections = [...$("note-tree").querySelectorAll(".category")];
  if (!sections.length) return;
  const close = sections.some((s) => !s.classList.contains("closed"));
  for (const section of sections) {
    section.classList.toggle("closed", close);
    setCategoryClosed(section.dataset.category, close);
  }
  updateToggleAllCategoriesButton();
}

export function updateToggleAllCategoriesButton() {
  const sections = [...$("note-tree").querySelectorAll(".category")];
  const all = sections.length > 0 && sections.every((s) => s.classList.contains("closed"));
  const btn = $("btn-toggle-all-categories");
  btn.classList.toggle("all-collapsed", all);
  btn.title = all ? "Expand all categories" : "Collapse all categories";
}

// --- folder colours ---------------------------------------------------------------

export function setCategoryColor(category, color) {
  if (color) state.categoryColors[category] = color;
  else delete state.categoryColors[category];
  localStorage.setItem("catColors", JSON.stringify(state.categoryColors));
  renderSidebar();
}

export function showFolderColorPicker(x, y, category) {
  document.querySelector(".folder-color-popover")?.remove();
  const current = state.categoryColors[category] ?? null;
  let close = () => {};
  const swatch = (name, color) => {
    const button = el("button", {
      type: "button",
      className: "folder-color-swatch" + (color ? "" : " default") + (current === color ? " active" : ""),
      title: name,
      onclick: () => {
        close();
        setCategoryColor(category, color);
      },
    });
    if (color) button.style.background = color;
    return button;
  };
  const popover = el(
    "div",
    { className: "folder-color-popover", style: { position: "fixed" } },
    el("div", { className: "folder-color-title" }, category),
    el("div", { className: "folder-color-grid" }, KAWAII_COLORS.map((c) => swatch(c.name, c.color)), swatch("Default", null)),
  );
  close = showPopover(popover, x, y);
}

// --- moving notes -----------------------------------------------------------------

// Follows a moved note: its tabs take the new path, and it stays the open note.
function followMove(oldPath, moved) {
  followTab(oldPath, moved.path);
  if (state.current?.path === oldPath) adoptMovedOpenNote(moved);
}

// After a move the open note is read again under its new path, except while
// the editor holds unsaved edits: those stay, with the dirty flag, and when
// the open note itself moved (`before` is the record open before the moves,
// which a move of it replaces) the view follows it, so that the next save
// writes them to the new path under the new name.
export async function reopenAfterMove(before) {
  if (!state.current) return;
  if (state.dirty) {
    if (state.current !== before) keepUnsavedAfterMove();
    else renderSidebar();
    return;
  }
  await openNote(state.current.path, { force: true });
}

async function moveNotes(paths, category) {
  let moved = 0;
  for (const path of paths) {
    const note = state.notes.find((n) => n.path === path);
    if (!note || noteCategory(note) === category) continue;
    const answer = await call("note_rename", { path, newName: moveName(note), newCategory: category });
    followMove(path, answer);
    moved++;
  }
  return moved;
}

export async function batchChangeCategory() {
  const n = state.selectedNotes.size;
  if (!n) return;
  const answer = await Modal.form(
    `Change category for ${n} note(s)`,
    [{ key: "category", label: categoryFieldLabel(state.notes), value: "", type: "text" }],
    "Move",
  );
  if (!answer) return;
  const category = typedCategory(answer.category);
  const open = state.current;
  let moved = 0;
  let failed = 0;
  for (const path of [...state.selectedNotes]) {
    const note = state.notes.find((x) => x.path === path);
    if (!note) continue;
    try {
      followMove(path, await call("note_rename", { path, newName: moveName(note), newCategory: category }));
      moved++;
    } catch {
      failed++;
    }
  }
  saveFavorites();
  clearNoteSelection();
  await refreshNotes().catch(() => {});
  if (moved && state.current) await reopenAfterMove(open).catch(() => {});
  if (failed) toast(`Moved ${moved} note(s), ${failed} failed`, true);
  else toast(`Moved ${moved} note(s)`);
}

export async function batchDeleteNotes() {
  const n = state.selectedNotes.size;
  if (!n) return;
  if (!(await Modal.confirm("Delete notes", `Move ${n} note(s) to the trash?`, "Delete"))) return;
  let failed = 0;
  for (const path of [...state.selectedNotes]) {
    try {
      await call("note_delete", { path });
      dropTab(path);
      if (state.current?.path === path) closeNote();
    } catch {
      failed++;
    }
  }
  saveFavorites();
  clearNoteSelection();
  await refreshNotes().catch(() => {});
  if (failed) toast(`Deleted ${n - failed} note(s), ${failed} failed`, true);
  else toast(`Deleted ${n} note(s)`);
}

// --- dragging onto a category -----------------------------------------------------

function startDrag(event, note, item) {
  if (event.button !== 0) return;
  const path = String(note.path);
  const paths = state.selectedNotes.has(path) ? [...state.selectedNotes] : [path];
  let clone = null;
  let over = null;
  const onMove = (move) => {
    if (!clone) {
      item.classList.add("dragging");
      clone = el(
        "div",
        { className: "note-item-drag-clone", style: { position: "fixed", pointerEvents: "none" } },
        paths.length > 1 ? `Moving ${paths.length} notes…` : noteLabel(note),
      );
      document.body.append(clone);
    }
    clone.style.left = move.clientX + 10 + "px";
    clone.style.top = move.clientY + 10 + "px";
    const section = document.elementFromPoint(move.clientX, move.clientY)?.closest(".category") ?? null;
    if (section !== over) {
      over?.classList.remove("drag-over");
      section?.classList.add("drag-over");
      over = section;
    }
  };
  const onUp = async () => {
    window.removeEventListener("pointermove", onMove);
    window.removeEventListener("pointerup", onUp);
    item.classList.remove("dragging");
    if (!clone) return;
    clone.remove();
    if (!over) return;
    over.classList.remove("drag-over");
    const target = typedCategory(over.dataset.category);
    const open = state.current;
    let moved;
    try {
      moved = await moveNotes(paths, target);
    } catch {
      // A failed move stops the loop; the notice is shown already. An open
      // note moved before it is still followed.
      if (state.current === open) return;
      moved = 1;
    }
    if (!moved) return;
    saveFavorites();
    await refreshNotes().catch(() => {});
    await reopenAfterMove(open).catch(() => {});
  };
  window.addEventListener("pointermove", onMove);
  window.addEventListener("pointerup", onUp);
}
