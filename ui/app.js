// Generated from ui-src/ by tests/ui/build-app.mjs (esbuild); edit ui-src/, then rebuild with `node tests/ui/build-app.mjs`.

// ui-src/web-bridge.js
function pageToken(search) {
  return new URLSearchParams(search).get("token") ?? "";
}
function invokeRequest(cmd, args, token2) {
  const headers = { "Content-Type": "application/json" };
  let url = "/api/invoke";
  if (token2) {
    url += "?token=" + encodeURIComponent(token2);
    headers.Authorization = "Bearer " + token2;
  }
  return { url, init: { method: "POST", headers, body: JSON.stringify({ cmd, args: args ?? {} }) } };
}
function readInvokeAnswer(ok, body) {
  if (ok) return JSON.parse(body);
  let parsed;
  try {
    parsed = JSON.parse(body);
  } catch {
    const text = String(body).trim();
    throw new Error(text || "request failed");
  }
  const message = parsed && typeof parsed === "object" && typeof parsed.error === "string" ? parsed.error : "";
  throw new Error(message || "request failed");
}

// ui-src/layout.js
var NARROW_MAX_PX = 768;
var SIDEBAR_MIN_PX = 180;
var SIDEBAR_MAX_SHARE = 0.4;
var PANE_MIN_PCT = 20;
var PANE_MAX_PCT = 80;
var ZOOM_MIN = 50;
var ZOOM_MAX = 250;
var ZOOM_STEP = 10;
var ZOOM_DEFAULT = 100;
var clamp = (value, low, high) => Math.min(high, Math.max(low, value));
function sidebarWidth(pointerX, windowWidth) {
  return clamp(pointerX, SIDEBAR_MIN_PX, windowWidth * SIDEBAR_MAX_SHARE) + "px";
}
function paneColumns(pointerX, left, width) {
  const pct = width > 0 ? (pointerX - left) / width * 100 : 50;
  return clamp(pct, PANE_MIN_PCT, PANE_MAX_PCT) + "% 5px 1fr";
}
function startZoom(stored) {
  if (stored === null || stored === void 0 || !/^\s*[+-]?\d+/.test(String(stored))) return ZOOM_DEFAULT;
  const value = parseInt(String(stored), 10);
  return value >= ZOOM_MIN && value <= ZOOM_MAX ? value : ZOOM_DEFAULT;
}
var clampZoom = (value) => clamp(Math.round(value), ZOOM_MIN, ZOOM_MAX);
function typedZoom(text) {
  const value = parseInt(String(text), 10);
  return Number.isNaN(value) ? ZOOM_DEFAULT : value;
}

// ui-src/state.js
function createState(storage, windowWidth) {
  let categoryColors = {};
  try {
    const parsed = JSON.parse(storage.getItem("catColors") ?? "");
    if (parsed && typeof parsed === "object" && !Array.isArray(parsed)) categoryColors = parsed;
  } catch {
  }
  return {
    notes: [],
    plugins: [],
    profile: null,
    current: null,
    noteStats: null,
    dirty: false,
    closedCategories: /* @__PURE__ */ new Set(),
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
    selectedNotes: /* @__PURE__ */ new Set(),
    lastSelectedNote: null,
    outlineOpen: false
  };
}
var memoryStorage = { getItem: () => null, setItem: () => {
} };
var state = createState(
  typeof localStorage !== "undefined" ? localStorage : memoryStorage,
  typeof window !== "undefined" ? window.innerWidth : 1280
);

// ui-src/bridge.js
var desktop = typeof window !== "undefined" ? window.__KESTRO__ : void 0;
var IS_WEB = !desktop;
var token = IS_WEB && typeof location !== "undefined" ? pageToken(location.search) : "";
async function invoke(cmd, args = {}) {
  if (!IS_WEB) return desktop.invoke(cmd, args);
  const { url, init } = invokeRequest(cmd, args, token);
  const response = await fetch(url, init);
  return readInvokeAnswer(response.ok, await response.text());
}
async function getVersion() {
  if (!IS_WEB) return desktop.getVersion();
  return "web";
}

