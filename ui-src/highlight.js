// The style sheet of highlighted code, following the system's light or dark preference.
import { call } from "./call.js";
import { el } from "./dom.js";

export async function initHighlightCss() {
  const css = await call("highlight_css");
  const text =
    "@media (prefers-color-scheme: light) {\n" + String(css.light ?? "") + "\n}\n" +
    "@media (prefers-color-scheme: dark) {\n" + String(css.dark ?? "") + "\n}\n";
  document.head.append(el("style", { id: "highlight-css" }, text));
}
