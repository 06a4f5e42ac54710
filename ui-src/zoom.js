// The preview's zoom: 50 to 250 percent in steps of 10, kept in local storage.
import { $ } from "./dom.js";
import { ZOOM_STEP, clampZoom, startZoom, typedZoom } from "./layout.js";

let zoom = 100;

export function applyZoom(value) {
  zoom = clampZoom(value);
  localStorage.setItem("previewZoom", String(zoom));
  $("zoom-input").value = String(zoom);
  $("preview").style.setProperty("--preview-zoom", String(zoom / 100));
}

export const currentZoom = () => zoom;

export function initZoom() {
  applyZoom(startZoom(localStorage.getItem("previewZoom")));
  const input = $("zoom-input");
  $("btn-zoom-in").addEventListener("click", () => applyZoom(zoom + ZOOM_STEP));
  $("btn-zoom-out").addEventListener("click", () => applyZoom(zoom - ZOOM_STEP));
  input.addEventListener("change", () => applyZoom(typedZoom(input.value)));
  input.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      applyZoom(typedZoom(input.value));
      input.blur();
    }
  });
}
