// Unsaved text is never dropped by leaving: the window's question before it closes, and the browser's leave-page prompt.
import { IS_WEB, onCloseRequest } from "./bridge.js";
import { Modal } from "./modal.js";
import { saveNote } from "./note/note-view.js";
import { state } from "./state.js";

const holdsUnsavedText = () => Boolean(state.dirty && state.current);

// Answers whether the window may close: Save saves first (a failed save keeps
// the window, with the save's own notice), Discard drops the text, Cancel keeps it.
export async function mayCloseWindow() {
  if (!holdsUnsavedText()) return true;
  const choice = await Modal.confirmSaveDiscard(
    "Unsaved changes",
    `"${state.current.title}" has unsaved changes. Save them before quitting?`,
  );
  if (choice === "discard") return true;
  if (choice !== "save") return false;
  try {
    await saveNote();
  } catch {
    return false;
  }
  return !state.dirty;
}

export function guardUnsavedText() {
  if (!IS_WEB) {
    onCloseRequest(mayCloseWindow);
    return;
  }
  window.addEventListener("beforeunload", (event) => {
    if (!holdsUnsavedText()) return;
    event.preventDefault();
    // Older engines show the prompt only when a return value is set.
    event.returnValue = "";
  });
}
