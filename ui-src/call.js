// The command wrapper every caller goes through, the open note's dirty flag and the question before unsaved changes are dropped.
import { $ } from "./dom.js";
import { invoke } from "./bridge.js";
import { logLine } from "./footer.js";
import { Modal } from "./modal.js";
import { state } from "./state.js";
import { errorText, now } from "./text.js";
import { toast } from "./toast.js";

// Runs a command; a failure becomes an error notice and a console line, then
// goes on to the caller, whose remaining steps it skips unless caught.
// options go to invoke.
export async function call(cmd, args = {}, options = undefined) {
  try {
    return await invoke(cmd, args, options);
  } catch (err) {
    const text = errorText(err);
    toast(text, true);
    logLine({ ts: now(), level: "error", source: "ui", message: text });
    throw err;
  }
}

export function setDirty(flag) {
  state.dirty = Boolean(flag);
  $("btn-save").disabled = !(state.dirty && state.current);
}

export async function confirmDiscard() {
  if (!state.dirty) return true;
  const name = state.current ? `"${state.current.title}"` : "This note";
  return (await Modal.confirm("Unsaved changes", name + " has unsaved changes. Discard them?", "Discard")) === true;
}
