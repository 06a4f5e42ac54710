// Finishing the rendered HTML in the page: attachment images, copy buttons on code, diagrams and charts.
import { convertFileSrc } from "../bridge.js";
import { $, el, icon } from "../dom.js";
import { state } from "../state.js";
import { errorText } from "../text.js";
import { toast } from "../toast.js";
import { pageIsDark } from "../page-theme.js";
import { attachmentPath } from "./attachment-src.js";
import { chartSvgTree, parseChartConfig } from "./charts.js";
import { loadDiagramLibrary } from "./diagram-library.js";
import { drawingKey, matchKeptDrawings } from "./kept-drawings.js";
import { buildOutline } from "./outline.js";

const COPY_ICON = ["M9 9h11v11H9z", "M5 15H4V4h11v1"];
const CHECK_ICON = ["M5 12l5 5L20 7"];
export const COPIED_MS = 2000;

let mermaidInitialized = false;
let mermaidSeq = 0;

// A theme toggle makes the diagram library take the new theme on its next use.
export function resetMermaid() {
  mermaidInitialized = false;
}

// The diagram library's theme for the page's theme.
export const diagramTheme = () => (pageIsDark() ? "dark" : "default");

// What each drawn diagram and chart was drawn from: drawing replaces a
// block's text, and a change of theme draws them again.
const drawnFrom = new WeakMap();

// A change of theme: the diagram library takes the new theme, and every
// diagram and chart of the container is drawn again from its source; the
// drawings kept for the old theme are dropped.
export function redrawForTheme(container) {
  resetMermaid();
  keptDrawings.set(container, []);
  for (const block of container.querySelectorAll(".mermaid, .chart-block")) {
    if (!drawnFrom.has(block)) continue;
    block.textContent = drawnFrom.get(block);
    block.classList.remove("mermaid-rendered", "mermaid-error", "chart-block-rendered");
  }
  const round = (drawRounds.get(container) ?? 0) + 1;
  drawRounds.set(container, round);
  renderCharts(container);
  return renderMermaid(container, round);
}

function addCopyButton(pre) {
  if (pre.querySelector(":scope > .btn-copy-code")) return;
  pre.style.position = "relative";
  const button = el("button", { className: "btn icon subtle btn-copy-code", type: "button", title: "Copy Code" }, icon(COPY_ICON));
  button.addEventListener("click", async () => {
    const code = pre.querySelector("code") ?? pre;
    const text = code === pre ? [...pre.childNodes].filter((n) => n !== button).map((n) => n.textContent).join("") : code.textContent;
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      toast("Failed to copy code", true);
      return;
    }
    button.replaceChildren(icon(CHECK_ICON));
    button.classList.add("success");
    setTimeout(() => {
      button.replaceChildren(icon(COPY_ICON));
      button.classList.remove("success");
    }, COPIED_MS);
  });
  pre.append(button);
}

export function beautifyPreview(container) {
  if (state.profile) {
    for (const img of container.querySelectorAll("img")) {
      // The renderer writes the source as an address (a space as %20); the file
      // path is its decoded form, which the bridge encodes once more.
      const path = attachmentPath(img.getAttribute("src"));
      if (path !== null) img.src = convertFileSrc(state.profile.vaultPath + "/Workspaces/" + state.activeWorkspace + "/" + path);
    }
  }
  for (const pre of container.querySelectorAll("pre")) addCopyButton(pre);
  const round = (drawRounds.get(container) ?? 0) + 1;
  drawRounds.set(container, round);
  takeKeptDrawings(container);
  renderMermaid(container, round);
  renderCharts(container);
  if (container === $("preview") && state.outlineOpen) buildOutline();
}

// Drawing a diagram takes far longer than typing a key, and most keys
// change text beside the diagrams, not their sources: each container keeps
// the drawings it shows, and a new preview takes over those whose kind,
// theme and source are unchanged instead of drawing them again.
const keptDrawings = new WeakMap();
// A new preview of a container starts a new round; a diagram still being
// drawn for an older round is dropped.
const drawRounds = new WeakMap();

