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
    const text2 = String(body).trim();
    throw new Error(text2 || "request failed");
  }
  const message = parsed && typeof parsed === "object" && typeof parsed.error === "string" ? parsed.error : "";
  throw new Error(message || "request failed");
}
function workspaceRelative(absPath, vaultPath, activeWorkspace) {
  const path = String(absPath);
  if (vaultPath && activeWorkspace) {
    const prefix = String(vaultPath).replace(/\/+$/, "") + "/Workspaces/" + activeWorkspace + "/";
    if (path.startsWith(prefix)) return path.slice(prefix.length);
  }
  const marker = "/Workspaces/";
  const at = path.indexOf(marker);
  if (at < 0) return path;
  return path.slice(at + marker.length).split("/").slice(1).join("/");
}
function webAssetUrl(absPath, { vaultPath, activeWorkspace, token: token2 } = {}) {
  const query = new URLSearchParams({ path: workspaceRelative(absPath, vaultPath, activeWorkspace) }).toString();
  return "/api/asset?" + query + (token2 ? "&token=" + encodeURIComponent(token2) : "");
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
var isNarrow = (windowWidth) => windowWidth <= NARROW_MAX_PX;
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
function typedZoom(text2) {
  const value = parseInt(String(text2), 10);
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
var runtime = { graphFrame: null };

// ui-src/bridge.js
var desktop = typeof window !== "undefined" ? window.__KESTRO__ : void 0;
var IS_WEB = !desktop;
var token = IS_WEB && typeof location !== "undefined" ? pageToken(location.search) : "";
async function invoke(cmd, args = {}) {
  if (!IS_WEB) return desktop.invoke(cmd, args);
  const { url, init: init2 } = invokeRequest(cmd, args, token);
  const response = await fetch(url, init2);
  return readInvokeAnswer(response.ok, await response.text());
}
function convertFileSrc(absPath) {
  if (!IS_WEB) return desktop.convertFileSrc(absPath);
  return webAssetUrl(absPath, {
    vaultPath: state.profile?.vaultPath,
    activeWorkspace: state.activeWorkspace,
    token
  });
}
async function listen(event, handler) {
  if (!IS_WEB) return desktop.listen(event, handler);
  return () => {
  };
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
var SVG_NS = "http://www.w3.org/2000/svg";
function icon(paths, className = "ico") {
  const svg = document.createElementNS(SVG_NS, "svg");
  svg.setAttribute("viewBox", "0 0 24 24");
  svg.setAttribute("class", className);
  svg.setAttribute("aria-hidden", "true");
  for (const d of paths) {
    const path = document.createElementNS(SVG_NS, "path");
    path.setAttribute("d", d);
    svg.append(path);
  }
  return svg;
}

// ui-src/text.js
function escapeRegExp(text2) {
  return String(text2).replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}
var two = (n2) => String(n2).padStart(2, "0");
function now(date = /* @__PURE__ */ new Date()) {
  return `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
}
function groupDigits(n2, locale) {
  return Number(n2).toLocaleString(locale);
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
function expandConsole(open2) {
  $("footer").classList.toggle("collapsed", !open2);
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

// ui-src/modal-icon.js
var KEYWORDS = ["general", "mcp", "settings", "new note", "rename", "delete", "workspace", "dashboard", "about", "help"];
function modalIconKind(title) {
  const lower = String(title ?? "").toLowerCase();
  return KEYWORDS.find((word) => lower.includes(word)) ?? "document";
}

// ui-src/modal.js
var ICON_PATHS = {
  general: ["M12 8a4 4 0 1 0 0 8 4 4 0 0 0 0-8z", "M12 2v3M12 19v3M4.9 4.9 7 7M17 17l2.1 2.1M2 12h3M19 12h3M4.9 19.1 7 17M17 7l2.1-2.1"],
  mcp: ["M4 7h16M4 12h16M4 17h10", "M18 15l3 2-3 2"],
  settings: ["M12 8a4 4 0 1 0 0 8 4 4 0 0 0 0-8z", "M12 2v3M12 19v3M2 12h3M19 12h3"],
  "new note": ["M6 2h9l5 5v15H6z", "M12 11v6M9 14h6"],
  rename: ["M4 20h4L19 9l-4-4L4 16v4z"],
  delete: ["M4 7h16", "M9 7V4h6v3", "M6 7l1 13h10l1-13"],
  workspace: ["M12 3 2 8l10 5 10-5-10-5z", "m2 13 10 5 10-5"],
  dashboard: ["M3 3h8v8H3zM13 3h8v5h-8zM13 10h8v11h-8zM3 13h8v8H3z"],
  help: ["M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z", "M9.1 9a3 3 0 0 1 5.8 1c0 2-3 3-3 3", "M12 17h.01"],
  document: ["M6 2h9l5 5v15H6z", "M14 2v6h6"]
};
function headerIcon(title) {
  const kind = modalIconKind(title);
  if (kind === "about") return el("img", { className: "modal-icon", src: "logo.png", alt: "" });
  return icon(ICON_PATHS[kind], "ico modal-icon");
}
function open(title, build, extraClass = "") {
  const root = $("modal-root");
  return new Promise((resolve) => {
    let done = false;
    const body = el("div", { className: "modal-body" });
    const box = el("div", { className: "modal " + extraClass, role: "dialog", "aria-modal": "true" });
    const scrim = el("div", { className: "modal-scrim" }, box);
    const finish = (value) => {
      if (done) return;
      done = true;
      document.removeEventListener("keydown", onKey, true);
      scrim.remove();
      if (!root.children.length) root.classList.add("hidden");
      document.getElementById("editor")?.focus();
      resolve(value);
    };
    const onKey = (event) => {
      if (event.key === "Escape") {
        event.preventDefault();
        finish(null);
      }
    };
    const buttons = build(body, finish);
    box.append(
      el("div", { className: "modal-header" }, headerIcon(title), el("h3", {}, String(title))),
      body,
      el("div", { className: "modal-footer" }, buttons)
    );
    scrim.addEventListener("mousedown", (event) => {
      if (event.target === scrim) finish(null);
    });
    document.addEventListener("keydown", onKey, true);
    root.append(scrim);
    root.classList.remove("hidden");
    const first = box.querySelector("input, select, textarea") ?? box.querySelector(".btn.primary") ?? box.querySelector("button");
    first?.focus();
    if (first instanceof HTMLInputElement) first.select();
  });
}
var button = (label, className, onclick) => el("button", { className: "btn " + className, type: "button", onclick }, label);
var Modal = {
  // The body is HTML of our own (help and about texts), shown as a rendered note.
  alert(title, html) {
    return open(title, (body, finish) => {
      const area = el("div", { className: "markdown-body" });
      area.innerHTML = html;
      body.append(area);
      return [button("Close", "primary", () => finish(true))];
    });
  },
  confirm(title, message, okLabel = "Delete") {
    return open(title, (body, finish) => {
      body.append(el("p", {}, String(message)));
      return [button("Cancel", "subtle", () => finish(false)), button(okLabel, "danger-solid", () => finish(true))];
    });
  },
  confirmKeepOrOverride(title, message) {
    return open(title, (body, finish) => {
      body.append(el("p", {}, String(message)));
      return [
        button("Override with Disk", "danger-solid", () => finish("override")),
        button("Keep Kestro Changes", "primary", () => finish("keep"))
      ];
    });
  },
  prompt(title, label, initial = "") {
    return open(title, (body, finish) => {
      const input = el("input", { type: "text", value: initial });
      const submit = () => {
        const text2 = input.value.trim();
        if (text2) finish(text2);
      };
      input.addEventListener("keydown", (event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          submit();
        }
      });
      body.append(el("label", { className: "field" }, el("span", {}, String(label)), input));
      return [button("Cancel", "subtle", () => finish(null)), button("OK", "primary", submit)];
    });
  },
  // fields: [{ key, label, value, type: "text" | "number" | "select", options }]
  form(title, fields, okLabel = "Save") {
    return open(title, (body, finish) => {
      const controls = /* @__PURE__ */ new Map();
      const submit = () => finish(Object.fromEntries([...controls].map(([key, control]) => [key, control.value])));
      for (const field of fields) {
        let control;
        if (field.type === "select") {
          control = el("select", {}, (field.options ?? []).map((option) => el("option", { value: option }, String(option))));
          control.value = field.value ?? "";
        } else {
          control = el("input", { type: field.type === "number" ? "number" : "text", value: field.value ?? "" });
          control.addEventListener("keydown", (event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              submit();
            }
          });
        }
        controls.set(field.key, control);
        body.append(el("label", { className: "field" }, el("span", {}, String(field.label)), control));
      }
      return [button("Cancel", "subtle", () => finish(null)), button(okLabel, "primary", submit)];
    });
  }
};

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
    const text2 = errorText(err);
    toast(text2, true);
    logLine({ ts: now(), level: "error", source: "ui", message: text2 });
    throw err;
  }
}
function setDirty(flag) {
  state.dirty = Boolean(flag);
  $("btn-save").disabled = !(state.dirty && state.current);
}
async function confirmDiscard() {
  if (!state.dirty) return true;
  const name = state.current ? `"${state.current.title}"` : "This note";
  return await Modal.confirm("Unsaved changes", name + " has unsaved changes. Discard them?", "Discard") === true;
}

// ui-src/highlight.js
async function initHighlightCss() {
  const css = await call("highlight_css");
  const text2 = "@media (prefers-color-scheme: light) {\n" + String(css.light ?? "") + "\n}\n@media (prefers-color-scheme: dark) {\n" + String(css.dark ?? "") + "\n}\n";
  document.head.append(el("style", { id: "highlight-css" }, text2));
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
var VIEWS = ["note", "search", "empty", "history", "calendar", "graph", "dashboard", "plugins"];
var TITLES = {
  calendar: "Calendar",
  graph: "Graph View",
  search: "Search",
  history: "History Log",
  dashboard: "Dashboard",
  plugins: "Plugins Manager"
};
var viewId = (name) => name === "note" ? "content" : name + "-view";
function viewTitle(name, current) {
  if (name === "note" && current) return { text: String(current.title), muted: false };
  if (name === "note" || name === "empty") return { text: "No note selected", muted: true };
  return { text: TITLES[name] ?? "", muted: false };
}
function showView(name) {
  if (name !== "graph" && runtime.graphFrame !== null) {
    cancelAnimationFrame(runtime.graphFrame);
    runtime.graphFrame = null;
  }
  for (const view of VIEWS) $(viewId(view)).classList.toggle("hidden", view !== name);
  $("btn-save").classList.toggle("hidden", name !== "note");
  const title = viewTitle(name, state.current);
  const heading = $("note-title");
  heading.textContent = title.text;
  heading.classList.toggle("empty", title.muted);
  if (isNarrow(window.innerWidth) && !state.sidebarCollapsed) {
    state.sidebarCollapsed = true;
    localStorage.setItem("sidebarCollapsed", "true");
    applySidebarState();
  }
}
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

// ui-src/editor/find.js
function findRegex(input, { regex, matchCase }) {
  if (!input) return null;
  const flags = (regex ? "m" : "") + "g" + (matchCase ? "" : "i");
  try {
    return new RegExp(regex ? input : escapeRegExp(input), flags);
  } catch {
    return null;
  }
}
function findMatches(text2, re) {
  if (!re) return [];
  const matches = [];
  re.lastIndex = 0;
  for (let m = re.exec(text2); m; m = re.exec(text2)) {
    matches.push([m.index, m.index + m[0].length]);
    if (m[0].length === 0) re.lastIndex = m.index + 1;
    if (re.lastIndex > text2.length) break;
  }
  return matches;
}
function countText(input, re, matches, index) {
  if (!input) return "";
  if (!re) return "invalid regex";
  if (!matches.length) return "0 / 0";
  return `${index + 1} / ${matches.length}`;
}
function replacementFor(matched, re, replacement, regex) {
  if (!regex || !re) return replacement;
  try {
    return matched.replace(new RegExp(re.source, re.flags.replace("g", "")), replacement);
  } catch {
    return replacement;
  }
}
var replacedNotice = (n2) => `Replaced ${n2} ${n2 === 1 ? "match" : "matches"}`;
function findHighlightHtml(text2, matches, index, escapeHtml2) {
  let html = "";
  let pos = 0;
  matches.forEach(([start, end], i) => {
    html += escapeHtml2(text2.slice(pos, start));
    html += (i === index ? '<mark class="find-match current">' : '<mark class="find-match">') + escapeHtml2(text2.slice(start, end)) + "</mark>";
    pos = end;
  });
  return html + escapeHtml2(text2.slice(pos)) + "\n";
}

// ui-src/editor/highlight-rules.js
var span = (cls, body) => `<span class="${cls}">${body}</span>`;
var escapeHtml = (text2) => text2.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
var FENCE_RE = /(```[\s\S]*?```)/g;
var FRONTMATTER_RE = /^(---\r?\n[\s\S]*?\r?\n---)/m;
function lineAndInlineRules(html) {
  return html.replace(/^(#{1,6}\s+.*)$/gm, (_, h) => span("hl-md-header", h)).replace(/^(\s*&gt;\s+.*)$/gm, (_, q) => span("hl-md-quote", q)).replace(/^(\s*([-*+]|\d+\.)\s+)/gm, (_, m) => span("hl-md-list", m)).replace(/(<[^>]+>)|`([^`\n]+)`/g, (m, tag, code) => tag ?? "`" + span("hl-md-code", code) + "`").replace(/(<[^>]+>)|(\*\*|__)(.*?)\2/g, (m, tag, d, body) => tag ?? d + span("hl-md-bold", body) + d).replace(/(<[^>]+>)|(\*|_)(.*?)\2/g, (m, tag, d, body) => tag ?? d + span("hl-md-italic", body) + d).replace(/(<[^>]+>)|(!?\[.*?\]\(.*?\))/g, (m, tag, link) => tag ?? span("hl-md-link", link)).replace(/(<[^>]+>)|(^|\s)(#[a-zA-Z0-9_-]+)/g, (m, tag, ws, name) => tag ?? ws + span("hl-md-tag", name));
}
function highlightMarkdown(text2) {
  if (!text2) return "";
  const html = escapeHtml(text2).replace(FENCE_RE, (m) => span("hl-md-codeblock", m)).replace(FRONTMATTER_RE, (m) => span("hl-frontmatter", m));
  return lineAndInlineRules(html);
}
var OPEN_FENCE = '<span class="hl-md-codeblock">';
var OPEN_FRONTMATTER = '<span class="hl-frontmatter">';
var CLOSE = "</span>";
function blockTags(text2) {
  const tags = [];
  for (let from = 0; ; ) {
    const start = text2.indexOf("```", from);
    if (start < 0) break;
    const end = text2.indexOf("```", start + 3);
    if (end < 0) break;
    tags.push({ at: start, tag: OPEN_FENCE, open: true }, { at: end + 3, tag: CLOSE, open: false });
    from = end + 3;
  }
  const fm = FRONTMATTER_RE.exec(text2);
  if (fm) {
    const fmStart = fm.index;
    const fmEnd = fm.index + fm[0].length;
    const open2 = { at: fmStart, tag: OPEN_FRONTMATTER, open: true, fm: true };
    const close = { at: fmEnd, tag: CLOSE, open: false, fm: true };
    const rank = (t) => t.open ? 1 : 0;
    const merged = [...tags, open2, close];
    merged.sort((x, y) => x.at - y.at || rank(x) - rank(y));
    return merged;
  }
  return tags;
}
var OPEN_ENDED_LINE = /^[\s#>*+\-.\d]*$/;
function lineStarts(text2) {
  const starts = [0];
  for (let i = text2.indexOf("\n"); i >= 0; i = text2.indexOf("\n", i + 1)) starts.push(i + 1);
  return starts;
}
function safeWindow(text2, starts, first, last) {
  const lineText = (i) => text2.slice(starts[i], i + 1 < starts.length ? starts[i + 1] - 1 : text2.length);
  let a = Math.max(0, Math.min(first, starts.length - 1));
  let b = Math.max(a + 1, Math.min(last, starts.length));
  while (a > 0 && OPEN_ENDED_LINE.test(lineText(a - 1))) a--;
  while (b < starts.length && OPEN_ENDED_LINE.test(lineText(b - 1))) b++;
  const from = starts[a];
  const to = b < starts.length ? starts[b] : text2.length;
  return { first: a, last: b, from, to };
}
function highlightRange(text2, tags, from, to) {
  const carried = [];
  let depth = 0;
  let body = "";
  let pos = from;
  for (const t of tags) {
    if (t.at < from) {
      if (t.open) carried.push(t.tag);
      else carried.pop();
      continue;
    }
    if (t.at >= to) break;
    body += escapeHtml(text2.slice(pos, t.at)) + t.tag;
    pos = t.at;
    depth += t.open ? 1 : -1;
  }
  body += escapeHtml(text2.slice(pos, to));
  const open2 = carried.length + depth;
  return carried.join("") + lineAndInlineRules(body) + CLOSE.repeat(Math.max(0, open2));
}

// ui-src/editor/overlay.js
var BIG_NOTE_CHARS = 3e4;
var layer = () => $("editor-highlight");
var layerCode = () => layer().querySelector("code");
var windowed = null;
function lineHeight(editor) {
  return parseFloat(getComputedStyle(editor).lineHeight) || 20;
}
function updateEditorHighlight() {
  const editor = $("editor");
  const text2 = editor.value;
  if (text2.length <= BIG_NOTE_CHARS) {
    windowed = null;
    layerCode().innerHTML = highlightMarkdown(text2) + "\n";
  } else {
    drawWindow(text2);
  }
  if (findBarOpen()) updateFindUI(true, { select: false });
  syncEditorHighlightScroll();
}
function ensureChunks(text2) {
  if (!windowed) {
    const chunk = () => el("span", { className: "hl-chunk" });
    windowed = { above: chunk(), middle: chunk(), below: chunk(), first: -1, last: -1 };
    layerCode().replaceChildren(windowed.above, windowed.middle, windowed.below);
  }
  if (windowed.text !== text2) Object.assign(windowed, { text: text2, starts: lineStarts(text2), tags: blockTags(text2) });
}
function setText(node, text2) {
  if (node.textContent !== text2) node.textContent = text2;
}
function render(first, last) {
  const { text: text2, starts, tags } = windowed;
  const win = safeWindow(text2, starts, first, last);
  setText(windowed.above, text2.slice(0, win.from));
  windowed.middle.innerHTML = highlightRange(text2, tags, win.from, win.to);
  setText(windowed.below, win.to < text2.length ? text2.slice(win.to) + "\n" : text2.endsWith("\n") ? "\n" : "");
  windowed.first = win.first;
  windowed.last = win.last;
}
function estimateLine(y, lh) {
  const { above, middle, below, starts } = windowed;
  if (windowed.first < 0) return Math.floor(y / lh);
  const midTop = above.offsetHeight;
  const midBottom = midTop + middle.offsetHeight;
  if (y < midTop) return Math.floor(windowed.first * y / Math.max(1, midTop));
  if (y <= midBottom) return windowed.first;
  const rest = starts.length - windowed.last;
  return windowed.last + Math.floor(rest * (y - midBottom) / Math.max(1, below.offsetHeight));
}
function drawWindow(text2, force = true) {
  const editor = $("editor");
  ensureChunks(text2);
  const lh = lineHeight(editor);
  const rows = Math.ceil(editor.clientHeight / lh) + 1;
  const pad = parseFloat(getComputedStyle(editor).paddingTop) || 0;
  const y = Math.max(0, editor.scrollTop - pad);
  let first = windowed.first;
  let last = windowed.last;
  for (let attempt = 0; attempt < 4; attempt++) {
    if (force || attempt > 0 || first < 0) render(first < 0 ? 0 : first, last < 0 ? rows : last);
    force = false;
    const top = windowed.above.offsetHeight;
    const bottom = top + windowed.middle.offsetHeight;
    const covered = top <= y && (bottom >= y + editor.clientHeight || windowed.last >= windowed.starts.length);
    if (covered) return;
    const line = estimateLine(y, lh);
    first = Math.max(0, line - rows * (attempt + 1));
    last = line + rows * (attempt + 2);
  }
}
function syncEditorHighlightScroll() {
  const editor = $("editor");
  for (const overlay of [layer(), $("editor-find-highlight")]) {
    overlay.scrollTop = editor.scrollTop;
    overlay.scrollLeft = editor.scrollLeft;
  }
  if (windowed) {
    drawWindow(editor.value, false);
    layer().scrollTop = editor.scrollTop;
  }
  updateEditorScrollbar();
}
function resetEditorScroll() {
  const editor = $("editor");
  editor.scrollTop = 0;
  editor.scrollLeft = 0;
  for (const overlay of [layer(), $("editor-find-highlight")]) {
    overlay.scrollTop = 0;
    overlay.scrollLeft = 0;
  }
}
function thumbGeometry({ scrollHeight, clientHeight, scrollTop, trackHeight }) {
  if (scrollHeight <= clientHeight + 1) return { hidden: true };
  const height = Math.round(Math.max(30, clientHeight / scrollHeight * trackHeight));
  const top = Math.round(scrollTop / (scrollHeight - clientHeight) * (trackHeight - height));
  return { hidden: false, height, top };
}
function updateEditorScrollbar() {
  const editor = $("editor");
  const track = $("editor-scrollbar");
  const thumb = $("editor-scrollbar-thumb");
  const g = thumbGeometry({ scrollHeight: editor.scrollHeight, clientHeight: editor.clientHeight, scrollTop: editor.scrollTop, trackHeight: track.clientHeight });
  track.classList.toggle("hidden", g.hidden);
  if (g.hidden) return;
  thumb.style.height = g.height + "px";
  thumb.style.transform = `translateY(${g.top}px)`;
  thumb.dataset.top = String(g.top);
}
function initEditorScrollbar() {
  const editor = $("editor");
  const track = $("editor-scrollbar");
  const thumb = $("editor-scrollbar-thumb");
  thumb.addEventListener("pointerdown", (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.stopPropagation();
    const startY = event.clientY;
    const startScroll = editor.scrollTop;
    const room = track.clientHeight - thumb.offsetHeight;
    const range = editor.scrollHeight - editor.clientHeight;
    thumb.classList.add("dragging");
    track.classList.add("dragging");
    const move = (e) => {
      if (room > 0) editor.scrollTop = startScroll + (e.clientY - startY) * range / room;
    };
    const stop = () => {
      thumb.classList.remove("dragging");
      track.classList.remove("dragging");
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", stop);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", stop);
  });
  track.addEventListener("pointerdown", (event) => {
    if (event.target === thumb || event.button !== 0) return;
    event.preventDefault();
    const above = event.clientY < thumb.getBoundingClientRect().top;
    editor.scrollTop += (above ? -1 : 1) * editor.clientHeight * 0.9;
  });
  new ResizeObserver(() => syncEditorHighlightScroll()).observe($("editor-container"));
}
function initEditorHighlight() {
  $("editor").addEventListener("scroll", syncEditorHighlightScroll, { passive: true });
  initEditorScrollbar();
  updateEditorHighlight();
}

// ui-src/editor/find-bar.js
var findState = { matches: [], index: -1 };
var findBarOpen = () => !$("find-replace-bar").classList.contains("hidden");
var options = () => ({ regex: $("find-regex").checked, matchCase: $("find-case").checked });
var currentRegex = () => findRegex($("find-input").value, options());
function renderFindHighlight() {
  const text2 = $("editor").value;
  $("editor-find-highlight").querySelector("code").innerHTML = findHighlightHtml(text2, findState.matches, findState.index, escapeHtml);
}
function selectMatch(i, focusEditor) {
  const editor = $("editor");
  const [start, end] = findState.matches[i];
  if (focusEditor) editor.focus();
  editor.setSelectionRange(start, end);
  const lh = parseFloat(getComputedStyle(editor).lineHeight) || 20;
  let lines = 0;
  for (let at = editor.value.indexOf("\n"); at >= 0 && at < start; at = editor.value.indexOf("\n", at + 1)) lines++;
  const top = lines * lh;
  if (top < editor.scrollTop || top > editor.scrollTop + editor.clientHeight - 2 * lh) {
    editor.scrollTop = Math.max(0, top - editor.clientHeight / 2);
  }
}
function updateFindUI(keepCurrent, { select: select2 = true } = {}) {
  const input = $("find-input").value;
  const re = currentRegex();
  findState.matches = findMatches($("editor").value, re);
  if (!findState.matches.length) findState.index = -1;
  else if (!(keepCurrent && findState.index >= 0 && findState.index < findState.matches.length)) findState.index = 0;
  $("find-match-count").textContent = countText(input, re, findState.matches, findState.index);
  if (select2 && findState.index >= 0) selectMatch(findState.index, false);
  renderFindHighlight();
}
function findGoNext(direction) {
  if (!findState.matches.length) return;
  const n2 = findState.matches.length;
  findState.index = (findState.index + direction + n2) % n2;
  $("find-match-count").textContent = countText($("find-input").value, currentRegex(), findState.matches, findState.index);
  selectMatch(findState.index, true);
  renderFindHighlight();
}
function insertReplacing(start, end, text2) {
  const editor = $("editor");
  editor.setSelectionRange(start, end);
  if (!document.execCommand("insertText", false, text2)) {
    editor.setRangeText(text2, start, end, "end");
    editor.dispatchEvent(new Event("input"));
  }
}
function replacementAt(text2, [start, end], re) {
  return replacementFor(text2.slice(start, end), re, $("replace-input").value, options().regex);
}
function replaceCurrent() {
  updateFindUI(true);
  if (findState.index < 0) return;
  const editor = $("editor");
  editor.focus();
  const match = findState.matches[findState.index];
  insertReplacing(match[0], match[1], replacementAt(editor.value, match, currentRegex()));
  updateEditorHighlight();
  updateFindUI(true);
}
function replaceAll() {
  updateFindUI(false);
  const matches = findState.matches;
  if (!matches.length) return;
  const editor = $("editor");
  const before = editor.value;
  const re = currentRegex();
  editor.focus();
  for (let i = matches.length - 1; i >= 0; i--) insertReplacing(matches[i][0], matches[i][1], replacementAt(before, matches[i], re));
  updateEditorHighlight();
  updateFindUI(false);
  toast(replacedNotice(matches.length));
}
function openFindReplace() {
  const editor = $("editor");
  $("find-replace-bar").classList.remove("hidden");
  const selected = editor.value.slice(editor.selectionStart, editor.selectionEnd);
  if (selected && !selected.includes("\n")) $("find-input").value = selected;
  $("find-input").focus();
  $("find-input").select();
  updateFindUI(false);
}
function closeFindReplace() {
  $("find-replace-bar").classList.add("hidden");
  findState.matches = [];
  findState.index = -1;
  $("editor-find-highlight").querySelector("code").replaceChildren();
  $("editor").focus();
}
function initFindReplace() {
  const find = $("find-input");
  const replace = $("replace-input");
  find.addEventListener("input", () => updateFindUI(false));
  for (const id of ["find-regex", "find-case"]) $(id).addEventListener("change", () => updateFindUI(false));
  $("find-next").addEventListener("click", () => findGoNext(1));
  $("find-prev").addEventListener("click", () => findGoNext(-1));
  $("find-replace-one").addEventListener("click", replaceCurrent);
  $("find-replace-all").addEventListener("click", replaceAll);
  $("find-replace-close").addEventListener("click", closeFindReplace);
  find.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      findGoNext(event.shiftKey ? -1 : 1);
    } else if (event.key === "Escape") {
      event.preventDefault();
      closeFindReplace();
    }
  });
  replace.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      replaceCurrent();
    } else if (event.key === "Escape") {
      event.preventDefault();
      closeFindReplace();
    }
  });
}

// ui-src/preview/charts.js
function scalar(text2) {
  const unquoted = text2.replace(/^['"]/, "").replace(/['"]$/, "");
  return Number.isNaN(Number(unquoted)) ? unquoted : Number(unquoted);
}
function parseChartConfig(text2) {
  if (text2.startsWith("{")) return JSON.parse(text2);
  const config = {};
  for (const line of text2.split("\n")) {
    const colon = line.indexOf(":");
    if (colon < 0) continue;
    const key = line.slice(0, colon).trim();
    const value = line.slice(colon + 1).trim();
    config[key] = value.startsWith("[") && value.endsWith("]") ? value.slice(1, -1).split(",").map((item) => scalar(item.trim())) : scalar(value);
  }
  return config;
}
var CHART = { width: 480, height: 240, top: 40, right: 20, bottom: 40, left: 45 };
var PIE = { cx: 200, cy: 130, outer: 70, inner: 42 };
var SLICE_COLORS = ["var(--brand)", "var(--ok)", "var(--warn)", "var(--danger)", "var(--brand-pressed)", "#2563eb", "#10b981", "#f59e0b", "#ef4444"];
var n = (tag, attrs, ...children) => ({ tag, attrs, children });
var r2 = (n2) => Math.round(n2 * 100) / 100;
function chartColors(dark) {
  return dark ? { grid: "rgba(255,255,255,0.08)", label: "#8c8c8c", title: "#ffffff", value: "#ffffff" } : { grid: "rgba(0,0,0,0.06)", label: "#727272", title: "#000000", value: "#000000" };
}
function chartScale(values) {
  return { lo: Math.min(0, ...values), hi: Math.max(1, ...values) };
}
function pieSlices(values) {
  const total = values.reduce((a, b) => a + b, 0) || 1;
  let angle = 0;
  return values.map((v) => {
    const start = angle;
    angle += v / total * 360;
    return { start, end: angle };
  });
}
var polar = (r, deg) => {
  const rad = (deg - 90) * Math.PI / 180;
  return [r2(PIE.cx + r * Math.cos(rad)), r2(PIE.cy + r * Math.sin(rad))];
};
function ringPath({ start, end }) {
  const stop = end - start >= 360 ? start + 359.99 : end;
  const large = stop - start > 180 ? 1 : 0;
  const [x1, y1] = polar(PIE.outer, start);
  const [x2, y2] = polar(PIE.outer, stop);
  const [x3, y3] = polar(PIE.inner, stop);
  const [x4, y4] = polar(PIE.inner, start);
  return `M${x1} ${y1}A${PIE.outer} ${PIE.outer} 0 ${large} 1 ${x2} ${y2}L${x3} ${y3}A${PIE.inner} ${PIE.inner} 0 ${large} 0 ${x4} ${y4}Z`;
}
function text(x, y, body, { size, fill, anchor = "start", weight, font = "var(--mono)" }) {
  const attrs = { x: r2(x), y: r2(y), "font-size": size, fill, "text-anchor": anchor, "font-family": font };
  if (weight) attrs["font-weight"] = weight;
  return n("text", attrs, String(body));
}
function chartSvgTree(config, dark, gradientId = "chart-fill") {
  const labels = Array.isArray(config.labels) ? config.labels : [];
  const raw = Array.isArray(config.values) ? config.values : [];
  if (!labels.length || !raw.length) return null;
  const values = raw.map((v) => Number(v));
  const type = config.type ?? "bar";
  const c = chartColors(dark);
  const { width: W, height: H, top, right, bottom, left } = CHART;
  const parts = [n("rect", { x: 0, y: 0, width: W, height: H, rx: 6, fill: "var(--bg-subtle)", stroke: "var(--stroke)", "stroke-width": 1 })];
  if (config.title) parts.push(text(16, 24, config.title, { size: 13, fill: c.title, weight: 700, font: "var(--font-display)" }));
  if (type === "pie") {
    pieSlices(values).forEach((slice, i) => {
      const color = SLICE_COLORS[i % SLICE_COLORS.length];
      parts.push(n("path", { d: ringPath(slice), fill: color, stroke: "var(--bg-subtle)", "stroke-width": 1.5 }));
    });
    labels.forEach((label, i) => {
      const y = 75 + i * 20;
      parts.push(n("rect", { x: 300, y, width: 12, height: 12, rx: 3, fill: SLICE_COLORS[i % SLICE_COLORS.length] }));
      parts.push(text(320, y + 10, `${label} (${raw[i] ?? ""})`, { size: 11, fill: c.label }));
    });
  } else {
    const plotW = W - left - right;
    const plotH = H - top - bottom;
    const { lo, hi } = chartScale(values);
    const yOf = (v) => top + plotH - (v - lo) / (hi - lo) * plotH;
    for (let k = 0; k <= 4; k++) {
      const v = lo + (hi - lo) * k / 4;
      const y = yOf(v);
      parts.push(n("line", { x1: left, y1: r2(y), x2: left + plotW, y2: r2(y), stroke: c.grid, "stroke-dasharray": "3,3" }));
      parts.push(text(left - 10, y + 4, Math.round(v), { size: 10, fill: c.label, anchor: "end" }));
    }
    const col = plotW / labels.length;
    const centre = (i) => left + col * i + col / 2;
    if (type === "line") {
      const pts = values.map((v, i) => [centre(i), yOf(v)]);
      let d = `M${r2(pts[0][0])} ${r2(pts[0][1])}`;
      for (let i = 1; i < pts.length; i++) {
        const [px, py] = pts[i - 1];
        const [x, y] = pts[i];
        d += `C${r2(px + col / 3)} ${r2(py)} ${r2(x - col / 3)} ${r2(y)} ${r2(x)} ${r2(y)}`;
      }
      const baseY = top + plotH;
      const last = pts[pts.length - 1];
      parts.push(
        n(
          "defs",
          {},
          n(
            "linearGradient",
            { id: gradientId, x1: 0, y1: 0, x2: 0, y2: 1 },
            n("stop", { offset: 0, "stop-color": "var(--brand)", "stop-opacity": 0.3 }),
            n("stop", { offset: 1, "stop-color": "var(--brand)", "stop-opacity": 0 })
          )
        ),
        n("path", { d: `${d}L${r2(last[0])} ${baseY}L${r2(pts[0][0])} ${baseY}Z`, fill: `url(#${gradientId})`, stroke: "none" }),
        n("path", { d, fill: "none", stroke: "var(--brand)", "stroke-width": 2.5, "stroke-linecap": "round" })
      );
      pts.forEach(([x, y], i) => {
        parts.push(n("circle", { cx: r2(x), cy: r2(y), r: 4, fill: "var(--bg-subtle)", stroke: "var(--brand)", "stroke-width": 2 }));
        parts.push(text(x, y - 10, raw[i], { size: 9, fill: c.value, anchor: "middle", weight: 700 }));
      });
    } else {
      values.forEach((v, i) => {
        const x = left + col * i + col * 0.15;
        const yTop = Math.min(yOf(v), yOf(lo) - 2);
        const h = Math.max(2, yOf(lo) - yOf(v));
        parts.push(n("rect", { x: r2(x), y: r2(yTop), width: r2(col * 0.7), height: r2(h), rx: 3, fill: "var(--brand)", "fill-opacity": 0.85 }));
        parts.push(text(x + col * 0.35, yTop - 8, raw[i], { size: 9, fill: c.value, anchor: "middle", weight: 700 }));
      });
    }
    labels.forEach((label, i) => parts.push(text(centre(i), H - 16, label, { size: 10, fill: c.label, anchor: "middle" })));
  }
  return n("svg", { viewBox: `0 0 ${W} ${H}`, width: "100%", class: "chart-svg" }, ...parts);
}

// ui-src/preview/slugs.js
function slugifyHeading(text2, used) {
  const base = String(text2).toLowerCase().trim().replace(/[^a-z0-9_\s-]/g, "").replace(/\s+/g, "-") || "heading";
  let slug = base;
  for (let n2 = 1; used.has(slug); n2++) slug = `${base}-${n2}`;
  used.add(slug);
  return slug;
}
var OUTLINE_ACTIVE_PX = 80;
function activeHeadingIndex(tops) {
  let active = 0;
  tops.forEach((top, i) => {
    if (top <= OUTLINE_ACTIVE_PX) active = i;
  });
  return active;
}

// ui-src/preview/outline.js
var outlineHeadings = [];
function buildOutline() {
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
function setActiveOutlineItem(id) {
  for (const item of $("outline-list").querySelectorAll(".outline-item")) item.classList.toggle("active", item.dataset.id === id);
}
function updateOutlineActive() {
  if (!state.outlineOpen || !outlineHeadings.length) return;
  const top = $("preview-pane").getBoundingClientRect().top;
  const index = activeHeadingIndex(outlineHeadings.map((h) => h.getBoundingClientRect().top - top));
  setActiveOutlineItem(outlineHeadings[index].id);
}
function toggleOutline(open2) {
  state.outlineOpen = open2 === void 0 ? !state.outlineOpen : Boolean(open2);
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

// ui-src/preview/beautify.js
var COPY_ICON = ["M9 9h11v11H9z", "M5 15H4V4h11v1"];
var CHECK_ICON = ["M5 12l5 5L20 7"];
var COPIED_MS = 2e3;
var mermaidInitialized = false;
var mermaidSeq = 0;
function isDarkTheme() {
  const theme = document.documentElement.getAttribute("data-theme");
  if (theme) return theme === "dark";
  return window.matchMedia?.("(prefers-color-scheme: dark)").matches ?? false;
}
function addCopyButton(pre) {
  if (pre.querySelector(":scope > .btn-copy-code")) return;
  pre.style.position = "relative";
  const button2 = el("button", { className: "btn icon subtle btn-copy-code", type: "button", title: "Copy Code" }, icon(COPY_ICON));
  button2.addEventListener("click", async () => {
    const code = pre.querySelector("code") ?? pre;
    const text2 = code === pre ? [...pre.childNodes].filter((n2) => n2 !== button2).map((n2) => n2.textContent).join("") : code.textContent;
    try {
      await navigator.clipboard.writeText(text2);
    } catch {
      toast("Failed to copy code", true);
      return;
    }
    button2.replaceChildren(icon(CHECK_ICON));
    button2.classList.add("success");
    setTimeout(() => {
      button2.replaceChildren(icon(COPY_ICON));
      button2.classList.remove("success");
    }, COPIED_MS);
  });
  pre.append(button2);
}
function beautifyPreview(container) {
  if (state.profile) {
    for (const img of container.querySelectorAll("img")) {
      const src = img.getAttribute("src") ?? "";
      if (src.startsWith("_attachements/")) {
        img.src = convertFileSrc(state.profile.vaultPath + "/Workspaces/" + state.activeWorkspace + "/" + src);
      }
    }
  }
  for (const pre of container.querySelectorAll("pre")) addCopyButton(pre);
  renderMermaid(container);
  renderCharts(container);
  if (container === $("preview") && state.outlineOpen) buildOutline();
}
async function renderMermaid(container) {
  const blocks = [...container.querySelectorAll(".mermaid")].filter((b) => !b.classList.contains("mermaid-rendered"));
  const lib = typeof mermaid !== "undefined" ? mermaid : globalThis.mermaid;
  if (!blocks.length || !lib) return;
  if (!mermaidInitialized) {
    lib.initialize({ startOnLoad: false, theme: isDarkTheme() ? "dark" : "default", securityLevel: "strict" });
    mermaidInitialized = true;
  }
  for (const block of blocks) {
    const source = block.textContent;
    try {
      const { svg } = await lib.render("mermaid-" + mermaidSeq++, source);
      block.innerHTML = svg;
      block.classList.add("mermaid-rendered");
    } catch (err) {
      block.textContent = "Mermaid error: " + errorText(err);
      block.classList.add("mermaid-error");
    }
  }
}
var SVG_NS2 = "http://www.w3.org/2000/svg";
function buildSvg(node) {
  const element = document.createElementNS(SVG_NS2, node.tag);
  for (const [key, value] of Object.entries(node.attrs)) element.setAttribute(key, String(value));
  for (const child of node.children) element.append(typeof child === "string" ? document.createTextNode(child) : buildSvg(child));
  return element;
}
var chartSeq = 0;
function generateChartSvg(config) {
  const tree = chartSvgTree(config, isDarkTheme(), "chart-fill-" + chartSeq++);
  return tree ? buildSvg(tree) : el("div", { className: "chart-empty" }, "Empty chart data");
}
function renderCharts(container) {
  for (const block of container.querySelectorAll(".chart-block")) {
    try {
      const config = parseChartConfig(block.textContent.trim());
      block.replaceChildren(generateChartSvg(config));
      block.classList.add("chart-block-rendered");
    } catch (err) {
      block.replaceChildren(el("div", { className: "chart-error" }, "Chart error: " + errorText(err)));
    }
  }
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

// ui-src/start/others.js
var nothing = () => {
};
var nothingAsync = async () => {
};
var others = {
  // sidebar and tabs
  renderSidebar: renderNoteList,
  // A click in the note tree until the sidebar brings its own entries.
  onNoteTreeClick: (event) => {
    const path = event.target.closest?.("[data-path]")?.dataset.path;
    if (path) openNote(path).catch(() => {
    });
  },
  renderFavorites: nothing,
  saveFavorites: nothing,
  loadFavorites: nothing,
  recordOpenedNoteTab: nothing,
  renderTabs: nothing,
  toggleAllCategories: nothing,
  updateToggleAllCategoriesButton: nothing,
  batchChangeCategory: nothing,
  batchDeleteNotes: nothing,
  clearNoteSelection: nothing,
  // settings and workspaces
  applyProfile: (profile) => profile,
  applyWorkspaceColor: nothing,
  updateWorkspaceLabel: nothing,
  openWorkspaceModal: nothing,
  openSettings: nothing,
  toggleTheme: nothing,
  runSetupWizard: nothingAsync,
  // note actions and views
  newNote: nothing,
  showNoteMenu: nothing,
  openGraphPage: nothing,
  openDashboardPage: nothing,
  openCalendarPage: nothing,
  openHistoryPage: nothing,
  openPluginsPage: nothing,
  renderHistoryView: nothing,
  initHistorySearch: nothing,
  initCalendarView: nothing,
  onSearchInput: nothing,
  renderPluginsView: nothing,
  runPlugin: nothing,
  closePluginMenus: nothing
};

// ui-src/note/stats.js
function stripFrontmatter(text2) {
  if (!text2.startsWith("---")) return text2;
  const close = text2.indexOf("\n---", 3);
  if (close < 0) return text2;
  const after = text2.indexOf("\n", close + 4);
  return after < 0 ? text2 : text2.slice(after + 1);
}
function countWords(text2) {
  return (stripFrontmatter(text2).match(/\S+/g) ?? []).length;
}
function estimateTokens(text2) {
  return Math.ceil(stripFrontmatter(text2).length / 4);
}

// ui-src/note/note-view.js
var PREVIEW_DELAY_MS = 100;
var previewTimer = null;
var notePaths = () => new Set(state.notes.map((note) => note.path));
function setPreviewHtml(html) {
  $("preview").innerHTML = String(html ?? "");
}
function setTitle(title) {
  const heading = $("note-title");
  heading.textContent = String(title);
  heading.classList.remove("empty");
}
async function openNote(path, { force = false } = {}) {
  const editor = $("editor");
  if (!force && state.current && state.current.path === path) {
    if (state.favorites.includes(path)) {
      state.favoritesUsage = [...state.favoritesUsage.filter((p) => p !== path), path];
      others.saveFavorites();
      others.renderFavorites();
    }
    showView("note");
    others.renderSidebar();
    editor.focus();
    return;
  }
  if (!force && !await confirmDiscard()) return;
  const token2 = state.openNoteToken = (state.openNoteToken ?? 0) + 1;
  const answer = await call("note_read", { path });
  if (token2 !== state.openNoteToken) return;
  clearTimeout(previewTimer);
  state.current = answer.meta;
  setDirty(false);
  updateHeaderButtonsDisabledState();
  editor.value = String(answer.raw ?? "");
  resetEditorScroll();
  updateEditorHighlight();
  setPreviewHtml(answer.html);
  beautifyPreview($("preview"));
  setTitle(answer.meta.title);
  renderChips(answer.frontmatter, answer.meta);
  $("search-input").value = "";
  showView("note");
  others.renderSidebar();
  others.recordOpenedNoteTab(path);
  others.renderFavorites();
  editor.focus();
}
function closeNote() {
  clearTimeout(previewTimer);
  state.current = null;
  setDirty(false);
  updateHeaderButtonsDisabledState();
  $("editor").value = "";
  resetEditorScroll();
  updateEditorHighlight();
  setPreviewHtml("");
  const heading = $("note-title");
  heading.textContent = "No note selected";
  heading.classList.add("empty");
  renderChips({}, null);
  updateNoteStats(void 0);
  showView("empty");
  others.renderSidebar();
  others.renderFavorites();
  if (state.outlineOpen) buildOutline();
}
function tagList(tags) {
  if (Array.isArray(tags)) return tags.map(String);
  if (typeof tags === "string" && tags.trim()) return tags.split(",").map((t) => t.trim()).filter(Boolean);
  return [];
}
function renderChips(frontmatter, meta) {
  const subtitle = $("note-meta-subtitle");
  subtitle.replaceChildren();
  if (!meta) {
    subtitle.classList.add("hidden");
    updateNoteStats(frontmatter);
    return;
  }
  const category = String(meta.category ?? "");
  const showCategory = category !== "" && category !== "Uncategorized";
  if (showCategory) subtitle.append(el("span", { className: "meta-cat" }, category));
  const tags = tagList(frontmatter?.tags);
  if (tags.length) {
    if (showCategory) subtitle.append(el("span", { className: "meta-sep" }, "·"));
    subtitle.append(el("span", { className: "meta-tags" }, tags.map((t) => "#" + t).join(" ")));
  }
  subtitle.classList.toggle("hidden", subtitle.childElementCount === 0);
  updateNoteStats(frontmatter);
}
var dateOf = (value) => value === void 0 || value === null || value === "" ? null : String(value);
function updateNoteStats(frontmatter) {
  if (!state.current) {
    state.noteStats = null;
  } else {
    const text2 = $("editor").value;
    state.noteStats = {
      words: countWords(text2),
      tokens: estimateTokens(text2),
      created: dateOf(frontmatter?.created),
      updated: dateOf(frontmatter?.updated)
    };
  }
  updateStats();
}
function schedulePreview() {
  clearTimeout(previewTimer);
  const path = state.current?.path;
  previewTimer = setTimeout(async () => {
    previewTimer = null;
    if (!state.current || state.current.path !== path) return;
    let answer;
    try {
      answer = await call("render_markdown", { content: $("editor").value });
    } catch {
      return;
    }
    if (!state.current || state.current.path !== path) return;
    setPreviewHtml(answer.html);
    beautifyPreview($("preview"));
    renderChips(answer.frontmatter, state.current);
  }, PREVIEW_DELAY_MS);
}
function renameInTabs(oldPath, newPath) {
  if (oldPath === newPath) return;
  const swap = (list) => list.map((p) => p === oldPath ? newPath : p);
  state.favorites = swap(state.favorites);
  state.favoritesUsage = swap(state.favoritesUsage);
  others.saveFavorites();
}
async function saveNote() {
  if (!state.current || !state.dirty) return;
  const editor = $("editor");
  const oldPath = state.current.path;
  const sent = editor.value;
  const meta = await call("note_save", { path: oldPath, content: sent });
  state.current = meta;
  renameInTabs(oldPath, meta.path);
  setDirty(editor.value !== sent);
  const read = await call("note_read", { path: meta.path });
  if (editor.value === sent) {
    const { selectionStart, selectionEnd } = editor;
    editor.value = String(read.raw ?? "");
    editor.setSelectionRange(Math.min(selectionStart, editor.value.length), Math.min(selectionEnd, editor.value.length));
    setDirty(false);
  } else {
    setDirty(true);
  }
  updateEditorHighlight();
  setTitle(meta.title);
  renderChips(read.frontmatter, meta);
  await refreshNotes();
  toast("Saved");
}
async function refreshNotes() {
  state.notes = await call("vault_refresh");
  const paths = notePaths();
  state.favorites = state.favorites.filter((p) => paths.has(p));
  state.favoritesUsage = state.favoritesUsage.filter((p) => paths.has(p));
  for (const p of [...state.selectedNotes]) if (!paths.has(p)) state.selectedNotes.delete(p);
  others.saveFavorites();
  others.renderFavorites();
  others.renderSidebar();
}
async function closeVanishedNote() {
  if (!state.current || notePaths().has(state.current.path)) return;
  if (state.dirty && !await confirmDiscard()) {
    toast(`"${state.current.title}" is no longer on disk; its unsaved text is kept in the editor`, true);
    return;
  }
  closeNote();
}
async function refreshWorkspace() {
  await refreshNotes();
  if (state.current) {
    if (notePaths().has(state.current.path)) {
      if (await confirmDiscard()) await openNote(state.current.path, { force: true });
    } else {
      await closeVanishedNote();
    }
  }
  toast("Workspace refreshed");
}

// ui-src/editor/links.js
var ATTACHMENT_IMAGE_EXTS = ["png", "jpg", "jpeg", "gif", "webp", "bmp", "svg"];
function attachmentLinkText(relPath) {
  const name = relPath.slice(relPath.lastIndexOf("/") + 1);
  const dot = relPath.lastIndexOf(".");
  const ext = dot < 0 ? "" : relPath.slice(dot + 1).toLowerCase();
  return (ATTACHMENT_IMAGE_EXTS.includes(ext) ? "!" : "") + `[${name}](${relPath})`;
}
function referenceLinkText(absPath, kind) {
  const segments = absPath.replace(/[/\\]+$/, "").split(/[/\\]/);
  const name = segments[segments.length - 1];
  let path = absPath.replace(/\\/g, "/");
  if (kind === "folder" && !path.endsWith("/")) path += "/";
  return `[${name}](qref://${encodeURI(path)})`;
}

// ui-src/editor/insert.js
function insertAtCursor(text2) {
  const editor = $("editor");
  editor.focus();
  let done;
  try {
    done = document.execCommand("insertText", false, text2);
  } catch {
    done = false;
  }
  if (!done) {
    const { selectionStart: start, selectionEnd: end } = editor;
    editor.setRangeText(text2, start, end, "end");
  }
  updateEditorHighlight();
  setDirty(true);
  schedulePreview();
}
var insertAttachmentLink = (relPath) => insertAtCursor(attachmentLinkText(relPath));
var insertReferenceLink = (absPath, kind) => insertAtCursor(referenceLinkText(absPath, kind));
var menu = null;
function closeContextMenu() {
  if (!menu) return;
  menu.remove();
  menu = null;
  document.removeEventListener("pointerdown", onOutside, true);
  document.removeEventListener("keydown", onEscape, true);
}
var onOutside = (event) => {
  if (menu && !menu.contains(event.target)) closeContextMenu();
};
var onEscape = (event) => {
  if (event.key === "Escape") closeContextMenu();
};
function placePopup(node, x, y) {
  const box = node.getBoundingClientRect();
  node.style.left = Math.max(8, Math.min(x, window.innerWidth - box.width - 8)) + "px";
  node.style.top = Math.max(8, Math.min(y, window.innerHeight - box.height - 8)) + "px";
}
function showEditorContextMenu(x, y) {
  closeContextMenu();
  const item = (label, action) => el("button", { className: "dropdown-item", type: "button", onclick: () => (closeContextMenu(), action().catch(() => {
  })) }, label);
  menu = el(
    "div",
    { className: "editor-context-popover dropdown-menu", role: "menu" },
    item("Insert attachment…", () => call("attachment_pick_and_save")),
    item("Reference external file…", () => call("reference_pick", { kind: "file" })),
    item("Reference external folder…", () => call("reference_pick", { kind: "folder" }))
  );
  document.body.append(menu);
  placePopup(menu, x, y);
  document.addEventListener("pointerdown", onOutside, true);
  document.addEventListener("keydown", onEscape, true);
}

// ui-src/editor/paste.js
var imageExt = (type) => (type.split("/")[1] || "png").replace(/^jpeg$/, "jpg");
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
  return [...data?.files ?? []].find((file) => file.type.startsWith("image/")) ?? null;
}
function inserted(path) {
  insertAtCursor(`![](${path})`);
  toast("Image saved to _attachements/");
}
async function onPaste(event) {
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
  if ([...data?.types ?? []].includes("text/plain")) return;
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
async function initDragDrop() {
  if (IS_WEB) return;
  const overlay = $("drop-overlay");
  await window.__KESTRO__.onDragDrop?.((event) => {
    const kind = event?.payload?.type ?? event?.type;
    if (kind === "enter" || kind === "over") overlay.classList.remove("hidden");
    else {
      overlay.classList.add("hidden");
      if (kind === "drop") call("import_dropped_paths", { paths: event?.payload?.paths ?? event?.paths ?? [] }).catch(() => {
      });
    }
  });
}

// ui-src/editor/completion.js
var MAX_COMPLETIONS = 8;
function wikilinkMatchAtCursor(textBeforeCaret) {
  const m = /\[\[([^\]\n]*)$/.exec(textBeforeCaret);
  return m ? { start: m.index, fragment: m[1] } : null;
}
function completionItems(notes, fragment) {
  const trimmed = fragment.trim();
  const needle = trimmed.toLowerCase();
  const items = [];
  for (const note of notes) {
    if (items.length >= MAX_COMPLETIONS) break;
    if (String(note.title).toLowerCase().includes(needle)) items.push({ kind: "note", title: String(note.title) });
  }
  if (trimmed && !notes.some((note) => String(note.title).toLowerCase() === needle)) {
    items.push({ kind: "create", title: trimmed, label: `Create note: "${trimmed}"` });
  }
  return items;
}

// ui-src/editor/wikilink.js
var wikilinkState = null;
var MIRRORED = ["boxSizing", "width", "fontFamily", "fontSize", "fontWeight", "lineHeight", "letterSpacing", "paddingTop", "paddingRight", "paddingBottom", "paddingLeft", "borderTopWidth", "borderRightWidth", "borderBottomWidth", "borderLeftWidth", "whiteSpace", "overflowWrap", "wordBreak", "tabSize"];
function caretPoint(editor, offset) {
  const style = getComputedStyle(editor);
  const mirror = el("div");
  for (const key of MIRRORED) mirror.style[key] = style[key];
  Object.assign(mirror.style, { position: "absolute", visibility: "hidden", top: "0", left: "-9999px", borderStyle: "solid", overflow: "hidden" });
  mirror.textContent = editor.value.slice(0, offset);
  const marker = el("span", {}, "​");
  mirror.append(marker);
  document.body.append(mirror);
  const box = editor.getBoundingClientRect();
  const x = box.left + marker.offsetLeft - editor.scrollLeft;
  const y = box.top + marker.offsetTop + marker.offsetHeight - editor.scrollTop;
  mirror.remove();
  return { x, y };
}
function closeWikilinkAutocomplete() {
  wikilinkState?.list.remove();
  wikilinkState = null;
}
function select(index) {
  wikilinkState.selected = index;
  wikilinkState.nodes.forEach((node, i) => node.classList.toggle("active", i === index));
}
async function pick(item) {
  const { start, end } = wikilinkState;
  closeWikilinkAutocomplete();
  let title = item.title;
  if (item.kind === "create") {
    try {
      const created = await call("note_resolve_or_create", { title: item.title });
      title = created.title;
      state.notes = await call("note_list");
    } catch {
      return;
    }
  }
  const editor = $("editor");
  editor.focus();
  editor.setSelectionRange(start, end);
  insertAtCursor(`[[${title}]]`);
}
function renderWikilinkAutocomplete() {
  const editor = $("editor");
  const caret = editor.selectionStart;
  const match = editor.selectionStart === editor.selectionEnd ? wikilinkMatchAtCursor(editor.value.slice(0, caret)) : null;
  const items = match ? completionItems(state.notes, match.fragment) : [];
  closeWikilinkAutocomplete();
  if (!items.length) return;
  const nodes = items.map(
    (item) => el("button", { className: "dropdown-item" + (item.kind === "create" ? " wikilink-create" : ""), type: "button" }, item.kind === "create" ? item.label : item.title)
  );
  const list = el("div", { className: "wikilink-autocomplete dropdown-menu", role: "listbox" }, nodes);
  nodes.forEach(
    (node, i) => node.addEventListener("mousedown", (event) => {
      event.preventDefault();
      pick(items[i]);
    })
  );
  document.body.append(list);
  const point = caretPoint(editor, match.start);
  placePopup(list, point.x, point.y);
  wikilinkState = { start: match.start, end: caret, list, items, nodes, selected: 0 };
  select(0);
}
function handleWikilinkKeydown(event) {
  if (!wikilinkState) return false;
  const count = wikilinkState.items.length;
  if (event.key === "ArrowDown") select((wikilinkState.selected + 1) % count);
  else if (event.key === "ArrowUp") select((wikilinkState.selected - 1 + count) % count);
  else if (event.key === "Enter" || event.key === "Tab") pick(wikilinkState.items[wikilinkState.selected]);
  else if (event.key === "Escape") closeWikilinkAutocomplete();
  else return false;
  event.preventDefault();
  event.stopPropagation();
  return true;
}

// ui-src/note/path.js
function shortenPath(path, max = 30) {
  if (path.length <= max) return path;
  const slash = path.lastIndexOf("/");
  const name = path.slice(slash + 1);
  if (name.length >= max - 4) return "..." + name.slice(-(max - 3));
  const folder = slash < 0 ? "" : path.slice(0, slash);
  return folder.slice(0, max - 4 - name.length) + ".../" + name;
}

// ui-src/start/events.js
var DISK_CHANGE_DEBOUNCE_MS = 250;
async function onMenuAction(id) {
  id = String(id);
  if (id.startsWith("plugin:")) return others.runPlugin(id.slice("plugin:".length));
  switch (id) {
    case "new_note":
      return others.newNote();
    case "refresh":
      await refreshNotes();
      state.plugins = await call("plugin_list", { refresh: false });
      updateStats();
      toast("Vault refreshed");
      return;
    case "settings_general":
    case "settings_help":
    case "settings_about":
      return others.openSettings(id.slice("settings_".length));
    case "plugins_refresh":
      return refreshPlugins();
    case "view_dashboard":
      return others.openDashboardPage();
    case "view_calendar":
      return others.openCalendarPage();
    case "view_graph":
      return others.openGraphPage();
    case "view_history":
      return others.openHistoryPage();
    case "view_plugins":
    case "plugins_manage":
      return others.openPluginsPage();
    default:
      return void 0;
  }
}
async function refreshPlugins() {
  state.plugins = await call("plugin_list", { refresh: true });
  updateStats();
  toast(state.plugins.length + " plugin(s) available");
}
var diskTimer = null;
function onFileChangedOnDisk(payload) {
  clearTimeout(diskTimer);
  diskTimer = setTimeout(() => {
    diskTimer = null;
    handleDiskChange(payload ?? {}).catch((err) => console.error(err));
  }, DISK_CHANGE_DEBOUNCE_MS);
}
async function handleDiskChange({ workspace = "", relPath = "", absPath = "" }) {
  await refreshNotes();
  logLine({ ts: now(), level: "info", source: "system", message: "Workspace refreshed: " + shortenPath(relPath || absPath) + " updated on disk" });
  const open2 = state.current;
  const concerned = open2 && relPath === open2.path && (!workspace || workspace === state.activeWorkspace);
  if (!concerned) {
    toast("Workspace refreshed (disk change detected)");
    return;
  }
  const editor = document.getElementById("editor");
  const read = await call("note_read", { path: relPath });
  if (read.raw === editor.value) return;
  if (!state.dirty) {
    await openNote(relPath, { force: true });
    toast("Note reloaded (updated on disk)");
    return;
  }
  const choice = await Modal.confirmKeepOrOverride(
    "File modified on disk",
    `"${open2.title}" has been modified on disk by another program. Do you want to keep your Kestro changes (overwrite disk) or override with changes from disk?`
  );
  if (choice === "override") {
    await openNote(relPath, { force: true });
    toast("Note reloaded from disk");
  } else if (choice === "keep") {
    await saveNote();
    toast("Unsaved changes saved back to disk");
  }
}
function showImportDone({ count = 0, files = [] }) {
  const body = el("div", {}, el("p", {}, `Imported ${count} file(s):`), el("ul", {}, files.map((f) => el("li", {}, String(f)))));
  return Modal.alert("Import complete", body.innerHTML);
}
async function subscribeToEvents() {
  const on = (name, handler) => listen(name, (event) => handler(event?.payload));
  const quietly2 = (fn) => (payload) => Promise.resolve(fn(payload)).catch(() => {
  });
  await on("menu-action", quietly2(onMenuAction));
  await on("log-entry", (entry) => logLine(entry));
  await on("plugin-output", (p) => logLine({ ts: now(), level: p?.stream === "stderr" ? "warn" : "info", source: p?.plugin, message: p?.line }));
  await on(
    "vault-changed",
    quietly2(async () => {
      await refreshNotes();
      await closeVanishedNote();
    })
  );
  await on("file-changed-on-disk", onFileChangedOnDisk);
  await on("import-done", (p) => showImportDone(p ?? {}));
  await on("import-error", (text2) => toast(String(text2), true));
  await on("attachment-picked", (path) => {
    insertAttachmentLink(String(path));
    toast("Attachment saved to _attachements/");
  });
  await on("attachment-pick-error", (text2) => toast(String(text2), true));
  await on("reference-picked", (p) => {
    insertReferenceLink(String(p?.path ?? ""), String(p?.kind ?? "file"));
    toast("Reference inserted");
  });
}

// ui-src/start/init.js
async function loadWorkspace() {
  try {
    state.activeWorkspace = await call("workspace_active");
  } catch {
    return;
  }
  if (state.profile) state.profile.activeWorkspace = state.activeWorkspace;
  others.applyWorkspaceColor();
  others.loadFavorites();
}
async function loadNotesAndPlugins() {
  state.notes = await call("note_list");
  state.plugins = await call("plugin_list", { refresh: false });
}
async function onPreviewClick(event) {
  const link = event.target.closest?.("a");
  if (!link) return;
  const href = link.getAttribute("href") ?? "";
  if (href.startsWith("qref://")) {
    event.preventDefault();
    const path = decodeURIComponent(href.slice("qref://".length)).replace(/\/$/, "");
    await call("open_external_path", { path }).catch(() => {
    });
  } else if (link.classList.contains("wikilink")) {
    event.preventDefault();
    const target = String(link.dataset.target ?? "");
    const note = state.notes.find((n2) => String(n2.title).toLowerCase() === target.toLowerCase());
    if (note) await openNote(note.path).catch(() => {
    });
    else toast(`Note "${target}" not found`, true);
  } else if (/^https?:\/\//i.test(href)) {
    event.preventDefault();
    await call("open_external_path", { path: href }).catch(() => {
    });
  }
}
function afterUndoRedo() {
  setDirty(true);
  updateEditorHighlight();
  schedulePreview();
}
function onShortcut(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
  const key = String(event.key).toLowerCase();
  const editor = $("editor");
  const inEditor = document.activeElement === editor;
  const run = (fn) => {
    event.preventDefault();
    Promise.resolve(fn()).catch(() => {
    });
  };
  if (key === "s") run(saveNote);
  else if (key === "n") run(others.newNote);
  else if (key === "r") run(() => onMenuAction("refresh"));
  else if (key === "b") run(() => $("btn-toggle-sidebar").click());
  else if (key === "f" && (inEditor || findBarOpen())) run(openFindReplace);
  else if (key === "z" && inEditor) run(() => (document.execCommand(event.shiftKey ? "redo" : "undo"), afterUndoRedo()));
  else if (key === "y" && inEditor) run(() => (document.execCommand("redo"), afterUndoRedo()));
}
function onPageEscape(event) {
  if (event.key !== "Escape") return;
  if (state.selectedNotes.size) others.clearNoteSelection();
  if ($("footer").classList.contains("console-maximized")) toggleConsoleMaximize();
}
var wire = (id, type, handler, options2) => $(id).addEventListener(type, handler, options2);
var quietly = (fn) => (...args) => Promise.resolve(fn(...args)).catch(() => {
});
function wireEditor() {
  wire("editor", "input", () => {
    setDirty(true);
    updateEditorHighlight();
    schedulePreview();
    renderWikilinkAutocomplete();
  });
  wire("editor", "keydown", handleWikilinkKeydown);
  wire("editor", "blur", closeWikilinkAutocomplete);
  wire("editor", "paste", onPaste);
  wire("editor", "contextmenu", (event) => {
    if (!state.current) return;
    event.preventDefault();
    showEditorContextMenu(event.clientX, event.clientY);
  });
}
function collapseSidebar(store) {
  state.sidebarCollapsed = true;
  if (store) localStorage.setItem("sidebarCollapsed", "true");
  applySidebarState();
}
function wireControls() {
  wireEditor();
  wire("preview", "click", onPreviewClick);
  wire("note-tree", "click", (event) => others.onNoteTreeClick(event));
  wire("btn-theme", "click", () => others.toggleTheme());
  wire("workspace-switch-btn", "click", () => others.openWorkspaceModal());
  wire("sidebar-workspace-banner", "click", (event) => {
    if (!event.target.closest("#btn-toggle-all-categories")) others.openWorkspaceModal();
  });
  wire("btn-save", "click", quietly(saveNote));
  wire("btn-note-menu", "click", () => others.showNoteMenu($("btn-note-menu")));
  wire("btn-refresh", "click", quietly(refreshWorkspace));
  wire("btn-graph", "click", () => others.openGraphPage());
  wire("btn-edit", "click", () => $("content").classList.toggle("editor-hidden"));
  wire("btn-outline", "click", () => toggleOutline());
  wire("outline-close", "click", () => toggleOutline(false));
  wire("preview-pane", "scroll", updateOutlineActive, { passive: true });
  wire("btn-toggle-sidebar", "click", () => {
    if (state.outlineOpen) toggleOutline(false);
    toggleSidebar();
  });
  wire("history-refresh", "click", () => others.renderHistoryView());
  wire("history-filter", "change", () => others.renderHistoryView());
  others.initHistorySearch();
  document.addEventListener("click", (event) => {
    others.closePluginMenus(event);
    if (isNarrow(window.innerWidth) && !state.sidebarCollapsed) {
      const inside = ["sidebar", "btn-toggle-sidebar", "sidebar-workspace-banner"].some((id) => $(id).contains(event.target));
      if (!inside) collapseSidebar(true);
    }
  });
  wire("search-box", "click", () => {
    if (window.innerWidth <= 600) $("search-input").focus();
  });
  window.addEventListener("resize", () => {
    if (isNarrow(window.innerWidth) && !state.sidebarCollapsed) collapseSidebar(false);
  });
  const filter = $("sidebar-filter-input");
  filter.addEventListener("input", () => {
    state.sidebarFilter = filter.value;
    others.renderSidebar();
  });
  filter.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    filter.value = "";
    state.sidebarFilter = "";
    others.renderSidebar();
    filter.blur();
  });
  others.updateToggleAllCategoriesButton();
  wire("btn-toggle-all-categories", "click", () => others.toggleAllCategories());
  wire("sidebar-batch-category", "click", () => others.batchChangeCategory());
  wire("sidebar-batch-delete", "click", () => others.batchDeleteNotes());
  wire("sidebar-batch-clear", "click", () => others.clearNoteSelection());
  const search = $("search-input");
  search.addEventListener("input", () => others.onSearchInput());
  search.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    search.value = "";
    showView(state.current ? "note" : "empty");
    search.blur();
  });
  wire("footer-toggle", "click", () => expandConsole($("footer").classList.contains("collapsed")));
  wire("console-clear", "click", clearConsole);
  wire("console-maximize", "click", toggleConsoleMaximize);
  wire("plugins-btn-open-folder", "click", quietly(() => call("open_plugins_folder")));
  wire(
    "plugins-btn-refresh",
    "click",
    quietly(async () => {
      await refreshPlugins();
      others.renderPluginsView();
    })
  );
  document.addEventListener("keydown", onPageEscape);
  document.addEventListener("keydown", onShortcut);
}
function startNotePath() {
  const paths = new Set(state.notes.map((n2) => n2.path));
  const last = state.favorites[state.favorites.length - 1];
  if (last && paths.has(last)) return last;
  return state.notes[0]?.path ?? null;
}
async function startUp() {
  initEditorHighlight();
  others.initCalendarView();
  try {
    state.appVersion = await getVersion();
  } catch {
    state.appVersion = "";
  }
  updateStats();
  state.profile = others.applyProfile(await call("settings_get")) ?? state.profile;
  initHighlightCss().catch(() => {
  });
  await loadNotesAndPlugins();
  await loadWorkspace();
  others.updateWorkspaceLabel();
  others.renderSidebar();
  performance.mark("kestro-sidebar-filled");
  for (const entry of await call("log_history")) logLine(entry);
  await subscribeToEvents();
  await initDragDrop();
  wireControls();
  initZoom();
  initSplitters();
  initFindReplace();
  applySidebarState();
  const status = await call("setup_status");
  if (status?.needsSetup) {
    closeNote();
    await others.runSetupWizard(status);
    await loadNotesAndPlugins();
    await loadWorkspace();
    others.updateWorkspaceLabel();
    others.renderSidebar();
  }
  const path = startNotePath();
  if (path) await openNote(path, { force: true });
  else closeNote();
  updateStats();
  performance.mark("kestro-started");
}
async function init() {
  try {
    await startUp();
  } catch (err) {
    console.error(err);
    toast(errorText(err), true);
  }
}

// ui-src/main.js
performance.mark("kestro-start");
init();
