// Pasting images as attachments and dropping files on the desktop window to import them.
import { IS_WEB } from "../bridge.js";
import { call } from "../call.js";
import { $ } from "../dom.js";
import { state } from "../state.js";
import { errorText } from "../text.js";
import { toast } from "../toast.js";
import { insertAtCursor } from "./insert.js";

// The type's subtype as the file extension: "png" when empty, "jpeg" as "jpg".
export const imageExt = (type) => (type.split("/")[1] || "png").replace(/^jpeg$/, "jpg");

function clipboardImage(data) {
  for (const item of data?.items ?? []) {
    if (!item.type.startsWith("image/")) continue;
    try {
      const file = item.getAsFile();
      if (file) return file;
    } catch (err) {
      console.error(err);
    }
    break;
  }
  return [...(data?.files ?? [])].find((file) => file.type.startsWith("image/")) ?? null;
}

function inserted(path) {
  insertAtCursor(`![](${path})`);
  toast("Image saved to _attachements/");
}

export async function onPaste(event) {
  if (!state.current) return;
  const data = event.clipboardData;
  const image = clipboardImage(data);
  if (image) {
    event.preventDefault();
    try {
      const bytes = Array.from(new Uint8Array(await image.arrayBuffer()));
      inserted(await call("attachment_save", { bytes, ext: imageExt(image.type) }));
    } catch (err) {
      toast("Failed to save image attachment: " + errorText(err), true);
    }
    return;
  }
  if ([...(data?.types ?? [])].includes("text/plain")) return; // the browser pastes the text
  event.preventDefault();
  let path;
  try {
    path = await call("clipboard_image_save");
  } catch (err) {
    toast("Clipboard image save failed: " + errorText(err), true);
    return;
  }
  if (path) inserted(path);
  else toast("No image found in clipboard", true);
}

export async function initDragDrop() {
  if (IS_WEB) return;
  const overlay = $("drop-overlay");
  await window.__KESTRO__.onDragDrop?.((event) => {
    const kind = event?.payload?.type ?? event?.type;
    if (kind === "enter" || kind === "over") overlay.classList.remove("hidden");
    else {
      overlay.classList.add("hidden");
      if (kind === "drop") call("import_dropped_paths", { paths: event?.payload?.paths ?? event?.paths ?? [] }).catch(() => {});
    }
  });
}