const themeName = () => (pageIsDark() ? "dark" : "light");
const isDrawn = (block) =>
  ["mermaid-rendered", "mermaid-error", "chart-block-rendered"].some((c) => block.classList.contains(c)) || block.querySelector(":scope > .chart-error") !== null;
const blockKey = (block, theme) =>
  block.classList.contains("mermaid") ? drawingKey("mermaid", theme, block.textContent) : drawingKey("chart", theme, block.textContent.trim());

function takeKeptDrawings(container) {
  const theme = themeName();
  const kept = keptDrawings.get(container) ?? [];
  const blocks = [...container.querySelectorAll(".mermaid, .chart-block")].filter((block) => !isDrawn(block));
  const matches = matchKeptDrawings(
    kept.map((drawing) => drawing.key),
    blocks.map((block) => blockKey(block, theme)),
  );
  matches.forEach((index, i) => {
    if (index >= 0) blocks[i].replaceWith(kept[index].element);
  });
  keptDrawings.set(
    container,
    kept.filter((drawing) => container.contains(drawing.element)),
  );
}

function keepDrawing(container, key, element) {
  keptDrawings.get(container)?.push({ key, element });
}

function showDiagramError(block, err) {
  block.textContent = "Mermaid error: " + errorText(err);
  block.classList.add("mermaid-error");
}

export async function renderMermaid(container, round = drawRounds.get(container)) {
  const blocks = [...container.querySelectorAll(".mermaid")].filter((b) => !b.classList.contains("mermaid-rendered") && !b.classList.contains("mermaid-error"));
  if (!blocks.length) return;
  const current = () => drawRounds.get(container) === round;
  let lib;
  try {
    lib = await loadDiagramLibrary();
  } catch (err) {
    console.error(err);
    if (current()) for (const block of blocks) showDiagramError(block, err);
    return;
  }
  if (!mermaidInitialized) {
    lib.initialize({ startOnLoad: false, theme: diagramTheme(), securityLevel: "strict" });
    mermaidInitialized = true;
  }
  for (const block of blocks) {
    if (!current()) return;
    const source = block.textContent;
    drawnFrom.set(block, source);
    const key = drawingKey("mermaid", themeName(), source);
    try {
      const { svg } = await lib.render("mermaid-" + mermaidSeq++, source);
      if (!current()) return;
      // eslint-disable-next-line no-unsanitized/property -- the diagram library's own SVG, drawn at its strict security level
      block.innerHTML = svg;
      block.classList.add("mermaid-rendered");
    } catch (err) {
      if (!current()) return;
      showDiagramError(block, err);
    }
    keepDrawing(container, key, block);
  }
}

const SVG_NS = "http://www.w3.org/2000/svg";
function buildSvg(node) {
  const element = document.createElementNS(SVG_NS, node.tag);
  for (const [key, value] of Object.entries(node.attrs)) element.setAttribute(key, String(value));
  for (const child of node.children) element.append(typeof child === "string" ? document.createTextNode(child) : buildSvg(child));
  return element;
}

let chartSeq = 0;

export function generateChartSvg(config) {
  const tree = chartSvgTree(config, pageIsDark(), "chart-fill-" + chartSeq++);
  return tree ? buildSvg(tree) : el("div", { className: "chart-empty" }, "Empty chart data");
}

export function renderCharts(container) {
  for (const block of container.querySelectorAll(".chart-block")) {
    if (isDrawn(block)) continue;
    const source = drawnFrom.get(block) ?? block.textContent.trim();
    drawnFrom.set(block, source);
    const key = drawingKey("chart", themeName(), source);
    try {
      const config = parseChartConfig(source);
      block.replaceChildren(generateChartSvg(config));
      block.classList.add("chart-block-rendered");
    } catch (err) {
      block.replaceChildren(el("div", { className: "chart-error" }, "Chart error: " + errorText(err)));
    }
    keepDrawing(container, key, block);
  }
}
