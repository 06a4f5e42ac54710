// The interface's one mutable record and its starting values, plus the few runtime handles kept beside it.
import { NARROW_MAX_PX } from "./layout.js";

export function createState(storage, windowWidth) {
  let categoryColors = {};
  try {
    const parsed = JSON.parse(storage.getItem("catColors") ?? "");
    if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) categoryColors = parsed;
  } catch {
    // no stored colours: start without any
  }
  // Sealed: every field is declared here, so a misspelt one fails loudly
  // instead of starting a second copy of a value.
  return Object.seal({
    notes: [],
    plugins: [],
    profile: null,
    current: null,
    noteStats: null,
    dirty: false,
    closedCategories: new Set(),
    sidebarCollapsed: storage.getItem("sidebarCollapsed") === "true" || windowWidth <= NARROW_MAX_PX,
    categoryColors,
    workspaces: [],
    activeWorkspace: "Default",
    calendarAnchor: null,
    calendarMode: "month",
    favorites: [],
    favoritesUsage: [],
    sidebarFilter: "",
    appVersion: "",
    selectedNotes: new Set(),
    lastSelectedNote: null,
    outlineOpen: false,
    // Counts the requests to open a note, so that only the latest one shows.
    openNoteToken: 0,
  });
}

const memoryStorage = { getItem: () => null, setItem: () => {} };

export const state = createState(
  typeof localStorage !== "undefined" ? localStorage : memoryStorage,
  typeof window !== "undefined" ? window.innerWidth : 1280,
);

// Handles that are not data: the graph view's pending animation frame, the
// time its last frame took and whether its layout is at rest, and the view
// shown (the note view at start).
export const runtime = Object.seal({ graphFrame: null, graphFrameMs: null, graphAtRest: false, view: "note" });
