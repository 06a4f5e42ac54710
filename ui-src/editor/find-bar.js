// The find and replace bar over the editor: matches marked in their own layer, stepping through them, replacing one or all through the undoable editing command.
import { $ } from "../dom.js";
import { toast } from "../toast.js";
import { countText, findHighlightHtml, findMatches, findRegex, replacedNotice, replacementFor } from "./find.js";
import { escapeHtml } from "./highlight-rules.js";
import { updateEditorHighlight } from "./overlay.js";

const findState = { matches: [], index: -1 };

export const findBarOpen = () => !$("find-replace-bar").classList.contains("hidden");

const options = () => ({ regex: $("find-regex").checked, matchCase: $("find-case").checked });
const currentRegex = () => findRegex($("find-input").value, options());

function renderFindHighlight() {
  const text = $("editor").value;
  // eslint-disable-next-line no-unsanitized/property -- the text is escaped before the marks are added
  $("editor-find-highlight").querySelector("code").innerHTML = findHighlightHtml(text, findState.matches, findState.index, escapeHtml);
}

function selectMatch(i, focusEditor) {
  const editor = $("editor");
  const [start, end] = findState.matches[i];
  if (focusEditor) editor.focus();
  editor.setSelectionRange(start, end);
  const lh = parseFloat(getComputedStyle(editor).lineHeight) || 20;
  let lines = 0;
  for (let at = editor.value.indexOf("\n"); at >= 0 && at < start; at = editor.value.indexOf("\n", at + 1)) lines++;
  const top = lines * lh;
  if (top < editor.scrollTop || top > editor.scrollTop + editor.clientHeight - 2 * lh) {
    editor.scrollTop = Math.max(0, top - editor.clientHeight / 2);
  }
}

export function updateFindUI(keepCurrent, { select = true } = {}) {
  const input = $("find-input").value;
  const re = currentRegex();
  findState.matches = findMatches($("editor").value, re);
  if (!findState.matches.length) findState.index = -1;
  else if (!(keepCurrent && findState.index >= 0 && findState.index < findState.matches.length)) findState.index = 0;
  $("find-match-count").textContent = countText(input, re, findState.matches, findState.index);
  if (select && findState.index >= 0) selectMatch(findState.index, false);
  renderFindHighlight();
}

// The matches follow the edited text, but the caret stays where the user types.
export function followEditedText() {
  if (findBarOpen()) updateFindUI(true, { select: false });
}

function findGoNext(direction) {
  if (!findState.matches.length) return;
  const n = findState.matches.length;
  findState.index = (findState.index + direction + n) % n;
  $("find-match-count").textContent = countText($("find-input").value, currentRegex(), findState.matches, findState.index);
  selectMatch(findState.index, true);
  renderFindHighlight();
}

function insertReplacing(start, end, text) {
  const editor = $("editor");
  editor.setSelectionRange(start, end);
  if (!document.execCommand("insertText", false, text)) {
    editor.setRangeText(text, start, end, "end");
    editor.dispatchEvent(new Event("input"));
  }
}

function replacementAt(text, [start, end], re) {
  return replacementFor(text.slice(start, end), re, $("replace-input").value, options().regex);
}

function replaceCurrent() {
  // Direct calls see the find field as it is now, not as last rendered.
  updateFindUI(true);
  if (findState.index < 0) return;
  const editor = $("editor");
  editor.focus();
  const match = findState.matches[findState.index];
  insertReplacing(match[0], match[1], replacementAt(editor.value, match, currentRegex()));
  updateEditorHighlight();
  updateFindUI(true);
}

function replaceAll() {
  updateFindUI(false);
  const matches = findState.matches;
  if (!matches.length) return;
  const editor = $("editor");
  const before = editor.value;
  const re = currentRegex();
  editor.focus();
  for (let i = matches.length - 1; i >= 0; i--) insertReplacing(matches[i][0], matches[i][1], replacementAt(before, matches[i], re));
  updateEditorHighlight();
  updateFindUI(false);
  toast(replacedNotice(matches.length));
}

export function openFindReplace() {
  const editor = $("editor");
  $("find-replace-bar").classList.remove("hidden");
  const selected = editor.value.slice(editor.selectionStart, editor.selectionEnd);
  if (selected && !selected.includes("\n")) $("find-input").value = selected;
  $("find-input").focus();
  $("find-input").select();
  updateFindUI(false);
}

export function closeFindReplace() {
  $("find-replace-bar").classList.add("hidden");
  findState.matches = [];
  findState.index = -1;
  $("editor-find-highlight").querySelector("code").replaceChildren();
  $("editor").focus();
}

export function initFindReplace() {
  const find = $("find-input");
  const replace = $("replace-input");
  find.addEventListener("input", () => updateFindUI(false));
  for (const id of ["find-regex", "find-case"]) $(id).addEventListener("change", () => updateFindUI(false));
  $("find-next").addEventListener("click", () => findGoNext(1));
  $("find-prev").addEventListener("click", () => findGoNext(-1));
  $("find-replace-one").addEventListener("click", replaceCurrent);
  $("find-replace-all").addEventListener("click", replaceAll);
  $("find-replace-close").addEventListener("click", closeFindReplace);
  find.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      findGoNext(event.shiftKey ? -1 : 1);
    } else if (event.key === "Escape") {
      event.preventDefault();
      closeFindReplace();
    }
  });
  replace.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      replaceCurrent();
    } else if (event.key === "Escape") {
      event.preventDefault();
      closeFindReplace();
    }
  });
}
