// The style sheet of highlighted code, in its light or dark form as the page's theme is.
import { call } from "./call.js";
import { el } from "./dom.js";
import { pageIsDark } from "./page-theme.js";

let sheets = null;

export async function initHighlightCss() {
  const css = await call("highlight_css");
  sheets = { light: String(css.light ?? ""), dark: String(css.dark ?? "") };
  document.head.append(el("style", { id: "highlight-css" }));
  applyHighlightTheme();
}

// Called again whenever the page's theme changes.
export function applyHighlightTheme() {
  const style = document.getElementById("highlight-css");
  if (sheets && style) style.textContent = pageIsDark() ? sheets.dark : sheets.light;
}
