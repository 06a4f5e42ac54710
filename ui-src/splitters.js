// The sidebar and pane splitters: restored from local storage at start, dragged with the pointer.
import { $ } from "./dom.js";
import { paneColumns, sidebarWidth } from "./layout.js";

// Starts a drag on a pointer press: every pointer move in the window goes to
// onMove until the pointer is released.
export function dragSplitter(splitter, onMove) {
  splitter.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    splitter.classList.add("dragging");
    document.body.classList.add("resizing");
    const move = (e) => onMove(e);
    const stop = () => {
      splitter.classList.remove("dragging");
      document.body.classList.remove("resizing");
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", stop);
      window.removeEventListener("pointercancel", stop);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", stop);
    window.addEventListener("pointercancel", stop);
  });
}

export function initSplitters() {
  const root = document.documentElement;
  const content = $("content");
  const storedWidth = localStorage.getItem("sidebarW");
  if (storedWidth) root.style.setProperty("--sidebar-w", storedWidth);
  const storedSplit = localStorage.getItem("paneSplit");
  if (storedSplit) content.style.gridTemplateColumns = storedSplit;

  dragSplitter($("splitter-sidebar"), (event) => {
    const width = sidebarWidth(event.clientX, window.innerWidth);
    root.style.setProperty("--sidebar-w", width);
    localStorage.setItem("sidebarW", width);
  });
  dragSplitter($("splitter-panes"), (event) => {
    const box = content.getBoundingClientRect();
    const columns = paneColumns(event.clientX, box.left, box.width);
    content.style.gridTemplateColumns = columns;
    localStorage.setItem("paneSplit", columns);
  });
}