// ui-src/dom.js
var $ = (id) => document.getElementById(id);
function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props ?? {})) {
    if (value === void 0 || value === null) continue;
    if (key === "dataset" || key === "style") Object.assign(node[key], value);
    else if (key.startsWith("on") && typeof value === "function") node.addEventListener(key.slice(2), value);
    else if (key in node) node[key] = value;
    else node.setAttribute(key, value);
  }
  append(node, ...children);
  return node;
}
function append(parent, ...children) {
  for (const child of children.flat()) {
    if (child === null || child === void 0 || child === false) continue;
    parent.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return parent;
}

// ui-src/text.js
var two = (n) => String(n).padStart(2, "0");
function now(date = /* @__PURE__ */ new Date()) {
  return `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
}
function groupDigits(n, locale) {
  return Number(n).toLocaleString(locale);
}
function errorText(err) {
  if (typeof err === "string") return err;
  if (err && typeof err.message === "string") return err.message;
  try {
    return JSON.stringify(err);
  } catch {
    return String(err);
  }
}

// ui-src/footer-stats.js
var CONSOLE_MAX_LINES = 500;
function linesToDrop(count, cap = CONSOLE_MAX_LINES) {
  return Math.max(0, count - cap);
}
var TOKEN_TOOLTIP = "Estimated LLM token count (~4 characters per token)";
var VERSION_TOOLTIP = "Kestro version - Click to view release notes";
function footerItems({ notes, plugins, current, noteStats, lastStatus: lastStatus2, appVersion }, locale) {
  const items = [
    { kind: "notes", text: notes.length + " notes", action: "dashboard" },
    { kind: "plugins", text: plugins.length + " plugins", action: "plugins" }
  ];
  if (current && noteStats) {
    items.push({ kind: "words", text: noteStats.words + " words" });
    items.push({ kind: "tokens", text: "~" + groupDigits(noteStats.tokens, locale) + " tokens", title: TOKEN_TOOLTIP });
    if (noteStats.created) items.push({ kind: "created", text: "created " + noteStats.created });
    if (noteStats.updated) items.push({ kind: "updated", text: "updated " + noteStats.updated });
  }
  if (lastStatus2) items.push({ kind: "status", text: "· " + lastStatus2 });
  if (appVersion) items.push({ kind: "version", text: "v" + appVersion, title: VERSION_TOOLTIP, action: "releaseNotes" });
  return items;
}

// ui-src/footer.js
var lastStatus = "";
var footerActions = { dashboard: null, plugins: null, releaseNotes: null };
function logLine(entry) {
  const lines = $("console-lines");
  const level = String(entry.level ?? "info").toLowerCase();
  lines.append(
    el(
      "div",
      { className: "log-line " + level },
      el("span", { className: "log-ts" }, String(entry.ts ?? "")),
      el("span", { className: "log-source" }, String(entry.source ?? "")),
      el("span", { className: "log-message" }, String(entry.message ?? ""))
    )
  );
  for (let drop = linesToDrop(lines.children.length); drop > 0; drop--) lines.firstElementChild.remove();
  lines.scrollTop = lines.scrollHeight;
  lastStatus = `${entry.source ?? ""}: ${entry.message ?? ""}`;
  updateStats();
}
function updateStats() {
  const stats = $("footer-stats");
  const items = footerItems({ ...state, lastStatus });
  stats.replaceChildren(
    ...items.map((item) => {
      const action = item.action ? footerActions[item.action] : null;
      return el(
        "span",
        {
          className: "stat-" + item.kind + (item.action ? " stat-click" : ""),
          title: item.title,
          onclick: item.action ? () => action?.() : void 0
        },
        item.text
      );
    })
  );
}
function expandConsole(open) {
  $("footer").classList.toggle("collapsed", !open);
}
function toggleConsoleMaximize() {
  const maximized = $("footer").classList.toggle("console-maximized");
  const btn = $("console-maximize");
  btn.classList.toggle("active", maximized);
  btn.title = maximized ? "Restore console" : "Maximize console";
}
function clearConsole() {
  $("console-lines").replaceChildren();
}

// ui-src/toast.js
var TOAST_MS = 3500;
function host() {
  let node = document.getElementById("toast-host");
  if (!node) {
    node = el("div", { id: "toast-host", role: "status", "aria-live": "polite" });
    document.body.append(node);
  }
  return node;
}
function toast(message, isError = false) {
  const note = el("div", { className: isError ? "toast error" : "toast" }, String(message));
  host().append(note);
  setTimeout(() => note.remove(), TOAST_MS);
  return note;
}

// ui-src/call.js
async function call(cmd, args = {}) {
  try {
    return await invoke(cmd, args);
  } catch (err) {
    const text = errorText(err);
    toast(text, true);
    logLine({ ts: now(), level: "error", source: "ui", message: text });
    throw err;
  }
}

// ui-src/highlight.js
async function initHighlightCss() {
  const css = await call("highlight_css");
  const text = "@media (prefers-color-scheme: light) {\n" + String(css.light ?? "") + "\n}\n@media (prefers-color-scheme: dark) {\n" + String(css.dark ?? "") + "\n}\n";
  document.head.append(el("style", { id: "highlight-css" }, text));
}

// ui-src/note-list.js
function renderNoteList() {
  const items = state.notes.map(
    (note) => el(
      "div",
      { className: "note-item", title: String(note.path ?? ""), dataset: { path: String(note.path ?? "") } },
      el("span", { className: "note-item-title" }, String(note.title ?? note.name ?? ""))
    )
  );
  $("note-tree").replaceChildren(...items);
}

// ui-src/splitters.js
function dragSplitter(splitter, onMove) {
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
function initSplitters() {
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

// ui-src/views.js
function updateHeaderButtonsDisabledState() {
  const none = !state.current;
  for (const id of ["btn-note-menu", "btn-edit", "btn-outline"]) $(id).disabled = none;
}
function applySidebarState() {
  $("app").classList.toggle("sidebar-collapsed", state.sidebarCollapsed);
  const btn = $("btn-toggle-sidebar");
  btn.title = state.sidebarCollapsed ? "Expand sidebar (Ctrl+B)" : "Collapse sidebar (Ctrl+B)";
  btn.classList.toggle("active", state.sidebarCollapsed);
}
function toggleSidebar() {
  state.sidebarCollapsed = !state.sidebarCollapsed;
  localStorage.setItem("sidebarCollapsed", String(state.sidebarCollapsed));
  applySidebarState();
}

// ui-src/zoom.js
var zoom = 100;
function applyZoom(value) {
  zoom = clampZoom(value);
  localStorage.setItem("previewZoom", String(zoom));
  $("zoom-input").value = String(zoom);
  $("preview").style.setProperty("--preview-zoom", String(zoom / 100));
}
function initZoom() {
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

// ui-src/main.js
performance.mark("kestro-start");
function wireShell() {
  $("footer-toggle").addEventListener("click", () => expandConsole($("footer").classList.contains("collapsed")));
  $("console-maximize").addEventListener("click", toggleConsoleMaximize);
  $("console-clear").addEventListener("click", clearConsole);
  $("btn-toggle-sidebar").addEventListener("click", toggleSidebar);
}
async function loadVersion() {
  try {
    state.appVersion = await getVersion();
  } catch {
    state.appVersion = "";
  }
}
async function loadNotes() {
  try {
    const [profile, workspace] = await Promise.all([call("settings_get"), call("workspace_active")]);
    state.profile = profile;
    state.activeWorkspace = workspace;
    $("workspace-name-label").textContent = String(workspace);
    state.notes = await call("note_list");
  } catch {
    return;
  }
  renderNoteList();
  performance.mark("kestro-sidebar-filled");
}
async function start() {
  wireShell();
  applySidebarState();
  initSplitters();
  initZoom();
  updateHeaderButtonsDisabledState();
  await loadVersion();
  updateStats();
  initHighlightCss().catch(() => {
  });
  await loadNotes();
  updateStats();
}
start();
