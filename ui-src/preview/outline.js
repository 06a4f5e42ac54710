// The outline panel: the preview's headings as a list that follows the scroll.
import { $, el } from "../dom.js";
import { state } from "../state.js";
import { applySidebarState } from "../views.js";
import { activeHeadingIndex, slugifyHeading } from "./slugs.js";

let outlineHeadings = [];

export function buildOutline() {
  const list = $("outline-list");
  list.replaceChildren();
  outlineHeadings = state.current ? [...$("preview").querySelectorAll("h1, h2, h3, h4, h5, h6")] : [];
  if (!outlineHeadings.length) {
    list.append(el("div", { className: "outline-empty" }, state.current ? "No headings in this note." : "No note open."));
    return;
  }
  const used = new Set(outlineHeadings.filter((h) => h.id).map((h) => h.id));
  for (const heading of outlineHeadings) {
    if (!heading.id) heading.id = slugifyHeading(heading.textContent, used);
    const label = heading.textContent;
    const item = el("button", { className: `outline-item level-${heading.tagName.slice(1)}`, type: "button", title: label, dataset: { id: heading.id } }, label);
    item.addEventListener("click", () => {
      heading.scrollIntoView({ behavior: "smooth", block: "start" });
      setActiveOutlineItem(heading.id);
    });
    list.append(item);
  }
  updateOutlineActive();
}

export function setActiveOutlineItem(id) {
  for (const item of $("outline-list").querySelectorAll(".outline-item")) item.classList.toggle("active", item.dataset.id === id);
}

export function updateOutlineActive() {
  if (!state.outlineOpen || !outlineHeadings.length) return;
  const top = $("preview-pane").getBoundingClientRect().top;
  const index = activeHeadingIndex(outlineHeadings.map((h) => h.getBoundingClientRect().top - top));
  setActiveOutlineItem(outlineHeadings[index].id);
}

export function toggleOutline(open) {
  state.outlineOpen = open === undefined ? !state.outlineOpen : Boolean(open);
  $("app").classList.toggle("outline-open", state.outlineOpen);
  const btn = $("btn-outline");
  btn.classList.toggle("active", state.outlineOpen);
  btn.title = state.outlineOpen ? "Close outline" : "Toggle outline";
  if (state.outlineOpen) {
    if (!state.sidebarCollapsed) {
      state.sidebarCollapsed = true;
      localStorage.setItem("sidebarCollapsed", "true");
      applySidebarState();
    }
    buildOutline();
  }
}
