// Generated from ui-src/ by tests/ui/build-app.mjs (esbuild); edit ui-src/, then rebuild with `node tests/ui/build-app.mjs`.

// ui-src/graph/slices.js
async function loopInSlices(count, size, next, { budgetMs = 8, now: now2 = () => performance.now(), pause = pauseTask, cancelled = () => false, slice = { start: now2() } } = {}) {
  let range = Math.min(size, FIRST_RANGE);
  for (let from = 0; from < count; ) {
    if (now2() - slice.start >= budgetMs) {
      await pause();
      if (cancelled()) return false;
      slice.start = now2();
    }
    const to = Math.min(count, from + range);
    if (range < size) {
      const began = now2();
      next(from, to);
      if (now2() - began < budgetMs / 8) range = Math.min(size, range * 2);
    } else next(from, to);
    from = to;
  }
  return true;
}
var FIRST_RANGE = 1024;
async function sortInSlices(items, compare, options2 = {}) {
  let from = items.slice();
  let to = new Array(from.length);
  const n2 = from.length;
  const checkEvery = 256;
  const { budgetMs = 8, now: now2 = () => performance.now(), pause = pauseTask, cancelled = () => false, slice = { start: now2() } } = options2;
  let sinceCheck = 0;
  for (let width = 1; width < n2; width *= 2) {
    for (let left = 0; left < n2; left += 2 * width) {
      const mid = Math.min(n2, left + width);
      const end = Math.min(n2, left + 2 * width);
      let a = left;
      let b = mid;
      let k = left;
      while (a < mid && b < end) {
        to[k++] = compare(from[b], from[a]) < 0 ? from[b++] : from[a++];
        if (++sinceCheck === checkEvery) {
          sinceCheck = 0;
          if (now2() - slice.start >= budgetMs) {
            await pause();
            if (cancelled()) return null;
            slice.start = now2();
          }
        }
      }
      while (a < mid) to[k++] = from[a++];
      while (b < end) to[k++] = from[b++];
    }
    [from, to] = [to, from];
  }
  return from;
}
var channel = null;
var waiting = [];
function pauseTask() {
  if (typeof MessageChannel !== "function") return new Promise((resolve) => setTimeout(resolve, 0));
  if (!channel) {
    channel = new MessageChannel();
    channel.port1.onmessage = () => {
      waiting.shift()?.();
      if (waiting.length === 0) channel.port1.unref?.();
    };
  }
  return new Promise((resolve) => {
    waiting.push(resolve);
    channel.port1.ref?.();
    channel.port2.postMessage(null);
  });
}

// ui-src/json-bytes.js
var QUOTE = 34;
var BACKSLASH = 92;
var COMMA = 44;
var COLON = 58;
var OPEN_ARRAY = 91;
var CLOSE_ARRAY = 93;
var OPEN_OBJECT = 123;
var CLOSE_OBJECT = 125;
var isSpace = (c) => c === 32 || c === 10 || c === 13 || c === 9;

// ui-src/answer-read.js
var SLICED_FROM = 1024 * 1024;
var PIECE_BYTES = 512 * 1024;
var SCAN_BYTES = 1024 * 1024;
function startScan(bytes, pieceBytes) {
  let first = 0;
  while (first < bytes.length && isSpace(bytes[first])) first++;
  const root = bytes[first];
  if (root !== OPEN_ARRAY && root !== OPEN_OBJECT) return null;
  return { bytes, pieceBytes, at: first, depth: 0, inString: false, stringStart: 0, key: null, ended: false, wrong: false, array: null, arrays: [], rootIsArray: root === OPEN_ARRAY };
}
function scanTo(scan, until) {
  const { bytes } = scan;
  let { at, depth, inString } = scan;
  for (; at < until && !scan.ended; at++) {
    const c = bytes[at];
    if (inString) {
      if (c === BACKSLASH) at++;
      else if (c === QUOTE) {
        inString = false;
        if (depth === 1 && !scan.rootIsArray) scan.lastString = [scan.stringStart, at + 1];
      }
      continue;
    }
    if (c === QUOTE) {
      inString = true;
      scan.stringStart = at;
    } else if (c === COLON && depth === 1) scan.key = scan.lastString;
    else if (c === OPEN_ARRAY || c === OPEN_OBJECT) {
      depth++;
      const isMember = c === OPEN_ARRAY && (depth === 1 && scan.rootIsArray || depth === 2 && !scan.rootIsArray);
      if (isMember) scan.array = { key: scan.rootIsArray ? null : scan.key, open: at, close: 0, cuts: [], depth, lastCut: at };
    } else if (c === CLOSE_ARRAY || c === CLOSE_OBJECT) {
      depth--;
      const array = scan.array;
      if (array && depth === array.depth - 1) {
        array.close = at;
        if (at - array.open >= scan.pieceBytes) scan.arrays.push(array);
        scan.array = null;
      }
      if (depth === 0) scan.ended = true;
    } else if (c === COMMA && scan.array && depth === scan.array.depth && at - scan.array.lastCut >= scan.pieceBytes) {
      scan.array.cuts.push(at);
      scan.array.lastCut = at;
    }
  }
  Object.assign(scan, { at, depth, inString });
  if (scan.ended) {
    for (let k = at; k < bytes.length; k++) if (!isSpace(bytes[k])) scan.wrong = true;
  }
}
function namesOf(scan, decoder) {
  const names = /* @__PURE__ */ new Set();
  for (const array of scan.arrays) {
    if (array.key === null) continue;
    const [from, to] = array.key;
    const raw = scan.bytes.subarray(from, to);
    if (raw.includes(BACKSLASH)) return null;
    array.name = decoder.decode(raw.subarray(1, raw.length - 1));
    if (names.has(array.name)) return null;
    names.add(array.name);
  }
  return names;
}
async function readInSlices(body, size, { budgetMs = 8, now: now2 = () => performance.now(), pause = pauseTask } = {}) {
  const reader = body.getReader();
  let bytes = new Uint8Array(Math.max(1, size));
  let length = 0;
  let sliceStart = now2();
  for (; ; ) {
    const { done, value } = await reader.read();
    if (done) return bytes.subarray(0, length);
    if (length + value.length > bytes.length) {
      const grown = new Uint8Array(Math.max(2 * bytes.length, length + value.length));
      grown.set(bytes.subarray(0, length));
      bytes = grown;
    }
    bytes.set(value, length);
    length += value.length;
    if (now2() - sliceStart >= budgetMs) {
      await pause();
      sliceStart = now2();
    }
  }
}
async function parseInSlices(bytes, { pieceBytes = PIECE_BYTES, budgetMs = 8, now: now2 = () => performance.now(), pause = pauseTask } = {}) {
  const decoder = new TextDecoder();
  const text2 = (from, to) => decoder.decode(bytes.subarray(from, to));
  let sliceStart = now2();
  const breathe = async () => {
    if (now2() - sliceStart < budgetMs) return;
    await pause();
    sliceStart = now2();
  };
  const scan = startScan(bytes, pieceBytes);
  if (!scan) return JSON.parse(text2(0, bytes.length));
  while (!scan.ended && scan.at < bytes.length) {
    scanTo(scan, Math.min(bytes.length, scan.at + SCAN_BYTES));
    await breathe();
  }
  if (!scan.ended || scan.wrong || scan.arrays.length === 0 || !namesOf(scan, decoder)) return JSON.parse(text2(0, bytes.length));
  let outline = "";
  let at = 0;
  for (const array of scan.arrays) {
    outline += text2(at, array.open + 1);
    at = array.close;
  }
  let root = JSON.parse(outline + text2(at, bytes.length));
  for (const array of scan.arrays) {
    const items = [];
    let from = array.open + 1;
    for (const to of array.cuts.concat(array.close)) {
      const parsed = JSON.parse("[" + text2(from, to) + "]");
      for (let k = 0; k < parsed.length; k++) items.push(parsed[k]);
      from = to + 1;
      await breathe();
    }
    if (array.key === null) root = items;
    else Object.defineProperty(root, array.name, { value: items, writable: true, enumerable: true, configurable: true });
  }
  return root;
}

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
  return Object.seal({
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
    outlineOpen: false,
    // Counts the requests to open a note, so that only the latest one shows.
    openNoteToken: 0
  });
}
var memoryStorage = { getItem: () => null, setItem: () => {
} };
var state = createState(
  typeof localStorage !== "undefined" ? localStorage : memoryStorage,
  typeof window !== "undefined" ? window.innerWidth : 1280
);
var runtime = Object.seal({ graphFrame: null, graphFrameMs: null, graphAtRest: false, view: "note" });

// ui-src/bridge.js
var desktop = typeof window !== "undefined" ? window.__KESTRO__ : void 0;
var IS_WEB = !desktop;
var token = IS_WEB && typeof location !== "undefined" ? pageToken(location.search) : "";
async function invoke(cmd, args = {}, { bytes = false } = {}) {
  if (!IS_WEB) return desktop.invoke(cmd, args, { bytes });
  const { url, init: init2 } = invokeRequest(cmd, args, token);
  const response = await fetch(url, init2);
  if (!response.ok) return readInvokeAnswer(false, await response.text());
  const size = Number(response.headers.get("content-length"));
  if (size >= SLICED_FROM && response.body) {
    const body = await readInSlices(response.body, size);
    return bytes ? body : parseInSlices(body);
  }
  return readInvokeAnswer(true, await response.text());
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
function onCloseRequest(handler) {
  if (!IS_WEB) desktop.onCloseRequest(handler);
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
var collator = null;
function localeOrder() {
  collator ??= new Intl.Collator();
  return collator;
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
  // Unsaved text before the window closes: "save", "discard", or null for Cancel.
  confirmSaveDiscard(title, message) {
    return open(title, (body, finish) => {
      body.append(el("p", {}, String(message)));
      return [
        button("Cancel", "subtle", () => finish(null)),
        button("Discard", "danger-solid", () => finish("discard")),
        button("Save", "primary", () => finish("save"))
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
      for (const field2 of fields) {
        let control;
        if (field2.type === "select") {
          control = el("select", {}, (field2.options ?? []).map((option) => el("option", { value: option }, String(option))));
          control.value = field2.value ?? "";
        } else {
          control = el("input", { type: field2.type === "number" ? "number" : "text", value: field2.value ?? "" });
          control.addEventListener("keydown", (event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              submit();
            }
          });
        }
        controls.set(field2.key, control);
        body.append(el("label", { className: "field" }, el("span", {}, String(field2.label)), control));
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
async function call(cmd, args = {}, options2 = void 0) {
  try {
    return await invoke(cmd, args, options2);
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

// ui-src/page-theme.js
function pageIsDark() {
  const theme = document.documentElement.getAttribute("data-theme");
  if (theme) return theme === "dark";
  return window.matchMedia?.("(prefers-color-scheme: dark)").matches ?? false;
}
function watchPageTheme(onChange) {
  let dark = pageIsDark();
  const check = () => {
    const now2 = pageIsDark();
    if (now2 === dark) return;
    dark = now2;
    onChange(dark);
  };
  new MutationObserver(check).observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
  window.matchMedia?.("(prefers-color-scheme: dark)").addEventListener?.("change", check);
}

// ui-src/highlight.js
var sheets = null;
async function initHighlightCss() {
  const css = await call("highlight_css");
  sheets = { light: String(css.light ?? ""), dark: String(css.dark ?? "") };
  document.head.append(el("style", { id: "highlight-css" }));
  applyHighlightTheme();
}
function applyHighlightTheme() {
  const style = document.getElementById("highlight-css");
  if (sheets && style) style.textContent = pageIsDark() ? sheets.dark : sheets.light;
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
  for (const view2 of VIEWS) $(viewId(view2)).classList.toggle("hidden", view2 !== name);
  $("btn-save").classList.toggle("hidden", name !== "note");
  const title = viewTitle(name, state.current);
  const heading = $("note-title");
  heading.textContent = title.text;
  heading.classList.toggle("empty", title.muted);
  runtime.view = name;
  showNoteSubtitle();
  if (isNarrow(window.innerWidth) && !state.sidebarCollapsed) {
    state.sidebarCollapsed = true;
    localStorage.setItem("sidebarCollapsed", "true");
    applySidebarState();
  }
}
function showNoteSubtitle() {
  const subtitle = $("note-meta-subtitle");
  subtitle.classList.toggle("hidden", runtime.view !== "note" || subtitle.childElementCount === 0);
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
  const matches2 = [];
  re.lastIndex = 0;
  for (let m = re.exec(text2); m; m = re.exec(text2)) {
    matches2.push([m.index, m.index + m[0].length]);
    if (m[0].length === 0) re.lastIndex = m.index + 1;
    if (re.lastIndex > text2.length) break;
  }
  return matches2;
}
function countText(input, re, matches2, index) {
  if (!input) return "";
  if (!re) return "invalid regex";
  if (!matches2.length) return "0 / 0";
  return `${index + 1} / ${matches2.length}`;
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
function findHighlightHtml(text2, matches2, index, escapeHtml3) {
  let html = "";
  let pos = 0;
  matches2.forEach(([start, end], i) => {
    html += escapeHtml3(text2.slice(pos, start));
    html += (i === index ? '<mark class="find-match current">' : '<mark class="find-match">') + escapeHtml3(text2.slice(start, end)) + "</mark>";
    pos = end;
  });
  return html + escapeHtml3(text2.slice(pos)) + "\n";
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
var isOpenEndedLine = (line) => OPEN_ENDED_LINE.test(line);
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

// ui-src/editor/layer-pieces.js
function layerPieces(text2, starts, tags, first, last) {
  const end = (i) => i + 1 < starts.length ? starts[i + 1] : text2.length;
  const pieces = [];
  let from = starts[first];
  for (let i = first; i < last; i++) {
    const lineEnd2 = i + 1 < starts.length ? starts[i + 1] - 1 : text2.length;
    if (i + 1 < last && isOpenEndedLine(text2.slice(starts[i], lineEnd2))) continue;
    const to = end(i);
    pieces.push(highlightRange(text2, tags, from, to));
    from = to;
  }
  return pieces;
}
function matchPieces(old, next) {
  const reuse = new Array(next.length).fill(-1);
  let head = 0;
  while (head < old.length && head < next.length && old[head] === next[head]) reuse[head] = head++;
  let tail = 0;
  while (tail < old.length - head && tail < next.length - head && old[old.length - 1 - tail] === next[next.length - 1 - tail]) {
    reuse[next.length - 1 - tail] = old.length - 1 - tail;
    tail++;
  }
  const where = /* @__PURE__ */ new Map();
  for (let j = head; j < old.length - tail; j++) {
    if (!where.has(old[j])) where.set(old[j], []);
    where.get(old[j]).push(j);
  }
  let from = head;
  for (let i = head; i < next.length - tail; i++) {
    const spots = where.get(next[i]);
    while (spots?.length && spots[0] < from) spots.shift();
    if (!spots?.length) continue;
    reuse[i] = spots.shift();
    from = reuse[i] + 1;
  }
  return reuse;
}

// ui-src/editor/overlay.js
var BIG_NOTE_CHARS = 4e3;
var MARGIN_LINES = 4;
var layer = () => $("editor-highlight");
var layerCode = () => layer().querySelector("code");
var editorHighlightHooks = Object.seal({ redrawn: () => {
} });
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
  editorHighlightHooks.redrawn();
  syncEditorHighlightScroll();
}
function ensureChunks(text2) {
  if (!windowed) {
    const chunk = () => el("span", { className: "hl-chunk", style: { display: "block" } });
    windowed = { above: chunk(), middle: chunk(), below: chunk(), first: -1, last: -1, pieces: [], pieceEls: [] };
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
  renderPieces(layerPieces(text2, starts, tags, win.first, win.last));
  setText(windowed.below, win.to < text2.length ? text2.slice(win.to) + "\n" : text2.endsWith("\n") ? "\n" : "");
  windowed.first = win.first;
  windowed.last = win.last;
}
function renderPieces(pieces) {
  const { middle, pieces: old, pieceEls: oldEls } = windowed;
  const reuse = matchPieces(old, pieces);
  const kept = new Set(reuse);
  oldEls.forEach((node, j) => kept.has(j) || node.remove());
  let cursor = middle.firstChild;
  const els = pieces.map((html, i) => {
    if (reuse[i] >= 0) {
      cursor = oldEls[reuse[i]].nextSibling;
      return oldEls[reuse[i]];
    }
    const node = el("span", { className: "hl-piece", style: { display: "block" } });
    node.innerHTML = html;
    middle.insertBefore(node, cursor);
    return node;
  });
  Object.assign(windowed, { pieces, pieceEls: els });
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
  const rows2 = Math.ceil(editor.clientHeight / lh) + 1;
  const below = (line, extra) => line + rows2 + MARGIN_LINES * extra;
  const pad = parseFloat(getComputedStyle(editor).paddingTop) || 0;
  const y = Math.max(0, editor.scrollTop - pad);
  let first = windowed.first;
  let last = windowed.last;
  for (let attempt = 0; attempt < 4; attempt++) {
    if (force || attempt > 0 || first < 0) render(first < 0 ? 0 : first, last < 0 ? below(0, 1) : last);
    force = false;
    const top = windowed.above.offsetHeight;
    const bottom = top + windowed.middle.offsetHeight;
    const covered = top <= y && (bottom >= y + editor.clientHeight || windowed.last >= windowed.starts.length);
    if (covered) return;
    const line = estimateLine(y, lh);
    first = Math.max(0, line - MARGIN_LINES * 4 ** attempt);
    last = below(line, 4 ** attempt);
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
function updateFindUI(keepCurrent, { select: select3 = true } = {}) {
  const input = $("find-input").value;
  const re = currentRegex();
  findState.matches = findMatches($("editor").value, re);
  if (!findState.matches.length) findState.index = -1;
  else if (!(keepCurrent && findState.index >= 0 && findState.index < findState.matches.length)) findState.index = 0;
  $("find-match-count").textContent = countText(input, re, findState.matches, findState.index);
  if (select3 && findState.index >= 0) selectMatch(findState.index, false);
  renderFindHighlight();
}
function followEditedText() {
  if (findBarOpen()) updateFindUI(true, { select: false });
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
  const matches2 = findState.matches;
  if (!matches2.length) return;
  const editor = $("editor");
  const before = editor.value;
  const re = currentRegex();
  editor.focus();
  for (let i = matches2.length - 1; i >= 0; i--) insertReplacing(matches2[i][0], matches2[i][1], replacementAt(before, matches2[i], re));
  updateEditorHighlight();
  updateFindUI(false);
  toast(replacedNotice(matches2.length));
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

// ui-src/preview/attachment-src.js
var ATTACHMENTS_PREFIX = "_attachements/";
function percentDecode(text2) {
  return String(text2).replace(/(?:%[0-9A-Fa-f]{2})+/g, (run) => {
    try {
      return decodeURIComponent(run);
    } catch {
      return run;
    }
  });
}
function attachmentPath(src) {
  const text2 = String(src ?? "");
  if (!text2.startsWith(ATTACHMENTS_PREFIX)) return null;
  const path = percentDecode(text2);
  const segments = path.split("/");
  if (segments[0] + "/" !== ATTACHMENTS_PREFIX || segments.length < 2) return null;
  if (segments.some((s) => s === "" || s === "." || s === ".." || s.includes("\\") || s.includes("\0"))) return null;
  return path;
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

// ui-src/preview/diagram-library.js
var DIAGRAM_LIBRARY_SRC = "vendor/mermaid.min.js";
var loading = null;
function loadDiagramLibrary() {
  if (globalThis.mermaid) return Promise.resolve(globalThis.mermaid);
  if (!loading) {
    loading = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = DIAGRAM_LIBRARY_SRC;
      script.onload = () => globalThis.mermaid ? resolve(globalThis.mermaid) : reject(new Error("the diagram library did not load"));
      script.onerror = () => reject(new Error("the diagram library did not load"));
      document.head.append(script);
    }).catch((err) => {
      loading = null;
      throw err;
    });
  }
  return loading;
}

// ui-src/preview/kept-drawings.js
var drawingKey = (kind, theme, source) => `${kind}
${theme}
${source}`;
function matchKeptDrawings(keptKeys, newKeys) {
  const free = /* @__PURE__ */ new Map();
  keptKeys.forEach((key, index) => {
    if (!free.has(key)) free.set(key, []);
    free.get(key).push(index);
  });
  return newKeys.map((key) => free.get(key)?.shift() ?? -1);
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
  const list2 = $("outline-list");
  list2.replaceChildren();
  outlineHeadings = state.current ? [...$("preview").querySelectorAll("h1, h2, h3, h4, h5, h6")] : [];
  if (!outlineHeadings.length) {
    list2.append(el("div", { className: "outline-empty" }, state.current ? "No headings in this note." : "No note open."));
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
    list2.append(item);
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
function resetMermaid() {
  mermaidInitialized = false;
}
var diagramTheme = () => pageIsDark() ? "dark" : "default";
var drawnFrom = /* @__PURE__ */ new WeakMap();
function redrawForTheme(container) {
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
  const button3 = el("button", { className: "btn icon subtle btn-copy-code", type: "button", title: "Copy Code" }, icon(COPY_ICON));
  button3.addEventListener("click", async () => {
    const code = pre.querySelector("code") ?? pre;
    const text2 = code === pre ? [...pre.childNodes].filter((n2) => n2 !== button3).map((n2) => n2.textContent).join("") : code.textContent;
    try {
      await navigator.clipboard.writeText(text2);
    } catch {
      toast("Failed to copy code", true);
      return;
    }
    button3.replaceChildren(icon(CHECK_ICON));
    button3.classList.add("success");
    setTimeout(() => {
      button3.replaceChildren(icon(COPY_ICON));
      button3.classList.remove("success");
    }, COPIED_MS);
  });
  pre.append(button3);
}
function beautifyPreview(container) {
  if (state.profile) {
    for (const img of container.querySelectorAll("img")) {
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
var keptDrawings = /* @__PURE__ */ new WeakMap();
var drawRounds = /* @__PURE__ */ new WeakMap();
var themeName = () => pageIsDark() ? "dark" : "light";
var isDrawn = (block) => ["mermaid-rendered", "mermaid-error", "chart-block-rendered"].some((c) => block.classList.contains(c)) || block.querySelector(":scope > .chart-error") !== null;
var blockKey = (block, theme) => block.classList.contains("mermaid") ? drawingKey("mermaid", theme, block.textContent) : drawingKey("chart", theme, block.textContent.trim());
function takeKeptDrawings(container) {
  const theme = themeName();
  const kept = keptDrawings.get(container) ?? [];
  const blocks = [...container.querySelectorAll(".mermaid, .chart-block")].filter((block) => !isDrawn(block));
  const matches2 = matchKeptDrawings(
    kept.map((drawing) => drawing.key),
    blocks.map((block) => blockKey(block, theme))
  );
  matches2.forEach((index, i) => {
    if (index >= 0) blocks[i].replaceWith(kept[index].element);
  });
  keptDrawings.set(
    container,
    kept.filter((drawing) => container.contains(drawing.element))
  );
}
function keepDrawing(container, key, element) {
  keptDrawings.get(container)?.push({ key, element });
}
function showDiagramError(block, err) {
  block.textContent = "Mermaid error: " + errorText(err);
  block.classList.add("mermaid-error");
}
async function renderMermaid(container, round = drawRounds.get(container)) {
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
      block.innerHTML = svg;
      block.classList.add("mermaid-rendered");
    } catch (err) {
      if (!current()) return;
      showDiagramError(block, err);
    }
    keepDrawing(container, key, block);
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
  const tree = chartSvgTree(config, pageIsDark(), "chart-fill-" + chartSeq++);
  return tree ? buildSvg(tree) : el("div", { className: "chart-empty" }, "Empty chart data");
}
function renderCharts(container) {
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

// ui-src/tabs/tab-rule.js
var TAB_LIMIT = 15;
function reconcileUsage(tabs, usage) {
  const kept = usage.filter((path) => tabs.includes(path));
  for (const path of tabs) if (!kept.includes(path)) kept.push(path);
  return kept;
}
function recordOpened(tabs, usage, path, limit = TAB_LIMIT) {
  if (tabs.includes(path)) return { tabs: [...tabs], usage: [...usage.filter((p) => p !== path), path] };
  if (tabs.length < limit) return { tabs: [...tabs, path], usage: [...usage, path] };
  const oldest = usage.find((p) => tabs.includes(p)) ?? tabs[0];
  return {
    tabs: tabs.map((p) => p === oldest ? path : p),
    usage: [...usage.filter((p) => p !== oldest && p !== path), path]
  };
}
var replacePath = (list2, oldPath, newPath) => list2.map((p) => p === oldPath ? newPath : p);
var withoutPath = (list2, path) => list2.filter((p) => p !== path);

// ui-src/workspace-lists.js
var workspaceKey = () => state.activeWorkspace || "Default";
var TABS_KEY = "kestro-favorites-";
var USAGE_KEY = "kestro-favusage-";
var CLOSED_KEY = "kestro-closedcats-";
function readList(prefix) {
  try {
    const value = JSON.parse(localStorage.getItem(prefix + workspaceKey()) ?? "[]");
    return Array.isArray(value) ? value.map(String) : [];
  } catch {
    return [];
  }
}
var storeList = (prefix, list2) => localStorage.setItem(prefix + workspaceKey(), JSON.stringify(list2));
function setTabs(tabs, usage) {
  state.favorites = tabs;
  state.favoritesUsage = usage;
}
function loadClosedCategories() {
  state.closedCategories = new Set(readList(CLOSED_KEY));
}
function setCategoryClosed(category, closed) {
  if (closed) state.closedCategories.add(category);
  else state.closedCategories.delete(category);
  storeList(CLOSED_KEY, [...state.closedCategories]);
}
function loadFavorites() {
  loadClosedCategories();
  const tabs = readList(TABS_KEY);
  setTabs(tabs, reconcileUsage(tabs, readList(USAGE_KEY)));
}
function saveFavorites() {
  storeList(TABS_KEY, state.favorites);
  storeList(USAGE_KEY, state.favoritesUsage);
}
var lastTab = () => state.favorites.at(-1);
function recordOpenedNoteTab(path) {
  const { tabs, usage } = recordOpened(state.favorites, state.favoritesUsage, path);
  setTabs(tabs, usage);
  saveFavorites();
}
function touchTab(path) {
  if (!state.favorites.includes(path)) return false;
  state.favoritesUsage = [...withoutPath(state.favoritesUsage, path), path];
  saveFavorites();
  return true;
}
function followTab(oldPath, newPath) {
  setTabs(replacePath(state.favorites, oldPath, newPath), replacePath(state.favoritesUsage, oldPath, newPath));
}
function dropTab(path) {
  setTabs(withoutPath(state.favorites, path), withoutPath(state.favoritesUsage, path));
}
function keepOnlyTab(path) {
  setTabs([path], [path]);
}
function dropAllTabs() {
  setTabs([], []);
}
function keepTabsOf(paths) {
  setTabs(
    state.favorites.filter((p) => paths.has(p)),
    state.favoritesUsage.filter((p) => paths.has(p))
  );
}

// ui-src/note/front-title.js
var PLAIN = /^[\p{L}\p{N}][\p{L}\p{N} _.,()'-]*$/u;
var NOT_TEXT = /^(?:~|null|true|false|yes|no|on|off|y|n|[-+]?(?:\.?\d[\d_.,:eE+-]*|\.inf|\.nan))$/i;
function yamlTitle(title) {
  const text2 = String(title);
  if (PLAIN.test(text2) && !text2.endsWith(" ") && !NOT_TEXT.test(text2)) return text2;
  return JSON.stringify(text2).replace(/[\u0085\u2028\u2029]/g, (c) => "\\u" + c.charCodeAt(0).toString(16).padStart(4, "0"));
}
function lineEnd(text2, pos) {
  const newline = text2.indexOf("\n", pos);
  return newline < 0 ? text2.length : newline + 1;
}
function blockRange(text2) {
  const open2 = text2.startsWith("---\n") ? 4 : text2.startsWith("---\r\n") ? 5 : 0;
  if (!open2) return null;
  for (let pos = open2; pos < text2.length; pos = lineEnd(text2, pos)) {
    if (text2.slice(pos, lineEnd(text2, pos)).trimEnd() === "---") return { start: open2, end: pos };
  }
  return null;
}
function titleEntryEdit(text2, title) {
  const block = blockRange(text2);
  if (!block) return null;
  for (let pos = block.start; pos < block.end; pos = lineEnd(text2, pos)) {
    const first = text2.slice(pos, lineEnd(text2, pos));
    if (!/^title:(?:[ \t]|\r?\n|$)/.test(first)) continue;
    let stop = pos + first.length;
    for (let at = stop; at < block.end; at = lineEnd(text2, at)) {
      const line = text2.slice(at, lineEnd(text2, at));
      if (/^[ \t]+\S/.test(line)) stop = at + line.length;
      else if (line.trim() !== "") break;
    }
    const lineBreak = first.endsWith("\r\n") ? "\r\n" : "\n";
    return { start: pos, end: stop, insert: "title: " + yamlTitle(title) + lineBreak };
  }
  return null;
}

// ui-src/note/saved-note.js
function savedInPlace(notes, oldPath, saved) {
  if (!saved || saved.path !== oldPath) return -1;
  const index = notes.findIndex((note) => note.path === oldPath);
  return index >= 0 && notes[index].title === saved.title ? index : -1;
}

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
var noteViewHooks = Object.seal({
  // The open note or the note list changed.
  treeChanged: () => {
  },
  // A listed note's record changed with its path and label kept.
  noteRecordChanged: (_meta) => {
  },
  // The tabs or the open note changed.
  tabsChanged: () => {
  },
  // The note list was read again: paths not in the set are gone.
  notesReread: (_paths) => {
  }
});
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
    if (touchTab(path)) noteViewHooks.tabsChanged();
    showView("note");
    noteViewHooks.treeChanged();
    editor.focus();
    return;
  }
  if (!force && !await confirmDiscard()) return;
  const token2 = ++state.openNoteToken;
  const answer = await call("note_read", { path });
  if (token2 !== state.openNoteToken) return;
  clearTimeout(previewTimer);
  state.current = answer.meta;
  setDirty(false);
  updateHeaderButtonsDisabledState();
  editor.value = String(answer.raw ?? "");
  editor.setSelectionRange(0, 0);
  resetEditorScroll();
  updateEditorHighlight();
  setPreviewHtml(answer.html);
  $("preview-pane").scrollTop = 0;
  beautifyPreview($("preview"));
  setTitle(answer.meta.title);
  renderChips(answer.frontmatter, answer.meta);
  $("search-input").value = "";
  showView("note");
  noteViewHooks.treeChanged();
  recordOpenedNoteTab(path);
  noteViewHooks.tabsChanged();
  editor.focus({ preventScroll: true });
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
  noteViewHooks.treeChanged();
  noteViewHooks.tabsChanged();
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
  showNoteSubtitle();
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
  const opened = state.openNoteToken;
  const sameNote = () => state.current !== null && state.openNoteToken === opened;
  previewTimer = setTimeout(async () => {
    previewTimer = null;
    if (!sameNote()) return;
    let answer;
    try {
      answer = await call("render_markdown", { content: $("editor").value });
    } catch {
      return;
    }
    if (!sameNote()) return;
    setPreviewHtml(answer.html);
    beautifyPreview($("preview"));
    renderChips(answer.frontmatter, state.current);
  }, PREVIEW_DELAY_MS);
}
function keepUnsavedAfterMove() {
  const editor = $("editor");
  const edit = titleEntryEdit(editor.value, state.current.title);
  if (edit) {
    editor.setRangeText(edit.insert, edit.start, edit.end, "preserve");
    updateEditorHighlight();
  }
  setTitle(state.current.title);
  schedulePreview();
  noteViewHooks.treeChanged();
  noteViewHooks.tabsChanged();
}
function adoptMovedOpenNote(moved) {
  state.current = moved;
}
function renameInTabs(oldPath, newPath) {
  if (oldPath === newPath) return;
  followTab(oldPath, newPath);
  saveFavorites();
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
  const index = savedInPlace(state.notes, oldPath, meta);
  if (index >= 0) {
    state.notes[index] = meta;
    noteViewHooks.noteRecordChanged(meta);
    noteViewHooks.treeChanged();
  } else {
    await refreshNotes();
  }
  toast("Saved");
}
async function refreshNotes() {
  state.notes = await call("vault_refresh");
  const paths = notePaths();
  keepTabsOf(paths);
  noteViewHooks.notesReread(paths);
  saveFavorites();
  noteViewHooks.tabsChanged();
  noteViewHooks.treeChanged();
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
var ENDS_DESTINATION = /[\s%#?()<>\\]|\p{Cc}/gu;
function linkDestination(path) {
  return String(path).replace(
    ENDS_DESTINATION,
    (c) => c.charCodeAt(0) < 128 ? "%" + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, "0") : encodeURIComponent(c)
  );
}
var linkLabel = (name) => name.replace(/[[\]\\]/g, "\\$&");
function attachmentLinkText(relPath) {
  const name = relPath.slice(relPath.lastIndexOf("/") + 1);
  const dot = relPath.lastIndexOf(".");
  const ext = dot < 0 ? "" : relPath.slice(dot + 1).toLowerCase();
  return (ATTACHMENT_IMAGE_EXTS.includes(ext) ? "!" : "") + `[${linkLabel(name)}](${linkDestination(relPath)})`;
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
  const list2 = el("div", { className: "wikilink-autocomplete dropdown-menu", role: "listbox" }, nodes);
  nodes.forEach(
    (node, i) => node.addEventListener("mousedown", (event) => {
      event.preventDefault();
      pick(items[i]);
    })
  );
  document.body.append(list2);
  const point = caretPoint(editor, match.start);
  placePopup(list2, point.x, point.y);
  wikilinkState = { start: match.start, end: caret, list: list2, items, nodes, selected: 0 };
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

// ui-src/dashboard/format.js
var UNITS = ["B", "KB", "MB", "GB", "TB"];
function formatBytes(bytes) {
  let value = Number(bytes);
  if (!value || !Number.isFinite(value)) return "0 B";
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit++;
  }
  return (unit === 0 ? String(Math.round(value)) : value.toFixed(1)) + " " + UNITS[unit];
}

// ui-src/own-dialog.js
function ownDialog({ className = "", header = [], body, footer, dismiss = true, onClose = () => {
} }) {
  const root = $("modal-root");
  const box = el("div", { className: "modal " + className, role: "dialog", "aria-modal": "true" }, el("div", { className: "modal-header" }, header), body, footer);
  const scrim = el("div", { className: "modal-scrim" }, box);
  let open2 = true;
  const mayDismiss = () => typeof dismiss === "function" ? dismiss() : dismiss;
  const close = () => {
    if (!open2) return;
    open2 = false;
    document.removeEventListener("keydown", onKey, true);
    scrim.remove();
    if (!root.children.length) root.classList.add("hidden");
    document.getElementById("editor")?.focus();
    onClose();
  };
  const onKey = (event) => {
    if (event.key === "Escape" && root.lastElementChild === scrim && mayDismiss()) {
      event.preventDefault();
      event.stopPropagation();
      close();
    }
  };
  scrim.addEventListener("mousedown", (event) => {
    if (event.target === scrim && mayDismiss()) close();
  });
  document.addEventListener("keydown", onKey, true);
  root.append(scrim);
  root.classList.remove("hidden");
  return { box, close };
}

// ui-src/placement.js
var EDGE_GAP = 8;
function placeInside(x, y, width, height, windowWidth, windowHeight) {
  return {
    left: Math.min(x, windowWidth - width - EDGE_GAP),
    top: Math.min(y, windowHeight - height - EDGE_GAP)
  };
}

// ui-src/sidebar/grouping.js
var UNCATEGORIZED = "Uncategorized";
var noteLabel = (note) => String(note?.title || note?.name || "");
function groupNotes(notes, filter = "", compare = (a, b) => a.localeCompare(b)) {
  const query = String(filter).trim().toLowerCase();
  const groups = /* @__PURE__ */ new Map();
  for (const note of notes) {
    if (query && !noteLabel(note).toLowerCase().includes(query)) continue;
    const category = String(note.category ?? "") || UNCATEGORIZED;
    if (!groups.has(category)) groups.set(category, []);
    groups.get(category).push(note);
  }
  return [...groups].map(([category, list2]) => ({ category, notes: list2 })).sort((a, b) => {
    if (a.category === UNCATEGORIZED) return b.category === UNCATEGORIZED ? 0 : 1;
    if (b.category === UNCATEGORIZED) return -1;
    return compare(a.category, b.category);
  });
}
function categoryList(notes) {
  const seen = [];
  for (const note of notes) {
    const category = String(note.category ?? "");
    if (category && category !== UNCATEGORIZED && !seen.includes(category)) seen.push(category);
  }
  return seen;
}
function categoryFieldLabel(notes) {
  const list2 = categoryList(notes);
  return "Category (existing: " + (list2.length ? list2.join(", ") : "none") + ")";
}
var typedCategory = (text2) => String(text2 ?? "") === UNCATEGORIZED ? "" : String(text2 ?? "");
var noteCategory = (note) => typedCategory(note?.category ?? "");
function moveName(note) {
  if (note.name) return String(note.name);
  if (note.title) return String(note.title);
  return lastSegment(note.path);
}
function lastSegment(path) {
  const last = String(path ?? "").split("/").pop();
  return last.endsWith(".md") ? last.slice(0, -3) : last;
}

// ui-src/popover.js
function showPopover(node, x, y) {
  document.body.append(node);
  const { left, top } = placeInside(x, y, node.offsetWidth, node.offsetHeight, window.innerWidth, window.innerHeight);
  node.style.left = left + "px";
  node.style.top = top + "px";
  const close = () => {
    node.remove();
    document.removeEventListener("mousedown", onPress, true);
    document.removeEventListener("keydown", onKey, true);
  };
  const onPress = (event) => {
    if (!node.contains(event.target)) close();
  };
  const onKey = (event) => {
    if (event.key === "Escape") close();
  };
  document.addEventListener("mousedown", onPress, true);
  document.addEventListener("keydown", onKey, true);
  return close;
}

// ui-src/sidebar/colors.js
var KAWAII_COLORS = [
  { name: "Sakura", color: "#f78fb3" },
  { name: "Coral", color: "#ff8b94" },
  { name: "Peach", color: "#ffb37e" },
  { name: "Lemon", color: "#ffd66b" },
  { name: "Matcha", color: "#8fd694" },
  { name: "Sora", color: "#7cc6f2" },
  { name: "Lavender", color: "#b3a3f0" },
  { name: "Taro", color: "#d49ae8" }
];
function workspaceHue(name) {
  let h = 0;
  const text2 = String(name);
  for (let i = 0; i < text2.length; i++) {
    const shifted = (h | 0) << 5;
    h = text2.charCodeAt(i) + shifted - h;
  }
  return Math.abs(h % 360);
}
var BRAND_LIGHT = {
  "--brand": [85, 40],
  "--brand-hover": [80, 48],
  "--brand-pressed": [90, 32],
  "--brand-tint": [70, 96],
  "--brand-tint-hover": [75, 92]
};
var BRAND_DARK = {
  "--brand": [80, 55],
  "--brand-hover": [85, 68],
  "--brand-pressed": [90, 45],
  "--brand-tint": [60, 15],
  "--brand-tint-hover": [65, 20]
};
var BRAND_PROPERTIES = Object.keys(BRAND_LIGHT);
function workspaceBrand(name, dark) {
  if (!name || name === "Default") return null;
  const hue = workspaceHue(name);
  const table = dark ? BRAND_DARK : BRAND_LIGHT;
  return Object.fromEntries(Object.entries(table).map(([prop, [s, l]]) => [prop, `hsl(${hue}, ${s}%, ${l}%)`]));
}

// ui-src/sidebar/selection.js
function toggleSelection(selected, path) {
  const next = new Set(selected);
  if (next.has(path)) next.delete(path);
  else next.add(path);
  return { selected: next, last: path };
}
function rangeSelection(selected, from, to, visible) {
  const a = visible.indexOf(from);
  const b = visible.indexOf(to);
  if (a < 0 || b < 0) return toggleSelection(selected, to);
  const next = new Set(selected);
  for (let i = Math.min(a, b); i <= Math.max(a, b); i++) next.add(visible[i]);
  return { selected: next, last: to };
}

// ui-src/sidebar/sidebar.js
var CHEVRON = ["m6 9 6 6 6-6"];
var FOLDER = ["M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"];
var NOTE_ITEM_HEIGHT = 29;
var NOTES_PER_BLOCK = 40;
var EAGER_ENTRIES = 160;
var emptyView = () => ({
  notes: null,
  filter: "",
  colors: "",
  sections: [],
  items: /* @__PURE__ */ new Map(),
  notesByPath: /* @__PURE__ */ new Map(),
  visiblePaths: [],
  marked: /* @__PURE__ */ new Set(),
  // Blocks whose entries are not made yet: each with its notes and the
  // entries of the tree it replaced, to take over.
  pending: /* @__PURE__ */ new Map()
});
var view = emptyView();
var full = null;
function renderSidebar() {
  const tree = $("note-tree");
  const filter = state.sidebarFilter.trim().toLowerCase();
  const colors = JSON.stringify(state.categoryColors);
  wireTree(tree);
  const current = (v) => v && v.notes === state.notes && v.filter === filter && v.colors === colors;
  if (!current(view) || tree.firstElementChild !== (view.sections[0] ?? null)) {
    if (current(full)) {
      view = full;
    } else {
      const source = filter === "" && full ? full : view === full ? emptyView() : view;
      view = buildTree(filter, colors, source);
      if (filter === "") full = view;
    }
    tree.replaceChildren(...view.sections);
    observePending(tree, view);
  }
  updateSections(tree, filter !== "");
  updateMarks();
  updateStats();
  updateToggleAllCategoriesButton();
  updateBatchBar();
}
function updateSidebarNote(meta) {
  const path = String(meta.path);
  for (const built of [view, full]) if (built?.notesByPath.has(path)) built.notesByPath.set(path, meta);
}
function buildTree(filter, colors, previous) {
  const built = { ...emptyView(), notes: state.notes, filter, colors };
  let eager = EAGER_ENTRIES;
  built.sections = groupNotes(state.notes, filter).map(({ category, notes }) => {
    const color = state.categoryColors[category];
    const folder = icon(FOLDER, "ico category-folder");
    if (color) folder.style.color = color;
    const section2 = el("section", { className: "category" });
    section2.dataset.category = category;
    const header = el(
      "button",
      {
        type: "button",
        className: "category-header",
        title: "Right-click to change folder color",
        onclick: () => {
          const closed = section2.classList.toggle("closed");
          setCategoryClosed(category, closed);
          updateToggleAllCategoriesButton();
        },
        oncontextmenu: (event) => {
          event.preventDefault();
          showFolderColorPicker(event.clientX, event.clientY, category);
        }
      },
      icon(CHEVRON, "ico chevron"),
      folder,
      el("span", { className: "category-name" }, category),
      el("span", { className: "category-count" }, String(notes.length))
    );
    for (const note of notes) {
      built.visiblePaths.push(String(note.path));
      built.notesByPath.set(String(note.path), note);
    }
    const list2 = el("div", { className: "category-notes" });
    for (let first = 0; first < notes.length; first += NOTES_PER_BLOCK) {
      const part = notes.slice(first, first + NOTES_PER_BLOCK);
      const block = el("div", { className: "note-block" });
      block.style.setProperty("--block-h", part.length * NOTE_ITEM_HEIGHT + "px");
      if (eager > 0) {
        eager -= part.length;
        fillBlock(block, part, built, previous.items);
      } else {
        block.style.height = part.length * NOTE_ITEM_HEIGHT + "px";
        built.pending.set(block, { notes: part, reuse: previous.items });
      }
      list2.append(block);
    }
    section2.append(header, list2);
    return section2;
  });
  return built;
}
function updateSections(tree, filtering) {
  for (const section2 of tree.children) {
    section2.classList.toggle("closed", !filtering && state.closedCategories.has(section2.dataset.category));
  }
}
function updateMarks() {
  const active = state.current?.path;
  const wanted = new Set(state.selectedNotes);
  if (active !== void 0) wanted.add(active);
  for (const path of /* @__PURE__ */ new Set([...view.marked, ...wanted])) {
    const entry = view.items.get(path);
    if (!entry) continue;
    entry.item.classList.toggle("active", path === active);
    entry.item.classList.toggle("selected", state.selectedNotes.has(path));
  }
  view.marked = wanted;
}
var bareNoteItem = null;
function newNoteItem(path, label) {
  bareNoteItem ??= el("button", { type: "button", className: "note-item" });
  const item = bareNoteItem.cloneNode(false);
  item.title = path;
  item.setAttribute("data-path", path);
  item.textContent = label;
  return item;
}
function noteItem(note, built, reuse) {
  const path = String(note.path);
  const label = noteLabel(note);
  const kept = reuse.get(path);
  if (kept && kept.label === label) {
    built.items.set(path, kept);
    markItem(built, path, kept.item);
    return kept.item;
  }
  const item = newNoteItem(path, label);
  built.items.set(path, { label, item });
  markItem(built, path, item);
  return item;
}
function markItem(built, path, item) {
  const active = state.current?.path === path;
  const selected = state.selectedNotes.has(path);
  item.classList.toggle("active", active);
  item.classList.toggle("selected", selected);
  if (active || selected) built.marked.add(path);
}
function fillBlock(block, notes, built, reuse) {
  block.classList.add("filled");
  block.append(...notes.map((note) => noteItem(note, built, reuse)));
}
function fillPendingBlock(block) {
  for (const built of [view, full]) {
    const pending = built?.pending.get(block);
    if (!pending) continue;
    built.pending.delete(block);
    block.style.removeProperty("height");
    fillBlock(block, pending.notes, built, pending.reuse);
    return;
  }
}
var NEAR_VIEW = "800px 0px";
var nearObserver = null;
function observePending(tree, built) {
  if (typeof IntersectionObserver !== "function") {
    for (const block of [...built.pending.keys()]) fillPendingBlock(block);
    return;
  }
  if (nearObserver?.root !== tree) {
    nearObserver?.disconnect();
    nearObserver = new IntersectionObserver(
      (seen) => {
        for (const sight of seen) {
          if (!sight.isIntersecting) continue;
          nearObserver.unobserve(sight.target);
          fillPendingBlock(sight.target);
        }
      },
      { root: tree, rootMargin: NEAR_VIEW }
    );
  }
  nearObserver.disconnect();
  for (const block of built.pending.keys()) nearObserver.observe(block);
}
var wiredTree = null;
function wireTree(tree) {
  if (wiredTree === tree) return;
  wiredTree = tree;
  const entryOf = (event) => {
    const item = event.target.closest?.(".note-item");
    return item && tree.contains(item) && view.notesByPath.has(item.dataset.path) ? item : null;
  };
  tree.addEventListener("click", (event) => {
    const item = entryOf(event);
    if (item) onNoteClick(event, item.dataset.path);
  });
  tree.addEventListener("pointerdown", (event) => {
    const item = entryOf(event);
    if (item) startDrag(event, view.notesByPath.get(item.dataset.path), item);
  });
}
function onNoteClick(event, path) {
  if (event.ctrlKey || event.metaKey) return toggleNoteSelection(path);
  if (event.shiftKey && state.lastSelectedNote) return selectNoteRange(state.lastSelectedNote, path, view.visiblePaths);
  if (state.selectedNotes.size) clearNoteSelection();
  openNote(path);
}
function toggleNoteSelection(path) {
  ({ selected: state.selectedNotes, last: state.lastSelectedNote } = toggleSelection(state.selectedNotes, path));
  renderSidebar();
}
function selectNoteRange(from, to, visible) {
  ({ selected: state.selectedNotes, last: state.lastSelectedNote } = rangeSelection(state.selectedNotes, from, to, visible));
  renderSidebar();
}
function clearNoteSelection() {
  state.selectedNotes = /* @__PURE__ */ new Set();
  state.lastSelectedNote = null;
  renderSidebar();
}
function keepSelectionOf(paths) {
  for (const p of [...state.selectedNotes]) if (!paths.has(p)) state.selectedNotes.delete(p);
}
function updateBatchBar() {
  const n2 = state.selectedNotes.size;
  $("sidebar-batch-bar").classList.toggle("hidden", n2 === 0);
  $("sidebar-batch-count").textContent = `${n2} selected`;
}
function toggleAllCategories() {
  const sections = [...$("note-tree").querySelectorAll(".category")];
  if (!sections.length) return;
  const close = sections.some((s) => !s.classList.contains("closed"));
  for (const section2 of sections) {
    section2.classList.toggle("closed", close);
    setCategoryClosed(section2.dataset.category, close);
  }
  updateToggleAllCategoriesButton();
}
function updateToggleAllCategoriesButton() {
  const sections = [...$("note-tree").querySelectorAll(".category")];
  const all = sections.length > 0 && sections.every((s) => s.classList.contains("closed"));
  const btn = $("btn-toggle-all-categories");
  btn.classList.toggle("all-collapsed", all);
  btn.title = all ? "Expand all categories" : "Collapse all categories";
}
function setCategoryColor(category, color) {
  if (color) state.categoryColors[category] = color;
  else delete state.categoryColors[category];
  localStorage.setItem("catColors", JSON.stringify(state.categoryColors));
  renderSidebar();
}
function showFolderColorPicker(x, y, category) {
  document.querySelector(".folder-color-popover")?.remove();
  const current = state.categoryColors[category] ?? null;
  let close = () => {
  };
  const swatch = (name, color) => {
    const button3 = el("button", {
      type: "button",
      className: "folder-color-swatch" + (color ? "" : " default") + (current === color ? " active" : ""),
      title: name,
      onclick: () => {
        close();
        setCategoryColor(category, color);
      }
    });
    if (color) button3.style.background = color;
    return button3;
  };
  const popover = el(
    "div",
    { className: "folder-color-popover", style: { position: "fixed" } },
    el("div", { className: "folder-color-title" }, category),
    el("div", { className: "folder-color-grid" }, KAWAII_COLORS.map((c) => swatch(c.name, c.color)), swatch("Default", null))
  );
  close = showPopover(popover, x, y);
}
function followMove(oldPath, moved) {
  followTab(oldPath, moved.path);
  if (state.current?.path === oldPath) adoptMovedOpenNote(moved);
}
async function reopenAfterMove(before) {
  if (!state.current) return;
  if (state.dirty) {
    if (state.current !== before) keepUnsavedAfterMove();
    else renderSidebar();
    return;
  }
  await openNote(state.current.path, { force: true });
}
async function moveNotes(paths, category) {
  let moved = 0;
  for (const path of paths) {
    const note = state.notes.find((n2) => n2.path === path);
    if (!note || noteCategory(note) === category) continue;
    const answer = await call("note_rename", { path, newName: moveName(note), newCategory: category });
    followMove(path, answer);
    moved++;
  }
  return moved;
}
async function batchChangeCategory() {
  const n2 = state.selectedNotes.size;
  if (!n2) return;
  const answer = await Modal.form(
    `Change category for ${n2} note(s)`,
    [{ key: "category", label: categoryFieldLabel(state.notes), value: "", type: "text" }],
    "Move"
  );
  if (!answer) return;
  const category = typedCategory(answer.category);
  const open2 = state.current;
  let moved = 0;
  let failed = 0;
  for (const path of [...state.selectedNotes]) {
    const note = state.notes.find((x) => x.path === path);
    if (!note) continue;
    try {
      followMove(path, await call("note_rename", { path, newName: moveName(note), newCategory: category }));
      moved++;
    } catch {
      failed++;
    }
  }
  saveFavorites();
  clearNoteSelection();
  await refreshNotes().catch(() => {
  });
  if (moved && state.current) await reopenAfterMove(open2).catch(() => {
  });
  if (failed) toast(`Moved ${moved} note(s), ${failed} failed`, true);
  else toast(`Moved ${moved} note(s)`);
}
async function batchDeleteNotes() {
  const n2 = state.selectedNotes.size;
  if (!n2) return;
  if (!await Modal.confirm("Delete notes", `Move ${n2} note(s) to the trash?`, "Delete")) return;
  let failed = 0;
  for (const path of [...state.selectedNotes]) {
    try {
      await call("note_delete", { path });
      dropTab(path);
      if (state.current?.path === path) closeNote();
    } catch {
      failed++;
    }
  }
  saveFavorites();
  clearNoteSelection();
  await refreshNotes().catch(() => {
  });
  if (failed) toast(`Deleted ${n2 - failed} note(s), ${failed} failed`, true);
  else toast(`Deleted ${n2} note(s)`);
}
function startDrag(event, note, item) {
  if (event.button !== 0) return;
  const path = String(note.path);
  const paths = state.selectedNotes.has(path) ? [...state.selectedNotes] : [path];
  let clone = null;
  let over = null;
  const onMove = (move) => {
    if (!clone) {
      item.classList.add("dragging");
      clone = el(
        "div",
        { className: "note-item-drag-clone", style: { position: "fixed", pointerEvents: "none" } },
        paths.length > 1 ? `Moving ${paths.length} notes…` : noteLabel(note)
      );
      document.body.append(clone);
    }
    clone.style.left = move.clientX + 10 + "px";
    clone.style.top = move.clientY + 10 + "px";
    const section2 = document.elementFromPoint(move.clientX, move.clientY)?.closest(".category") ?? null;
    if (section2 !== over) {
      over?.classList.remove("drag-over");
      section2?.classList.add("drag-over");
      over = section2;
    }
  };
  const onUp = async () => {
    window.removeEventListener("pointermove", onMove);
    window.removeEventListener("pointerup", onUp);
    item.classList.remove("dragging");
    if (!clone) return;
    clone.remove();
    if (!over) return;
    over.classList.remove("drag-over");
    const target = typedCategory(over.dataset.category);
    const open2 = state.current;
    let moved;
    try {
      moved = await moveNotes(paths, target);
    } catch {
      if (state.current === open2) return;
      moved = 1;
    }
    if (!moved) return;
    saveFavorites();
    await refreshNotes().catch(() => {
    });
    await reopenAfterMove(open2).catch(() => {
    });
  };
  window.addEventListener("pointermove", onMove);
  window.addEventListener("pointerup", onUp);
}

// ui-src/actions/note-actions.js
var ICONS = {
  copy: ["M8 8h12v12H8z", "M4 16V4h12"],
  rename: ["M6 2h9l5 5v15H6z", "M9 17h2l6-6-2-2-6 6z"],
  restore: ["M3 12a9 9 0 1 0 3-6.7", "M3 4v5h5"],
  reveal: ["M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"],
  delete: ["M4 7h16", "M9 7V4h6v3", "M6 7l1 13h10l1-13"],
  pen: ["M4 20h4L19 9l-4-4L4 16v4z"]
};
var quiet = (promise) => promise.catch(() => {
});
var menuCleanup = null;
function closeNoteMenu() {
  for (const node of document.querySelectorAll(".note-menu-popover")) node.remove();
  menuCleanup?.();
  menuCleanup = null;
}
function showNoteMenu(anchor) {
  closeNoteMenu();
  if (!state.current) return;
  const item = (label, paths, action, danger = false) => el(
    "button",
    {
      type: "button",
      className: "dropdown-menu-item" + (danger ? " danger" : ""),
      onclick: () => {
        closeNoteMenu();
        quiet(Promise.resolve().then(action));
      }
    },
    icon(paths),
    el("span", {}, label)
  );
  const menu2 = el(
    "div",
    { className: "note-menu-popover dropdown-menu", style: { position: "fixed" } },
    item("Copy", ICONS.copy, copyNote),
    item("Duplicate", ICONS.copy, duplicateNote),
    item("Rename", ICONS.rename, renameNote),
    item("Restore", ICONS.restore, openVersionHistory),
    item("Reveal", ICONS.reveal, () => call("open_note_in_folder", { path: state.current.path })),
    item("Delete", ICONS.delete, deleteNote, true)
  );
  for (const svg of menu2.querySelectorAll("svg")) {
    svg.setAttribute("width", "14");
    svg.setAttribute("height", "14");
  }
  document.body.append(menu2);
  const rect = anchor.getBoundingClientRect();
  const { left, top } = placeInside(rect.left, rect.bottom + 4, menu2.offsetWidth, menu2.offsetHeight, window.innerWidth, window.innerHeight);
  menu2.style.left = left + "px";
  menu2.style.top = top + "px";
  const onPress = (event) => {
    if (!menu2.contains(event.target) && !anchor.contains(event.target)) closeNoteMenu();
  };
  const onKey = (event) => {
    if (event.key === "Escape") closeNoteMenu();
  };
  document.addEventListener("mousedown", onPress, true);
  document.addEventListener("keydown", onKey, true);
  menuCleanup = () => {
    document.removeEventListener("mousedown", onPress, true);
    document.removeEventListener("keydown", onKey, true);
  };
}
async function newNote() {
  const answer = await Modal.form(
    "New note",
    [
      { key: "name", label: "Name", value: "", type: "text" },
      { key: "category", label: categoryFieldLabel(state.notes), value: "", type: "text" }
    ],
    "Create"
  );
  if (!answer || !String(answer.name).trim()) return;
  if (!await confirmDiscard()) return;
  const created = await call("note_create", { name: answer.name, category: answer.category ?? "" });
  await refreshNotes();
  await openNote(created.path, { force: true });
}
async function renameNote() {
  const note = state.current;
  if (!note) return;
  const answer = await Modal.form(
    "Rename note",
    [
      { key: "name", label: "Note name", value: String(note.title ?? ""), type: "text" },
      { key: "category", label: categoryFieldLabel(state.notes), value: String(note.category || UNCATEGORIZED), type: "text" }
    ],
    "Save"
  );
  if (!answer || !String(answer.name).trim()) return;
  const moved = await call("note_rename", { path: note.path, newName: answer.name, newCategory: typedCategory(answer.category) });
  followTab(note.path, moved.path);
  saveFavorites();
  if (state.current === note) adoptMovedOpenNote(moved);
  await refreshNotes();
  await reopenAfterMove(note);
}
async function deleteNote() {
  const note = state.current;
  if (!note) return;
  if (!await Modal.confirm("Delete note", `Move "${note.title}" to the trash?`, "Delete")) return;
  await call("note_delete", { path: note.path });
  dropTab(note.path);
  saveFavorites();
  await refreshNotes();
  closeNote();
}
async function copyNote() {
  if (!state.current) return;
  const text2 = $("editor").value;
  try {
    await navigator.clipboard.writeText(text2);
    toast("Copied to clipboard");
    return;
  } catch {
  }
  const area = el("textarea", { value: text2, style: { position: "fixed", top: "0", left: "0", opacity: "0" } });
  document.body.append(area);
  area.select();
  let copied;
  try {
    copied = document.execCommand("copy");
  } catch {
    copied = false;
  }
  area.remove();
  if (copied) toast("Copied to clipboard");
  else toast("Failed to copy", true);
}
async function duplicateNote() {
  if (!state.current) return;
  if (!await confirmDiscard()) return;
  const copy = await call("note_duplicate", { path: state.current.path });
  await refreshNotes();
  await openNote(copy.path, { force: true });
  toast(`Duplicated as "${copy.title}"`);
}
async function openVersionHistory() {
  const note = state.current;
  if (!note) return;
  const backups = await call("note_backups", { path: note.path });
  const body = el("div", { className: "modal-body versions-body" });
  const dialog = ownDialog({
    className: "versions-modal",
    header: [icon(ICONS.pen, "ico modal-icon"), el("h3", {}, `Previous versions of "${note.title}"`)],
    body,
    footer: el("div", { className: "modal-footer" }, el("button", { type: "button", className: "btn subtle", onclick: () => dialog.close() }, "Close"))
  });
  if (!backups.length) {
    body.append(el("p", { className: "versions-empty" }, "No previous versions yet. A version is saved automatically whenever this note's content changes."));
    return;
  }
  for (const backup of backups) {
    const row = el(
      "div",
      { className: "version-row" },
      el("span", { className: "version-ts" }, String(backup.ts ?? "")),
      el("span", { className: "version-size" }, formatBytes(backup.size)),
      el("button", { type: "button", className: "btn subtle version-restore-btn", onclick: () => quiet(restore(note, backup, dialog)) }, "Restore")
    );
    row.dataset.fileName = String(backup.fileName);
    row.title = String(backup.fileName);
    body.append(row);
  }
}
async function restore(note, backup, dialog) {
  if (!await confirmDiscard()) return;
  const message = `Replace the current content of "${note.title}" with this version from ${backup.ts}? The current content will itself be saved as a version first.`;
  if (!await Modal.confirm("Restore version", message, "Restore")) return;
  const restored = await call("note_restore_backup", { path: note.path, fileName: backup.fileName });
  dialog.close();
  await openNote(restored.path, { force: true });
  toast("Version restored");
}

// ui-src/calendar/grid.js
var DAY_HEADERS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
var CHIPS_PER_DAY = 4;
var two2 = (n2) => String(n2).padStart(2, "0");
function ymd(date) {
  return `${String(date.getFullYear()).padStart(4, "0")}-${two2(date.getMonth() + 1)}-${two2(date.getDate())}`;
}
function startOfWeek(date) {
  const day = new Date(date.getFullYear(), date.getMonth(), date.getDate());
  day.setDate(day.getDate() - day.getDay());
  return day;
}
var addDays = (date, n2) => new Date(date.getFullYear(), date.getMonth(), date.getDate() + n2);
function calendarCells(anchor, mode, today = /* @__PURE__ */ new Date()) {
  const todayKey = ymd(today);
  if (mode === "week") {
    const first2 = startOfWeek(anchor);
    return Array.from({ length: 7 }, (_, i) => cell(addDays(first2, i), false, todayKey));
  }
  const first = startOfWeek(new Date(anchor.getFullYear(), anchor.getMonth(), 1));
  return Array.from({ length: 42 }, (_, i) => {
    const date = addDays(first, i);
    return cell(date, date.getMonth() !== anchor.getMonth(), todayKey);
  });
}
function cell(date, dim, todayKey) {
  const key = ymd(date);
  return { date, ymd: key, dim, today: key === todayKey };
}
function shiftAnchor(anchor, mode, step) {
  if (mode === "week") return addDays(anchor, 7 * step);
  return new Date(anchor.getFullYear(), anchor.getMonth() + step, 1);
}
function notesByDate(notes) {
  const map = /* @__PURE__ */ new Map();
  for (const note of notes) {
    const created = String(note.created ?? "");
    if (!created) continue;
    if (!map.has(created)) map.set(created, []);
    map.get(created).push(note);
  }
  return map;
}
function dayChips(notes) {
  const list2 = notes ?? [];
  return {
    chips: list2.slice(0, CHIPS_PER_DAY),
    more: list2.length > CHIPS_PER_DAY ? `+${list2.length - CHIPS_PER_DAY} more` : null
  };
}

// ui-src/calendar/calendar-view.js
var CALENDAR = ["M4 5h16v16H4z", "M4 10h16M8 3v4M16 3v4"];
var STAR = ["m12 3 2.7 5.6 6.1.9-4.4 4.3 1 6.1L12 17l-5.4 2.9 1-6.1-4.4-4.3 6.1-.9z"];
var FILE = ["M6 2h9l5 5v15H6z", "M14 2v6h6"];
function openCalendarPage() {
  showView("calendar");
  renderCalendarView();
}
function renderCalendarView() {
  if (!state.calendarAnchor) state.calendarAnchor = /* @__PURE__ */ new Date();
  const anchor = state.calendarAnchor;
  const mode = state.calendarMode === "week" ? "week" : "month";
  const byDate = notesByDate(state.notes);
  const grid = $("calendar-grid");
  grid.className = mode === "week" ? "calendar-grid-week" : "calendar-grid-month";
  $("calendar-mode-month").classList.toggle("active", mode === "month");
  $("calendar-mode-week").classList.toggle("active", mode === "week");
  const label = mode === "month" ? anchor.toLocaleDateString(void 0, { month: "long", year: "numeric" }) : "Week of " + startOfWeek(anchor).toLocaleDateString(void 0, { month: "short", day: "numeric", year: "numeric" });
  $("calendar-label").replaceChildren(icon(CALENDAR), " " + label);
  const headers = DAY_HEADERS.map((d) => el("div", { className: "calendar-day-header" }, d));
  const cells = calendarCells(anchor, mode).map((cell2) => {
    const number = el("div", { className: "calendar-day-number" }, String(cell2.date.getDate()));
    if (cell2.today) number.append(el("span", { className: "calendar-today-badge" }, icon(STAR), "Today"));
    const node = el("div", { className: "calendar-day-cell" + (cell2.dim ? " dim" : "") + (cell2.today ? " today" : "") }, number);
    node.dataset.date = cell2.ymd;
    const { chips, more } = dayChips(byDate.get(cell2.ymd));
    for (const note of chips) {
      const chip = el(
        "button",
        {
          type: "button",
          className: "calendar-note-chip",
          title: String(note.path),
          onclick: (event) => {
            event.stopPropagation();
            openNote(note.path).catch(() => {
            });
          }
        },
        icon(FILE),
        el("span", {}, String(note.title || note.name || ""))
      );
      chip.style.setProperty("--chip-color", state.categoryColors[note.category] ?? "var(--brand)");
      node.append(chip);
    }
    if (more) node.append(el("div", { className: "calendar-note-more" }, more));
    return node;
  });
  grid.replaceChildren(...headers, ...cells);
}
function initCalendarView() {
  const step = (direction) => {
    state.calendarAnchor = shiftAnchor(state.calendarAnchor ?? /* @__PURE__ */ new Date(), state.calendarMode, direction);
    renderCalendarView();
  };
  $("calendar-prev").addEventListener("click", () => step(-1));
  $("calendar-next").addEventListener("click", () => step(1));
  $("calendar-today").addEventListener("click", () => {
    state.calendarAnchor = /* @__PURE__ */ new Date();
    renderCalendarView();
  });
  for (const mode of ["month", "week"])
    $("calendar-mode-" + mode).addEventListener("click", () => {
      state.calendarMode = mode;
      renderCalendarView();
    });
}

// ui-src/settings/profile.js
var SETTINGS_SECTIONS = [
  { id: "general", label: "General" },
  { id: "mcp", label: "MCP Access" },
  { id: "help", label: "Help" },
  { id: "about", label: "About" }
];
var THEME_MODES = ["system", "light", "dark"];
var LOG_LEVELS = ["debug", "info", "warn", "error"];
var THEMES = ["fluent-blue"];
var nextThemeMode = (dark) => dark ? "light" : "dark";
var themeTooltip = (dark) => "Switch to " + (dark ? "light" : "dark") + " theme";
function fontSizeOf(text2) {
  const value = parseInt(String(text2 ?? ""), 10);
  return Number.isNaN(value) || value === 0 ? 14 : value;
}
function generalProfile(loaded, controls, activeWorkspace) {
  return {
    ...loaded,
    vaultPath: String(controls.vaultPath ?? "").trim(),
    editorFontSize: fontSizeOf(controls.editorFontSize),
    themeMode: controls.themeMode,
    theme: controls.theme,
    logLevel: controls.logLevel,
    activeWorkspace
  };
}
var noteCountText = (n2) => `${n2} ${n2 === 1 ? "note" : "notes"}`;
function filterWorkspaces(workspaces, text2) {
  const query = String(text2 ?? "").trim().toLowerCase();
  return workspaces.filter((w) => String(w.name).toLowerCase().includes(query));
}
function offersCreate(workspaces, text2) {
  const name = String(text2 ?? "").trim();
  return name !== "" && !workspaces.some((w) => String(w.name).toLowerCase() === name.toLowerCase());
}

// ui-src/settings/theme.js
var SUN = ["M12 8a4 4 0 1 0 0 8 4 4 0 0 0 0-8z", "M12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"];
var MOON = ["M21 12.8A9 9 0 1 1 11.2 3a7 7 0 0 0 9.8 9.8z"];
function applyProfile(profile) {
  state.profile = profile;
  const root = document.documentElement;
  root.style.setProperty("--editor-font-size", Number(profile?.editorFontSize ?? 14) + "px");
  const mode = profile?.themeMode;
  if (mode === "light" || mode === "dark") root.setAttribute("data-theme", mode);
  else root.removeAttribute("data-theme");
  applyWorkspaceColor(state.activeWorkspace);
  updateThemeIcon();
}
function applyWorkspaceColor(name) {
  const root = document.documentElement;
  const brand = workspaceBrand(name, pageIsDark());
  for (const prop of BRAND_PROPERTIES) {
    if (brand) root.style.setProperty(prop, brand[prop]);
    else root.style.removeProperty(prop);
  }
}
function updateThemeIcon() {
  const dark = pageIsDark();
  const btn = $("btn-theme");
  btn.replaceChildren(icon(dark ? SUN : MOON));
  btn.title = themeTooltip(dark);
}
async function toggleTheme() {
  if (!state.profile) return;
  const mode = nextThemeMode(pageIsDark());
  state.profile.themeMode = mode;
  let warning;
  try {
    warning = await call("settings_set", { profile: state.profile });
  } catch {
    return;
  }
  applyProfile(state.profile);
  if (typeof warning === "string" && warning) toast(warning, true);
  else toast("Appearance set to " + mode);
}

// ui-src/tabs/tabs.js
var DOC_ICON = ["M6 2h9l5 5v15H6z", "M14 2v6h6"];
var CLOSE_ICON = ["M6 6l12 12M18 6 6 18"];
function getNoteTitle(path) {
  const note = state.notes.find((n2) => n2.path === path);
  return note ? String(note.title ?? "") : lastSegment(path);
}
function renderFavorites() {
  const bar = $("favorites-bar");
  if (!state.favorites.length) {
    bar.replaceChildren();
    bar.classList.add("hidden");
    return;
  }
  bar.classList.remove("hidden");
  bar.replaceChildren(
    ...state.favorites.map((path) => {
      const tab = el(
        "div",
        {
          className: "favorite-tab" + (state.current?.path === path ? " active" : ""),
          title: path,
          onclick: () => openNote(path),
          oncontextmenu: (event) => {
            event.preventDefault();
            showTabMenu(event.clientX, event.clientY, path);
          }
        },
        icon(DOC_ICON, "ico favorite-tab-icon"),
        el("span", { className: "favorite-tab-label" }, getNoteTitle(path)),
        el(
          "button",
          {
            className: "favorite-tab-close",
            type: "button",
            title: "Close",
            onclick: (event) => {
              event.stopPropagation();
              removeFavorite(path);
            }
          },
          icon(CLOSE_ICON)
        )
      );
      tab.dataset.path = path;
      return tab;
    })
  );
}
async function removeFavorite(path) {
  const isOpen = state.current?.path === path;
  if (isOpen && !await confirmDiscard()) return;
  dropTab(path);
  saveFavorites();
  if (!isOpen) return renderFavorites();
  const last = lastTab();
  if (last) await openNote(last, { force: true });
  else closeNote();
}
async function closeOtherFavorites(path) {
  const isOpen = state.current?.path === path;
  if (!isOpen && !await confirmDiscard()) return;
  keepOnlyTab(path);
  saveFavorites();
  if (isOpen) renderFavorites();
  else await openNote(path, { force: true });
}
async function closeAllFavorites() {
  if (state.current && !await confirmDiscard()) return;
  dropAllTabs();
  saveFavorites();
  closeNote();
}
function showTabMenu(x, y, path) {
  document.querySelector(".favorite-tab-popover")?.remove();
  let close = () => {
  };
  const item = (label, paths, action, extra = {}) => el(
    "button",
    {
      type: "button",
      className: "dropdown-menu-item" + (extra.danger ? " danger" : ""),
      disabled: Boolean(extra.disabled),
      onclick: () => {
        close();
        action();
      }
    },
    icon(paths),
    el("span", {}, label)
  );
  const menu2 = el(
    "div",
    { className: "favorite-tab-popover dropdown-menu", style: { position: "fixed" } },
    item("Close", CLOSE_ICON, () => removeFavorite(path)),
    item("Others", ["M8 8h12v12H8z", "M4 16V4h12"], () => closeOtherFavorites(path), { disabled: state.favorites.length <= 1 }),
    item("All", ["M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z", "M9 9l6 6M15 9l-6 6"], closeAllFavorites, { danger: true })
  );
  close = showPopover(menu2, x, y);
}

// ui-src/workspaces/workspaces.js
function updateWorkspaceLabel() {
  $("workspace-name-label").textContent = state.activeWorkspace;
}
function setActive(name) {
  state.activeWorkspace = name;
  if (state.profile) state.profile.activeWorkspace = name;
}
async function enterWorkspace(name) {
  state.notes = await call("workspace_switch", { name });
  setActive(name);
  applyWorkspaceColor(name);
  updateWorkspaceLabel();
  loadFavorites();
  clearNoteSelection();
  closeNote();
  renderFavorites();
}
async function switchWorkspace(name) {
  if (name === state.activeWorkspace) return false;
  if (!await confirmDiscard()) return false;
  await enterWorkspace(name);
  const last = lastTab();
  const target = last && state.notes.some((n2) => n2.path === last) ? last : state.notes[0]?.path;
  if (target) await openNote(target, { force: true });
  return true;
}
var PEN = ["M4 20h4L19 9l-4-4L4 16v4z"];
var TAG = ["M4 6h16M4 12h10M4 18h7"];
var LAYERS = ["M12 3 2 8l10 5 10-5-10-5z", "m2 13 10 5 10-5"];
var TRASH = ["M4 7h16", "M9 7V4h6v3", "M6 7l1 13h10l1-13"];
async function openWorkspaceModal() {
  try {
    state.workspaces = await call("workspace_list");
    setActive(await call("workspace_active"));
  } catch {
    return;
  }
  updateWorkspaceLabel();
  const input = el("input", { type: "text", placeholder: "Filter or create workspace…", className: "workspace-filter" });
  const list2 = el("div", { className: "workspace-list" });
  let finish = () => {
  };
  const reload = async () => {
    state.workspaces = await call("workspace_list");
    render2();
  };
  const guard = (fn) => async () => {
    try {
      await fn();
    } catch {
    }
  };
  const create = guard(async () => {
    const name = input.value.trim();
    await call("workspace_create", { name });
    input.value = "";
    await reload();
    toast(`Workspace "${name}" created`);
  });
  const row = (ws) => {
    const active = ws.name === state.activeWorkspace;
    const only = state.workspaces.length <= 1;
    const iconButton = (title, paths, onclick, disabled = false) => el("button", { type: "button", className: "btn icon", title, disabled, onclick }, icon(paths));
    return el(
      "div",
      { className: "workspace-row" + (active ? " active" : "") },
      el(
        "button",
        {
          type: "button",
          className: "workspace-main",
          onclick: () => {
            finish(null);
            switchWorkspace(ws.name).catch(() => {
            });
          }
        },
        el("span", { className: "workspace-name" }, String(ws.name)),
        el("span", { className: "workspace-desc" + (ws.description ? "" : " muted") }, String(ws.description || "No description set")),
        el("span", { className: "workspace-count" }, noteCountText(ws.noteCount ?? 0) + (active ? " · active" : ""))
      ),
      iconButton("Edit workspace description", TAG, guard(async () => {
        const text2 = await Modal.prompt("Workspace Description", "Description", String(ws.description ?? ""));
        if (text2 === null) return;
        await call("workspace_set_description", { name: ws.name, description: text2.trim() });
        await reload();
        toast("Description updated");
      })),
      iconButton("Rename workspace", PEN, guard(async () => {
        const newName = await Modal.prompt("Rename workspace", "New name", String(ws.name));
        if (newName === null || newName === ws.name) return;
        await call("workspace_rename", { oldName: ws.name, newName });
        if (active) {
          setActive(String(await call("workspace_active")));
          updateWorkspaceLabel();
        }
        await reload();
        toast(`Renamed to "${active ? state.activeWorkspace : newName}"`);
      })),
      iconButton("Delete workspace", TRASH, guard(async () => {
        if (ws.noteCount > 0) {
          toast("Cannot delete a workspace that contains notes. Please delete or move all notes first.", true);
          return;
        }
        if (!await Modal.confirm("Delete workspace", `Move workspace "${ws.name}" to the trash?`)) return;
        await call("workspace_delete", { name: ws.name });
        await reload();
        toast(`Deleted "${ws.name}"`);
      }), active || only)
    );
  };
  const render2 = () => {
    const text2 = input.value;
    const rows2 = filterWorkspaces(state.workspaces, text2).map(row);
    if (offersCreate(state.workspaces, text2))
      rows2.push(el("button", { type: "button", className: "btn primary workspace-create", onclick: create }, `Create workspace "${text2.trim()}"`));
    if (!text2.trim() && !state.workspaces.length) rows2.push(el("p", { className: "muted" }, "No workspaces match."));
    list2.replaceChildren(...rows2);
  };
  input.addEventListener("input", render2);
  input.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && offersCreate(state.workspaces, input.value)) {
      event.preventDefault();
      create();
    }
  });
  render2();
  const dialog = ownDialog({
    className: "workspaces-modal",
    header: [icon(LAYERS, "ico modal-icon"), el("h3", {}, "Workspaces")],
    body: el("div", { className: "modal-body" }, input, list2),
    footer: el("div", { className: "modal-footer" })
  });
  finish = dialog.close;
  input.focus();
}

// ui-src/dashboard/stats.js
var SPARK_DAYS = 84;
var SPARK_W = 400;
var SPARK_H = 48;
var DAY_MS = 864e5;
var localMidnight = (date) => new Date(date.getFullYear(), date.getMonth(), date.getDate());
function createdDay(text2) {
  const source = String(text2 ?? "").trim();
  if (!source) return null;
  const plain = /^(\d{4})-(\d{2})-(\d{2})$/.exec(source);
  if (plain) {
    const day = new Date(Number(plain[1]), Number(plain[2]) - 1, Number(plain[3]));
    return Number.isNaN(day.getTime()) ? null : day;
  }
  const parsed = new Date(source);
  return Number.isNaN(parsed.getTime()) ? null : localMidnight(parsed);
}
function sparklineBuckets(notes, today = /* @__PURE__ */ new Date()) {
  const counts = new Array(SPARK_DAYS).fill(0);
  const last = localMidnight(today);
  const first = new Date(last.getFullYear(), last.getMonth(), last.getDate() - (SPARK_DAYS - 1));
  for (const note of notes) {
    const day = createdDay(note.created);
    if (!day) continue;
    const index = Math.round((day - first) / DAY_MS);
    if (index >= 0 && index < SPARK_DAYS) counts[index]++;
  }
  return counts;
}
function sparklinePaths(counts) {
  const scale = Math.max(1, ...counts);
  const points = counts.map((count, i) => {
    const x = i * SPARK_W / (counts.length - 1);
    const y = SPARK_H - count / scale * 44 - 2;
    return x.toFixed(1) + " " + y.toFixed(1);
  });
  const line = "M" + points.join(" L");
  return { line, area: `${line} L${SPARK_W} ${SPARK_H} L0 ${SPARK_H} Z` };
}
function sparklineCaption(counts) {
  const total = counts.reduce((a, b) => a + b, 0);
  return `${total} note${total === 1 ? "" : "s"} created in the last ${counts.length} days`;
}
function countSorted(names) {
  const counts = /* @__PURE__ */ new Map();
  for (const name of names) counts.set(name, (counts.get(name) ?? 0) + 1);
  return [...counts].sort((a, b) => b[1] - a[1]);
}
function dashboardCounts(notes) {
  return {
    categories: countSorted(notes.map((n2) => String(n2.category ?? ""))),
    tags: countSorted(notes.flatMap((n2) => Array.isArray(n2.tags) ? n2.tags.map(String) : []))
  };
}
function lastUpdated(notes, count = 10) {
  const order = localeOrder();
  return [...notes].sort((a, b) => order.compare(String(b.updated ?? ""), String(a.updated ?? ""))).slice(0, count);
}

// ui-src/dashboard/dashboard-view.js
var SVG_NS3 = "http://www.w3.org/2000/svg";
function buildSparkline(notes, today = /* @__PURE__ */ new Date()) {
  const counts = sparklineBuckets(notes, today);
  const { line, area } = sparklinePaths(counts);
  const svg = document.createElementNS(SVG_NS3, "svg");
  svg.setAttribute("viewBox", `0 0 ${SPARK_W} ${SPARK_H}`);
  svg.setAttribute("preserveAspectRatio", "none");
  svg.setAttribute("class", "dashboard-sparkline");
  const path = (d, attrs) => {
    const node = document.createElementNS(SVG_NS3, "path");
    node.setAttribute("d", d);
    for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, v);
    svg.append(node);
  };
  path(area, { fill: "var(--brand)", "fill-opacity": "0.12", stroke: "none" });
  path(line, {
    fill: "none",
    stroke: "var(--brand)",
    "stroke-width": "1.75",
    "stroke-linejoin": "round",
    "stroke-linecap": "round",
    "vector-effect": "non-scaling-stroke"
  });
  return el("div", { className: "dashboard-sparkline-wrap" }, svg, el("div", { className: "dashboard-sparkline-caption" }, sparklineCaption(counts)));
}
var card = (title, ...children) => el("div", { className: "dashboard-card" }, el("h3", {}, title), ...children);
var stat = (value, label) => el("div", { className: "dashboard-stat-card" }, el("div", { className: "dashboard-stat-value" }, value), el("div", { className: "dashboard-stat-label" }, label));
async function openDashboardPage() {
  showView("dashboard");
  let size;
  let workspaces;
  let notes;
  try {
    size = await call("vault_stats");
  } catch {
    size = null;
  }
  try {
    workspaces = await call("workspace_list");
  } catch {
    workspaces = [];
  }
  try {
    notes = await call("note_list_all");
  } catch {
    notes = state.notes;
  }
  const { categories, tags } = dashboardCounts(notes);
  const recent = lastUpdated(notes);
  const recentList = recent.length ? el(
    "ul",
    { className: "dashboard-recent" },
    recent.map(
      (note) => el(
        "li",
        {},
        el(
          "button",
          {
            type: "button",
            className: "dashboard-note",
            title: String(note.path ?? ""),
            onclick: async () => {
              try {
                if (note.workspace && note.workspace !== state.activeWorkspace && !await switchWorkspace(note.workspace)) return;
                await openNote(note.path);
              } catch {
              }
            }
          },
          String(note.title || note.name || "")
        ),
        el("span", { className: "dashboard-workspace-badge" }, String(note.workspace || "Default")),
        el("span", { className: "dashboard-note-date" }, String(note.updated ?? ""))
      )
    )
  ) : el("p", { className: "muted" }, "No notes yet.");
  const categoryList2 = categories.length ? el(
    "ul",
    { className: "dashboard-categories" },
    categories.map(([name, count]) => {
      const label = el("span", { className: "dashboard-cat-name" }, name);
      if (state.categoryColors[name]) label.style.color = state.categoryColors[name];
      return el("li", {}, label, el("span", { className: "dashboard-cat-count" }, String(count)));
    })
  ) : el("p", { className: "muted" }, "No categories yet.");
  const tagList2 = tags.length ? el("div", { className: "dashboard-tags" }, tags.map(([name, count]) => el("span", { className: "dashboard-tag-chip" }, "#" + name, el("span", { className: "tag-count" }, String(count))))) : el("p", { className: "muted" }, "No tags yet.");
  $("dashboard-body").replaceChildren(
    el(
      "div",
      { className: "dashboard-stats" },
      stat(String(notes.length), "Total notes"),
      stat(String(workspaces.length), "Workspaces"),
      stat(String(categories.length), "Categories"),
      stat(String(tags.length), "Tags"),
      stat(size === null || size === void 0 ? "—" : formatBytes(size), "Vault size")
    ),
    card("Productivity (notes created)", buildSparkline(notes)),
    el("div", { className: "dashboard-grid" }, card("Last updated notes", recentList), card("Categories", categoryList2)),
    card("Tags", tagList2)
  );
}

// ui-src/graph/draw-plan.js
var EDGE_STYLE = { color: "rgba(156, 163, 175, 0.35)", width: 1 };
var LIT_EDGE_STYLE = { color: "rgba(2, 132, 199, 0.9)", width: 2 };
var DIMMED_ALPHA = 0.25;
var LABEL_GAP = 10;
var LABEL_REACH = 1e3;
function visibleWorld({ zoom: zoom2, panX, panY, width, height }, margin = 0) {
  return {
    left: (-margin - panX) / zoom2,
    top: (-margin - panY) / zoom2,
    right: (width + margin - panX) / zoom2,
    bottom: (height + margin - panY) / zoom2
  };
}
function edgeMayShow(ax, ay, bx, by, r) {
  return !(ax < r.left && bx < r.left || ax > r.right && bx > r.right || ay < r.top && by < r.top || ay > r.bottom && by > r.bottom);
}
var EDGE_SLICE = 4096;
var NODE_SLICE = 2048;
var planCount = 0;
var places = { n: -1, xs: null, ys: null, lits: null };
function placesFor(n2) {
  if (places.n !== n2) Object.assign(places, { n: n2, xs: new Float64Array(n2), ys: new Float64Array(n2), lits: new Uint8Array(n2) });
  return places;
}
function createFramePlanner(nodes, links, options2) {
  const { view: view2, edgeLimit = Infinity } = options2;
  const edgeArea = visibleWorld(view2, 4);
  const highlighted = options2.highlighted ?? null;
  const lit = ++planCount;
  const byId = options2.nodeById ?? null;
  if (highlighted && byId)
    for (const id of highlighted) {
      const n2 = byId.get(id);
      if (n2) n2.litPlan = lit;
    }
  else if (highlighted) {
    for (const n2 of nodes) if (highlighted.has(n2.id)) n2.litPlan = lit;
  }
  let plain = [];
  let stride = 1;
  let seen = 0;
  let at = 0;
  const litEdges = [];
  const { source, target, nodes: ends } = links;
  let xs = null;
  let ys = null;
  let lits = null;
  let copied = 0;
  let nodePlan = null;
  let planned = 0;
  const run = (hasTime) => {
    if (!xs) ({ xs, ys, lits } = placesFor(ends.length));
    while (copied < ends.length) {
      if (copied > 0 && !hasTime()) return null;
      const to = Math.min(ends.length, copied + NODE_SLICE);
      for (let i = copied; i < to; i++) {
        const n2 = ends[i];
        xs[i] = n2.x;
        ys[i] = n2.y;
        lits[i] = highlighted && n2.litPlan === lit ? 1 : 0;
      }
      copied = to;
    }
    while (at < links.count) {
      if (at > 0 && !hasTime()) return null;
      const to = Math.min(links.count, at + EDGE_SLICE);
      for (; at < to; at++) {
        const s = source[at];
        const t = target[at];
        if (!edgeMayShow(xs[s], ys[s], xs[t], ys[t], edgeArea)) continue;
        if (lits[s] === 1 && lits[t] === 1) litEdges.push(at);
        else if (seen++ % stride === 0) {
          plain.push(at);
          if (plain.length >= 2 * edgeLimit) {
            plain = plain.filter((_, k) => k % 2 === 0);
            stride *= 2;
          }
        }
      }
    }
    nodePlan ??= createNodePlan(lit, options2);
    while (planned < nodes.length) {
      if (planned > 0 && !hasTime()) return null;
      const to = Math.min(nodes.length, planned + NODE_SLICE);
      nodePlan.add(nodes, planned, to);
      planned = to;
    }
    return nodePlan.result(plain, litEdges, links);
  };
  return { run };
}
function createNodePlan(lit, { view: view2, highlighted = null, selectedId = null, showLabels = true, labelLimit = Infinity, edgeLimit = Infinity }) {
  const area = visibleWorld(view2, 4);
  const labelArea = visibleWorld(view2, LABEL_REACH);
  const circles = [];
  const bright = /* @__PURE__ */ new Map();
  const dim = /* @__PURE__ */ new Map();
  let labels = showLabels ? [] : null;
  let selected = null;
  const add = (nodes, from, to) => {
    for (let k = from; k < to; k++) {
      const n2 = nodes[k];
      const dimmed = highlighted !== null && n2.litPlan !== lit;
      const isSelected = n2.id === selectedId;
      const r = isSelected ? n2.radius + 2 : n2.radius;
      const inView = n2.x + r >= area.left && n2.x - r <= area.right && n2.y + r >= area.top && n2.y - r <= area.bottom;
      const alpha = dimmed ? DIMMED_ALPHA : 1;
      if (inView) {
        if (isSelected) selected = { node: n2, radius: r, alpha };
        else {
          const byColour = dimmed ? dim : bright;
          let group = byColour.get(n2.color);
          if (!group) {
            byColour.set(n2.color, group = { color: n2.color, alpha, nodes: [] });
            circles.push(group);
          }
          group.nodes.push(n2);
        }
      }
      if (labels === null || dimmed) continue;
      const baseline = n2.y + r + LABEL_GAP;
      const labelShows = n2.x >= labelArea.left && n2.x <= labelArea.right && baseline + LABEL_GAP >= area.top && baseline - LABEL_GAP * 2 <= area.bottom;
      if (!labelShows) continue;
      if (labels.length === labelLimit) labels = null;
      else labels.push({ text: n2.label, x: n2.x, y: baseline });
    }
  };
  const result = (plain, litEdges, links) => ({ edges: spreadShare(plain, edgeLimit), litEdges, links, circles, selected, labels: labels ?? [] });
  return { add, result };
}
function spreadShare(items, limit) {
  if (items.length <= limit) return items;
  const stride = Math.ceil(items.length / limit);
  const kept = [];
  for (let k = 0; k < items.length; k += stride) kept.push(items[k]);
  return kept;
}
function paintPieces(plan, size) {
  const pieces = [];
  const cut = (kind, items, style) => {
    for (let k = 0; k < items.length; k += size) pieces.push({ kind, items: items.slice(k, k + size), style });
  };
  cut("edges", plan.edges, EDGE_STYLE);
  cut("edges", plan.litEdges, LIT_EDGE_STYLE);
  for (const group of plan.circles) cut("circles", group.nodes, group);
  if (plan.selected) pieces.push({ kind: "selected", items: [plan.selected], style: null });
  cut("labels", plan.labels, null);
  return pieces;
}
var shapeCount = (plan) => plan.edges.length + plan.litEdges.length + plan.circles.reduce((sum, group) => sum + group.nodes.length, 0) + plan.labels.length + (plan.selected ? 1 : 0);

// ui-src/graph/model.js
var NODE_COLORS = { note: "#3b82f6", tag: "#10b981", category: "#f59e0b" };
var NODE_RADIUS = { note: 7, tag: 5, category: 9 };
var OTHER_COLOR = "#9ca3af";
var OTHER_RADIUS = 6;
function newFilters() {
  return {
    types: /* @__PURE__ */ new Set(["note", "tag", "category"]),
    edgeTypes: /* @__PURE__ */ new Set(["links_to", "tagged_with", "in_category"]),
    showLabels: true,
    search: ""
  };
}
function createEdgeTable(capacity = 1024) {
  const table = {
    count: 0,
    source: new Int32Array(Math.max(1, capacity)),
    target: new Int32Array(Math.max(1, capacity)),
    relation: new Int32Array(Math.max(1, capacity)),
    ends: [],
    relations: []
  };
  const endNumbers = /* @__PURE__ */ new Map();
  const relationNumbers = /* @__PURE__ */ new Map();
  const number = (numbers, names, text2) => {
    let n2 = numbers.get(text2);
    if (n2 === void 0) {
      n2 = names.length;
      names.push(text2);
      numbers.set(text2, n2);
    }
    return n2;
  };
  table.endNumber = (id) => number(endNumbers, table.ends, id);
  table.relationNumber = (name) => number(relationNumbers, table.relations, name);
  return table;
}
function pushEdge(table, source, target, relation) {
  if (table.count === table.source.length) {
    const grow2 = (old) => {
      const made = new Int32Array(old.length * 2);
      made.set(old);
      return made;
    };
    table.source = grow2(table.source);
    table.target = grow2(table.target);
    table.relation = grow2(table.relation);
  }
  table.source[table.count] = source;
  table.target[table.count] = target;
  table.relation[table.count] = relation;
  table.count++;
}
function addEdgeObjects(table, rawEdges, from, to) {
  let lastSource = table.lastSource;
  let lastNumber = table.lastSourceNumber;
  for (let k = from; k < to; k++) {
    const e = rawEdges[k];
    if (e.source !== lastSource || lastNumber === void 0) {
      lastSource = e.source;
      lastNumber = table.endNumber(typeof e.source === "string" ? e.source : String(e.source));
    }
    pushEdge(table, lastNumber, table.endNumber(typeof e.target === "string" ? e.target : String(e.target)), table.relationNumber(String(e.relation ?? "")));
  }
  table.lastSource = lastSource;
  table.lastSourceNumber = lastNumber;
}
var NO_TAGS = Object.freeze([]);
var isText = (value) => typeof value === "string";
function nodeIdOf(n2) {
  if (n2 === null || typeof n2 !== "object") throw new TypeError("a graph node is no object");
  return isText(n2.id) ? n2.id : String(n2.id);
}
function adoptNode(n2) {
  n2.id = nodeIdOf(n2);
  if (!isText(n2.label)) n2.label = String(n2.label ?? n2.id);
  const type = n2.nodeType ?? n2.node_type ?? "";
  if (!isText(n2.nodeType) || type !== n2.nodeType) n2.nodeType = String(type);
  n2.category ??= null;
  if (!Array.isArray(n2.tags) || n2.tags.length === 0) n2.tags = NO_TAGS;
  else if (!n2.tags.every(isText)) n2.tags = n2.tags.map(String);
  n2.x = NaN;
  n2.y = NaN;
  n2.vx = -0;
  n2.vy = -0;
  n2.radius = NODE_RADIUS[n2.nodeType] ?? OTHER_RADIUS;
  n2.color = NODE_COLORS[n2.nodeType] ?? OTHER_COLOR;
  n2.keptRound = 0;
  n2.litPlan = 0;
  return n2;
}
function createGraphBuilder(raw, { previous = null, width, height, random = Math.random, adopted = false, withEdges = true }) {
  const rawNodes = Array.isArray(raw.nodes) ? raw.nodes : [];
  const minSide = Math.min(width, height);
  const nodeById = /* @__PURE__ */ new Map();
  const indexById = /* @__PURE__ */ new Map();
  const nodes = [];
  const addNode = (n2) => {
    const node = adopted ? n2 : adoptNode(n2 === null || typeof n2 !== "object" ? n2 : { ...n2 });
    const old = previous?.get(node.id);
    if (old) {
      node.x = old.x;
      node.y = old.y;
    } else {
      const angle = random() * Math.PI * 2;
      const dist = 80 + random() * (minSide / 3);
      node.x = width / 2 + Math.cos(angle) * dist;
      node.y = height / 2 + Math.sin(angle) * dist;
    }
    const id = node.id;
    const index = indexById.get(id);
    if (index === void 0) {
      indexById.set(id, nodes.length);
      nodes.push(node);
    } else nodes[index] = node;
    nodeById.set(id, node);
    return node;
  };
  const nodeStage = {
    count: () => rawNodes.length,
    size: 2048,
    run(from, to) {
      for (let k = from; k < to; k++) addNode(rawNodes[k]);
    }
  };
  const links = withEdges ? createEdgeBuilder(raw.edges, indexById, () => nodes.length) : null;
  const stages = links ? [nodeStage, ...links.stages] : [nodeStage];
  return { stages, add: addNode, result: () => ({ nodeById, nodes, indexById, ...links?.result() }) };
}
function createEdgeBuilder(rawEdges, indexById, nodeCount) {
  const fromObjects = Array.isArray(rawEdges);
  const table = fromObjects || !rawEdges?.ends ? createEdgeTable(fromObjects ? rawEdges.length : 1) : rawEdges;
  const objects = fromObjects ? rawEdges : [];
  const edges = { count: 0, source: null, target: null, relation: null, relations: table.relations };
  let endNode = null;
  let endsAreNodes = true;
  let edgesAt = null;
  let next = null;
  const stages = [
    { count: () => objects.length, size: 8192, run: (from, to) => addEdgeObjects(table, objects, from, to) },
    {
      count: () => table.ends.length,
      size: 16384,
      begin() {
        endNode = new Int32Array(table.ends.length);
      },
      run(from, to) {
        for (let e = from; e < to; e++) {
          endNode[e] = indexById.get(table.ends[e]) ?? -1;
          if (endNode[e] !== e) endsAreNodes = false;
        }
      }
    },
    {
      count: () => endsAreNodes ? 0 : table.count,
      size: 65536,
      begin() {
        if (endsAreNodes) {
          const exact = (array) => array.length === table.count ? array : array.slice(0, table.count);
          edges.source = exact(table.source);
          edges.target = exact(table.target);
          edges.relation = exact(table.relation);
          edges.count = table.count;
          return;
        }
        edges.source = new Int32Array(table.count);
        edges.target = new Int32Array(table.count);
        edges.relation = new Int32Array(table.count);
      },
      run(from, to) {
        const { source, target, relation } = table;
        let m = edges.count;
        for (let k = from; k < to; k++) {
          const s = endNode[source[k]];
          const t = endNode[target[k]];
          if (s < 0 || t < 0) continue;
          edges.source[m] = s;
          edges.target[m] = t;
          edges.relation[m] = relation[k];
          m++;
        }
        edges.count = m;
      }
    },
    // The edges at each node, in edge order, an edge from a node to itself
    // once: node i's edge numbers are list[start[i]] up to list[start[i +
    // 1]]. Counted, then filled.
    {
      count: () => edges.count,
      size: 262144,
      begin() {
        edgesAt = { start: new Int32Array(nodeCount() + 1), list: null };
      },
      run(from, to) {
        const { start } = edgesAt;
        for (let k = from; k < to; k++) {
          start[edges.source[k] + 1]++;
          if (edges.target[k] !== edges.source[k]) start[edges.target[k] + 1]++;
        }
      }
    },
    {
      count: () => edges.count,
      size: 131072,
      begin() {
        const { start } = edgesAt;
        const count = nodeCount();
        for (let i = 0; i < count; i++) start[i + 1] += start[i];
        edgesAt.list = new Int32Array(start[count]);
        next = start.slice(0, count);
      },
      run(from, to) {
        const { list: list2 } = edgesAt;
        for (let k = from; k < to; k++) {
          const s = edges.source[k];
          const t = edges.target[k];
          list2[next[s]++] = k;
          if (t !== s) list2[next[t]++] = k;
        }
      }
    }
  ];
  return { stages, edgesAtStages: stages.slice(-2), result: () => ({ edges, edgesAt }) };
}
function edgesAtNode(graph, index) {
  const out = [];
  if (index === void 0) return out;
  const { source, target, relation, relations } = graph.edges;
  const add = (e) => out.push({ source: graph.nodes[source[e]], target: graph.nodes[target[e]], relation: relations[relation[e]] });
  if (!graph.edgesAt) {
    for (let e = 0; e < graph.edges.count; e++) if (source[e] === index || target[e] === index) add(e);
    return out;
  }
  const { start, list: list2 } = graph.edgesAt;
  for (let k = start[index]; k < start[index + 1]; k++) add(list2[k]);
  return out;
}
function graphNodeMatchesSearch(node, query) {
  if (!query) return true;
  return node.label.toLowerCase().includes(query) || node.id.toLowerCase().includes(query);
}
var filterRound = 0;
function createGraphFilter(nodes, edges, filters) {
  const query = String(filters.search ?? "").trim().toLowerCase();
  const round = ++filterRound;
  const kept = [];
  const links = { count: 0, source: new Int32Array(edges.count), target: new Int32Array(edges.count), nodes };
  const allowed = Uint8Array.from(edges.relations ?? [], (name) => filters.edgeTypes.has(name) ? 1 : 0);
  let everyNodeKept = null;
  const addNodes = (from, to) => {
    for (let k = from; k < to; k++) {
      const n2 = nodes[k];
      if (!filters.types.has(n2.nodeType) || !graphNodeMatchesSearch(n2, query)) continue;
      n2.keptRound = round;
      kept.push(n2);
    }
  };
  const everyRelation = allowed.every((yes) => yes === 1);
  const addEdges = (from, to) => {
    everyNodeKept ??= kept.length === nodes.length;
    const { source, target, relation } = edges;
    let m = links.count;
    if (everyNodeKept && everyRelation) {
      links.source.set(source.subarray(from, to), m);
      links.target.set(target.subarray(from, to), m);
      links.count = m + to - from;
      return;
    }
    for (let k = from; k < to; k++) {
      if (allowed[relation[k]] === 0) continue;
      const s = source[k];
      const t = target[k];
      if (everyNodeKept || nodes[s].keptRound === round && nodes[t].keptRound === round) {
        links.source[m] = s;
        links.target[m] = t;
        m++;
      }
    }
    links.count = m;
  };
  return { addNodes, addEdges, result: () => ({ nodes: kept, edges: links, round }) };
}
var graphSummary = (nodes, edges) => `${nodes} node(s), ${edges} link(s)`;
function connectedIds(edges, id) {
  const ids = /* @__PURE__ */ new Set([id]);
  for (const e of edges) {
    if (e.source.id === id) ids.add(e.target.id);
    if (e.target.id === id) ids.add(e.source.id);
  }
  return ids;
}
function linksOf(edges, id) {
  const backlinks = [];
  const outgoing = [];
  for (const e of edges) {
    if (e.relation !== "links_to") continue;
    if (e.target.id === id) backlinks.push(e.source);
    if (e.source.id === id) outgoing.push(e.target);
  }
  return { backlinks, outgoing };
}

// ui-src/graph/graph-answer.js
var PIECE_BYTES2 = 512 * 1024;
var GRAPH_ARGS = { edges: "places" };
var SCAN_BYTES2 = 256 * 1024;
var EDGES_PER_LOOK = 1024;
var PLACES_PER_LOOK = 16384;
var UNEXPECTED = /* @__PURE__ */ Symbol("unexpected");
var NOT_LAID_OUT = /* @__PURE__ */ Symbol("not laid out");
async function readGraphAnswer(bytes, { pieceBytes = PIECE_BYTES2, budgetMs = 8, now: now2 = () => performance.now(), pause = pauseTask, cancelled = () => false, node = (n2) => n2, nodesRead = () => {
}, whole = true, places: places2 = null } = {}) {
  try {
    return await readLaidOut(bytes, { pieceBytes, budgetMs, now: now2, pause, cancelled, node, nodesRead, placesElsewhere: places2 });
  } catch (error) {
    if (error !== UNEXPECTED) throw error;
  }
  if (!whole) return NOT_LAID_OUT;
  const parsed = await parseInSlices(bytes, { pieceBytes, budgetMs, now: now2, pause });
  if (cancelled()) return null;
  if (Array.isArray(parsed?.nodes)) {
    const { nodes } = parsed;
    const adopt = (from, to) => {
      for (let k = from; k < to; k++) nodes[k] = node(nodes[k]);
    };
    if (!await loopInSlices(nodes.length, 1024, adopt, { budgetMs, now: now2, pause, cancelled })) return null;
    nodesRead();
  }
  return withPlacedEdges(parsed);
}
function withPlacedEdges(answer) {
  const { edges, nodes, relations } = answer ?? {};
  if (!Array.isArray(edges) || typeof edges[0] !== "number" || !Array.isArray(nodes)) return answer;
  const table = createEdgeTable(Math.floor(edges.length / 3));
  const isPlace = (value) => Number.isInteger(value) && value >= 0 && value <= MAX_PLACE;
  for (let k = 0; k + 3 <= edges.length; k += 3) if (isPlace(edges[k]) && isPlace(edges[k + 1]) && isPlace(edges[k + 2])) pushEdge(table, edges[k], edges[k + 1], edges[k + 2]);
  nameEnds(table, nodes, relations);
  return Object.assign(answer, { edges: table });
}
function nameEnds(table, nodes, relations) {
  table.ends = nodes.map(nodeIdOf);
  table.relations = Array.isArray(relations) ? relations.map(String) : [];
  const { source, target, relation } = table;
  let kept = 0;
  for (let k = 0; k < table.count; k++) {
    if (source[k] >= nodes.length || target[k] >= nodes.length || relation[k] >= table.relations.length) continue;
    source[kept] = source[k];
    target[kept] = target[k];
    relation[kept] = relation[k];
    kept++;
  }
  table.count = kept;
}
async function readLaidOut(bytes, { pieceBytes, budgetMs, now: now2, pause, cancelled, node, nodesRead, placesElsewhere }) {
  const n2 = bytes.length;
  const decoder = new TextDecoder();
  const text2 = (from, to) => decoder.decode(bytes.subarray(from, to));
  let sliceStart = now2();
  let stopped = false;
  const breathe = async () => {
    if (now2() - sliceStart < budgetMs) return false;
    await pause();
    sliceStart = now2();
    stopped = cancelled();
    return stopped;
  };
  const space = (p) => {
    while (p < n2 && isSpace(bytes[p])) p++;
    return p;
  };
  const expect = (p, c) => {
    if (bytes[p] !== c) throw UNEXPECTED;
    return p + 1;
  };
  const root = {};
  const seen = /* @__PURE__ */ new Set();
  let places2 = null;
  let at = expect(space(0), OPEN_OBJECT);
  at = space(at);
  if (bytes[at] === CLOSE_OBJECT) throw UNEXPECTED;
  for (; ; ) {
    const keyEnd = stringEnd(bytes, at, n2);
    if (bytes[at] !== QUOTE || keyEnd < 0) throw UNEXPECTED;
    const key = JSON.parse(text2(at, keyEnd));
    if (seen.has(key)) throw UNEXPECTED;
    seen.add(key);
    at = space(expect(space(keyEnd), COLON));
    let value;
    if ((key === "edges" || key === "nodes") && bytes[at] === OPEN_ARRAY) {
      if (key === "edges" && isDigit(bytes[space(at + 1)])) {
        const close = bytes.indexOf(CLOSE_ARRAY, at);
        if (close < 0) throw UNEXPECTED;
        places2 = { open: at, end: close + 1, elsewhere: placesElsewhere?.(bytes.subarray(at, close + 1)) ?? null };
        at = close + 1;
      } else {
        const read = key === "nodes" ? await readItems(at, node) : await readEdges(at);
        if (stopped) return null;
        ({ value, at } = read);
        if (key === "nodes") nodesRead();
      }
    } else {
      const end = valueEnd(bytes, at, n2);
      if (end < 0) throw UNEXPECTED;
      value = JSON.parse(text2(at, end));
      at = end;
    }
    Object.defineProperty(root, key, { value, writable: true, enumerable: true, configurable: true });
    at = space(at);
    if (bytes[at] === CLOSE_OBJECT) break;
    at = space(expect(at, COMMA));
  }
  if (space(at + 1) !== n2 || !seen.has("edges") || !seen.has("nodes")) throw UNEXPECTED;
  if (places2) root.edges = placeTable(await places2.elsewhere) ?? await readPlacesHere(places2);
  if (stopped) return null;
  if (root.edges?.places) nameEnds(root.edges, root.nodes, root.relations);
  return root;
  async function readPlacesHere({ open: open2, end }) {
    const table = createEdgeTable(Math.max(1024, Math.floor(n2 / 16)));
    table.places = true;
    const run = { at: open2 + 1, done: false };
    for (; ; ) {
      readPlaceRun(bytes, run, table, PLACES_PER_LOOK);
      if (run.done) break;
      if (await breathe()) return null;
    }
    if (run.at !== end) throw UNEXPECTED;
    return table;
  }
  function quickCut(at2) {
    for (let p = bytes.indexOf(CLOSE_OBJECT, at2); p >= 0 && p + 3 < n2; p = bytes.indexOf(CLOSE_OBJECT, p + 1)) {
      if (bytes[p + 1] === COMMA && bytes[p + 2] === OPEN_OBJECT && bytes[p + 3] === QUOTE) return p;
    }
    return -1;
  }
  async function readItems(open2, map) {
    const items = [];
    let depth = 0;
    let p = open2;
    let from = open2 + 1;
    let piece = new Uint8Array(0);
    const parsePiece = (to) => {
      if (piece.length < to - from + 2) piece = new Uint8Array(to - from + 2);
      piece[0] = OPEN_ARRAY;
      piece.set(bytes.subarray(from, to), 1);
      piece[to - from + 1] = CLOSE_ARRAY;
      return JSON.parse(decoder.decode(piece.subarray(0, to - from + 2)));
    };
    const takeParsed = (parsed, to) => {
      for (let k = 0; k < parsed.length; k++) items.push(map(parsed[k]));
      from = to + 1;
    };
    const take = (to) => takeParsed(parsePiece(to), to);
    for (let cut = quickCut(from + pieceBytes); cut >= 0; cut = quickCut(from + pieceBytes)) {
      let parsed;
      try {
        parsed = parsePiece(cut + 1);
      } catch (error) {
        if (error instanceof SyntaxError) break;
        throw error;
      }
      takeParsed(parsed, cut + 1);
      p = from;
      depth = 1;
      if (await breathe()) return null;
    }
    for (; ; ) {
      if (p >= n2) throw UNEXPECTED;
      const stop = Math.min(n2, p + SCAN_BYTES2);
      let cut = -1;
      let close = -1;
      for (; p < stop; p++) {
        const c = bytes[p];
        if (c === QUOTE) {
          const end = stringEnd(bytes, p, n2);
          if (end < 0) throw UNEXPECTED;
          p = end - 1;
        } else if (c === OPEN_ARRAY || c === OPEN_OBJECT) depth++;
        else if (c === CLOSE_ARRAY || c === CLOSE_OBJECT) {
          if (--depth === 0) {
            close = p;
            break;
          }
        } else if (c === COMMA && depth === 1 && p - from >= pieceBytes) {
          cut = p++;
          break;
        }
      }
      if (await breathe()) return null;
      if (cut < 0 && close < 0) continue;
      take(cut >= 0 ? cut : close);
      if (close >= 0) return { value: items, at: close + 1 };
      if (await breathe()) return null;
    }
  }
  async function readEdges(open2) {
    const table = createEdgeTable(Math.max(1024, Math.floor(n2 / 96)));
    const decode = (from, to) => decoder.decode(bytes.subarray(from, to));
    const words = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const ends = byteNames(bytes, words, table.ends, decode);
    const relations = byteNames(bytes, words, table.relations, decode);
    let lastFrom = -1;
    let lastTo = -1;
    let lastSource = -1;
    let lastRelationFrom = -1;
    let lastRelationTo = -1;
    let lastRelation = -1;
    const edge = { source: -1, sourceEnd: 0, target: -1, targetEnd: 0, relation: -1, relationEnd: 0 };
    let p = space(open2 + 1);
    if (bytes[p] === CLOSE_ARRAY) return { value: table, at: p + 1 };
    for (let count = 1; ; count++) {
      let end = readSentEdge(bytes, words, p, n2, edge);
      if (end < 0) end = readEdge(bytes, p, n2, edge);
      if (end < 0) {
        const whole = valueEnd(bytes, p, n2);
        if (whole < 0) throw UNEXPECTED;
        addEdgeObjects(table, [JSON.parse(text2(p, whole))], 0, 1);
        p = whole;
      } else {
        let source;
        if (edge.sourceEnd - edge.source === lastTo - lastFrom && sameBytes(bytes, words, edge.source, lastFrom, lastTo - lastFrom)) source = lastSource;
        else {
          source = ends.number(edge.source, edge.sourceEnd);
          lastFrom = edge.source;
          lastTo = edge.sourceEnd;
          lastSource = source;
        }
        const target = ends.number(edge.target, edge.targetEnd);
        let relation;
        if (edge.relation < 0) relation = table.relationNumber("");
        else if (edge.relationEnd - edge.relation === lastRelationTo - lastRelationFrom && sameBytes(bytes, words, edge.relation, lastRelationFrom, lastRelationTo - lastRelationFrom)) relation = lastRelation;
        else {
          relation = relations.number(edge.relation, edge.relationEnd);
          lastRelationFrom = edge.relation;
          lastRelationTo = edge.relationEnd;
          lastRelation = relation;
        }
        pushEdge(table, source, target, relation);
        p = end;
      }
      p = space(p);
      if (bytes[p] === CLOSE_ARRAY) return { value: table, at: p + 1 };
      p = space(expect(p, COMMA));
      if (count % EDGES_PER_LOOK === 0 && await breathe()) return null;
    }
  }
}
function placeTable(read) {
  if (!read) return null;
  return Object.assign(createEdgeTable(1), { source: read.source, target: read.target, relation: read.relation, count: read.count, places: true });
}
function readPlaceRun(bytes, run, table, most) {
  let p = run.at;
  let value = 0;
  let digits = 0;
  let ended = false;
  let j = 0;
  let source = 0;
  let target = 0;
  for (let count = 0; ; ) {
    const c = bytes[p++];
    if (c >= DIGIT_ZERO && c <= DIGIT_NINE) {
      if (ended || digits === 1 && value === 0) throw UNEXPECTED;
      value = value * 10 + (c - DIGIT_ZERO);
      digits++;
      if (value > MAX_PLACE) throw UNEXPECTED;
    } else if (c === COMMA || c === CLOSE_ARRAY) {
      if (digits === 0 || c === CLOSE_ARRAY && j < 2) throw UNEXPECTED;
      if (j === 0) source = value;
      else if (j === 1) target = value;
      else pushEdge(table, source, target, value);
      value = 0;
      digits = 0;
      ended = false;
      if (j < 2) j++;
      else {
        j = 0;
        if (c === CLOSE_ARRAY || ++count === most) {
          run.at = p;
          run.done = c === CLOSE_ARRAY;
          return;
        }
      }
    } else if (isSpace(c)) ended = digits > 0;
    else throw UNEXPECTED;
  }
}
var DIGIT_ZERO = 48;
var DIGIT_NINE = 57;
var isDigit = (c) => c >= DIGIT_ZERO && c <= DIGIT_NINE;
var MAX_PLACE = 2147483647;
var SOURCE = [115, 111, 117, 114, 99, 101];
var TARGET = [116, 97, 114, 103, 101, 116];
var RELATION = [114, 101, 108, 97, 116, 105, 111, 110];
var wordsOf = (text2) => {
  const bytes = new TextEncoder().encode(text2);
  const view2 = new DataView(bytes.buffer);
  const words = [];
  for (let k = 0; k + 4 <= bytes.length; k += 4) words.push(view2.getInt32(k));
  return { length: bytes.length, words, rest: Array.from(bytes.subarray(words.length * 4)) };
};
var BEFORE_RELATION = wordsOf('{"relation":"');
var BEFORE_SOURCE = wordsOf('","source":"');
var BEFORE_TARGET = wordsOf('","target":"');
function matches(bytes, words, p, n2, expected) {
  if (p + expected.length > n2) return false;
  const w = expected.words;
  for (let k = 0; k < w.length; k++) if (words.getInt32(p + 4 * k) !== w[k]) return false;
  const r = expected.rest;
  const at = p + 4 * w.length;
  for (let k = 0; k < r.length; k++) if (bytes[at + k] !== r[k]) return false;
  return true;
}
function plainStringEnd(bytes, p, n2) {
  for (; p < n2; p++) {
    const c = bytes[p];
    if (c === QUOTE) return p;
    if (c === BACKSLASH || c < 32) return -1;
  }
  return -1;
}
function readSentEdge(bytes, words, p, n2, edge) {
  if (!matches(bytes, words, p, n2, BEFORE_RELATION)) return -1;
  const relation = p + BEFORE_RELATION.length;
  const relationEnd = plainStringEnd(bytes, relation, n2);
  if (relationEnd < 0 || !matches(bytes, words, relationEnd, n2, BEFORE_SOURCE)) return -1;
  const source = relationEnd + BEFORE_SOURCE.length;
  const sourceEnd = plainStringEnd(bytes, source, n2);
  if (sourceEnd < 0 || !matches(bytes, words, sourceEnd, n2, BEFORE_TARGET)) return -1;
  const target = sourceEnd + BEFORE_TARGET.length;
  const targetEnd = plainStringEnd(bytes, target, n2);
  if (targetEnd < 0 || targetEnd + 1 >= n2 || bytes[targetEnd + 1] !== CLOSE_OBJECT) return -1;
  edge.relation = relation;
  edge.relationEnd = relationEnd;
  edge.source = source;
  edge.sourceEnd = sourceEnd;
  edge.target = target;
  edge.targetEnd = targetEnd;
  return targetEnd + 2;
}
function isKey(bytes, from, length, name) {
  if (length !== name.length) return false;
  for (let k = 0; k < length; k++) if (bytes[from + k] !== name[k]) return false;
  return true;
}
function readEdge(bytes, p, n2, edge) {
  if (bytes[p] !== OPEN_OBJECT) return -1;
  edge.source = edge.target = edge.relation = -1;
  p++;
  for (; ; ) {
    while (p < n2 && isSpace(bytes[p])) p++;
    if (bytes[p] !== QUOTE) return -1;
    const keyFrom = ++p;
    while (p < n2 && bytes[p] !== QUOTE) {
      if (bytes[p] === BACKSLASH) return -1;
      p++;
    }
    if (p >= n2) return -1;
    const keyLength = p - keyFrom;
    p++;
    while (p < n2 && isSpace(bytes[p])) p++;
    if (bytes[p] !== COLON) return -1;
    p++;
    while (p < n2 && isSpace(bytes[p])) p++;
    const first = bytes[keyFrom];
    const which = first === 115 && isKey(bytes, keyFrom, keyLength, SOURCE) ? 1 : first === 116 && isKey(bytes, keyFrom, keyLength, TARGET) ? 2 : first === 114 && isKey(bytes, keyFrom, keyLength, RELATION) ? 3 : 0;
    if (which === 0) {
      p = valueEnd(bytes, p, n2);
      if (p < 0) return -1;
    } else {
      if (bytes[p] !== QUOTE) return -1;
      const from = ++p;
      p = plainStringEnd(bytes, p, n2);
      if (p < 0) return -1;
      if (which === 1) {
        edge.source = from;
        edge.sourceEnd = p;
      } else if (which === 2) {
        edge.target = from;
        edge.targetEnd = p;
      } else {
        edge.relation = from;
        edge.relationEnd = p;
      }
      p++;
    }
    while (p < n2 && isSpace(bytes[p])) p++;
    if (bytes[p] === CLOSE_OBJECT) break;
    if (bytes[p] !== COMMA) return -1;
    p++;
  }
  return edge.source < 0 || edge.target < 0 ? -1 : p + 1;
}
function stringEnd(bytes, p, n2) {
  for (p++; p < n2; p++) {
    const c = bytes[p];
    if (c === BACKSLASH) p++;
    else if (c === QUOTE) return p + 1;
  }
  return -1;
}
function valueEnd(bytes, p, n2) {
  let depth = 0;
  for (; p < n2; p++) {
    const c = bytes[p];
    if (c === QUOTE) {
      const end = stringEnd(bytes, p, n2);
      if (end < 0) return -1;
      if (depth === 0) return end;
      p = end - 1;
    } else if (c === OPEN_ARRAY || c === OPEN_OBJECT) depth++;
    else if (c === CLOSE_ARRAY || c === CLOSE_OBJECT) {
      if (depth === 0) return p;
      if (--depth === 0) return p + 1;
    } else if (depth === 0 && (c === COMMA || isSpace(c))) return p;
  }
  return depth === 0 ? p : -1;
}
function sameBytes(bytes, words, a, b, length) {
  let k = 0;
  for (; k + 4 <= length; k += 4) if (words.getInt32(a + k) !== words.getInt32(b + k)) return false;
  for (; k < length; k++) if (bytes[a + k] !== bytes[b + k]) return false;
  return true;
}
function byteNames(bytes, words, names, decode) {
  let size = 4096;
  let slots = new Int32Array(size);
  let starts = new Int32Array(1024);
  let lengths = new Int32Array(1024);
  let hashes = new Int32Array(1024);
  let numbers = new Int32Array(1024);
  let count = 0;
  const grow2 = (old) => {
    const made = new Int32Array(old.length * 2);
    made.set(old);
    return made;
  };
  const place = (hash) => {
    let i = hash & size - 1;
    while (slots[i] !== 0) i = i + 1 & size - 1;
    return i;
  };
  const number = (from, to) => {
    const length = to - from;
    let hash = 2166136261 ^ length;
    let k = from;
    for (; k + 4 <= to; k += 4) hash = Math.imul(hash ^ words.getInt32(k), 16777619) ^ hash >>> 15;
    for (; k < to; k++) hash = Math.imul(hash ^ bytes[k], 16777619);
    hash ^= hash >>> 16;
    let i = hash & size - 1;
    for (; ; ) {
      const slot = slots[i];
      if (slot === 0) break;
      const e2 = slot - 1;
      if (hashes[e2] === hash && lengths[e2] === length && sameBytes(bytes, words, starts[e2], from, length)) return numbers[e2];
      i = i + 1 & size - 1;
    }
    if (count === starts.length) {
      starts = grow2(starts);
      lengths = grow2(lengths);
      hashes = grow2(hashes);
      numbers = grow2(numbers);
    }
    const e = count++;
    starts[e] = from;
    lengths[e] = length;
    hashes[e] = hash;
    numbers[e] = names.length;
    names.push(decode(from, to));
    slots[i] = e + 1;
    if (count * 2 > size) {
      size *= 2;
      slots = new Int32Array(size);
      for (let k2 = 0; k2 < count; k2++) slots[place(hashes[k2])] = k2 + 1;
    }
    return numbers[e];
  };
  return { number };
}

// ui-src/graph/graph-reader.js
var WORKER_URL = "graph-worker.js";
var CANCEL_CHECK_MS = 50;
function startGraphReader(url = WORKER_URL) {
  if (typeof Worker !== "function") return Promise.resolve(null);
  return new Promise((resolve) => {
    let worker;
    try {
      worker = new Worker(url);
    } catch {
      resolve(null);
      return;
    }
    worker.onmessage = ({ data }) => {
      if (data?.kind === "ready") resolve(worker);
    };
    worker.onerror = (event) => {
      event.preventDefault?.();
      worker.terminate();
      resolve(null);
    };
  });
}
function readOnReader(worker, bytes, { node = (n2) => n2, cancelled = () => false, helper = null } = {}) {
  const settle = {};
  const nodesRead = new Promise((resolve, reject) => settle.nodes = { resolve, reject });
  const linked = new Promise((resolve, reject) => settle.linked = { resolve, reject });
  const edgesAt = new Promise((resolve, reject) => settle.edgesAt = { resolve, reject });
  linked.catch(() => {
  });
  edgesAt.catch(() => {
  });
  const nodes = [];
  const end = () => {
    clearInterval(watch);
    worker.onmessage = null;
    worker.onerror = null;
    worker.terminate();
  };
  const finish = (nodesValue, linkedValue, edgesAtValue = null) => {
    end();
    settle.nodes.resolve(nodesValue);
    settle.linked.resolve(linkedValue);
    settle.edgesAt.resolve(edgesAtValue);
  };
  const fail = (error) => {
    end();
    settle.nodes.reject(error);
    settle.linked.reject(error);
    settle.edgesAt.reject(error);
  };
  const watch = setInterval(() => {
    if (cancelled()) finish(null, null);
  }, CANCEL_CHECK_MS);
  worker.onerror = (event) => {
    event.preventDefault?.();
    fail(new Error(event.message || "the graph could not be read"));
  };
  worker.onmessage = ({ data }) => {
    if (cancelled()) return finish(null, null);
    try {
      if (data.kind === "nodes") {
        for (const n2 of data.nodes) nodes.push(node(n2));
      } else if (data.kind === "nodes-read") {
        settle.nodes.resolve(nodes);
      } else if (data.kind === "edges") {
        settle.linked.resolve({ edges: data.edges });
      } else if (data.kind === "done") {
        finish(nodes, null, data.edgesAt);
      } else if (data.kind === "places") {
        placesOnHelper(helper, data.bytes, (placed, moved) => worker.postMessage({ placed }, moved));
      } else if (data.kind === "unread") {
        finish([], { bytes: new Uint8Array(data.bytes, data.offset, data.length) });
      } else if (data.kind === "failed") {
        fail(new Error(data.message));
      }
    } catch (error) {
      fail(error);
    }
  };
  worker.postMessage({ bytes: bytes.buffer, offset: bytes.byteOffset, length: bytes.length, helped: helper !== null }, [bytes.buffer]);
  return { nodes: nodesRead, linked, edgesAt };
}
function placesOnHelper(helper, buffer, answer) {
  const heard = ({ data }) => {
    if (data?.kind !== "placed") return;
    stop();
    const { placed } = data;
    answer(placed, placed ? [placed.source.buffer, placed.target.buffer, placed.relation.buffer] : []);
  };
  const failed = (event) => {
    event.preventDefault?.();
    stop();
    answer(null, []);
  };
  const stop = () => {
    helper.removeEventListener("message", heard);
    helper.removeEventListener("error", failed);
  };
  helper.addEventListener("message", heard);
  helper.addEventListener("error", failed);
  helper.postMessage({ places: buffer }, [buffer]);
}
function sortOnReader(worker, { cancelled = () => false } = {}) {
  let resolve;
  const order = new Promise((settle) => resolve = settle);
  const end = (value) => {
    clearInterval(watch);
    worker.onmessage = null;
    worker.onerror = null;
    worker.terminate();
    resolve(value);
  };
  const watch = setInterval(() => {
    if (cancelled()) end(null);
  }, CANCEL_CHECK_MS);
  worker.onerror = (event) => {
    event.preventDefault?.();
    end(null);
  };
  worker.onmessage = ({ data }) => {
    if (data?.kind === "order") end(data.order);
  };
  return {
    add: (labels) => worker.postMessage({ labels, last: false }),
    end(labels = []) {
      worker.postMessage({ labels, last: true });
      return order;
    }
  };
}

// ui-src/graph/raster.js
var wordOf = (bytes) => new Uint32Array(new Uint8Array(bytes).buffer)[0];
function createRaster(width, height, data = new Uint8ClampedArray(width * height * 4)) {
  return { width, height, data, pixels: new Uint32Array(data.buffer, data.byteOffset, width * height), cover: new Uint8Array(width * height) };
}
function clearRaster(raster) {
  raster.pixels.fill(0);
  raster.cover.fill(0);
}
function parseColour(text2) {
  const hex = /^#([0-9a-f]{6})$/i.exec(text2);
  if (hex) {
    const v = parseInt(hex[1], 16);
    return { r: v >> 16, g: v >> 8 & 255, b: v & 255, a: 1 };
  }
  const rgba = /^rgba?\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)\s*(?:,\s*([\d.]+)\s*)?\)$/i.exec(text2);
  if (!rgba) throw new Error("not a colour: " + text2);
  return { r: Number(rgba[1]), g: Number(rgba[2]), b: Number(rgba[3]), a: rgba[4] === void 0 ? 1 : Number(rgba[4]) };
}
function blend(pixels, i, rb, ga, k) {
  const p = pixels[i];
  const keep = 256 - k;
  pixels[i] = ((p & 16711935) * keep + rb * k >>> 8 & 16711935 | (p >>> 8 & 16711935) * keep + ga * k & 4278255360) >>> 0;
}
function lanes({ r, g, b }) {
  const word = wordOf([r, g, b, 255]);
  return { rb: word & 16711935, ga: word >>> 8 & 16711935 };
}
function coverLines(raster, links, numbers, from, to, view2, lineWidth) {
  const { width, height, cover } = raster;
  const { source, target, nodes } = links;
  const { zoom: zoom2, panX, panY } = view2;
  const half = lineWidth * zoom2 / 2;
  const reach = half + 1;
  for (let k = from; k < to; k++) {
    const a = nodes[source[numbers[k]]];
    const b = nodes[target[numbers[k]]];
    let x0 = a.x * zoom2 + panX;
    let y0 = a.y * zoom2 + panY;
    let x1 = b.x * zoom2 + panX;
    let y1 = b.y * zoom2 + panY;
    const dx = x1 - x0;
    const dy = y1 - y0;
    span2[0] = 0;
    span2[1] = 1;
    if (!clip(-dx, x0 + reach) || !clip(dx, width + reach - x0) || !clip(-dy, y0 + reach) || !clip(dy, height + reach - y0)) continue;
    const t0 = span2[0];
    const t1 = span2[1];
    x1 = x0 + dx * t1;
    y1 = y0 + dy * t1;
    x0 += dx * t0;
    y0 += dy * t0;
    const length = Math.hypot(dx, dy);
    if (length === 0) continue;
    if (Math.abs(dx) >= Math.abs(dy)) coverRun(cover, width, height, x0, y0, x1, y1, Math.abs(dx) / length, half, false);
    else coverRun(cover, height, width, y0, x0, y1, x1, Math.abs(dy) / length, half, true);
  }
}
var span2 = new Float64Array(2);
function clip(p, q) {
  if (p === 0) return q >= 0;
  const t = q / p;
  if (p < 0) {
    if (t > span2[1]) return false;
    if (t > span2[0]) span2[0] = t;
  } else {
    if (t < span2[0]) return false;
    if (t < span2[1]) span2[1] = t;
  }
  return true;
}
function coverRun(cover, uSize, vSize, u0, v0, u1, v1, cos, half, swapped) {
  if (u1 < u0) {
    [u0, u1] = [u1, u0];
    [v0, v1] = [v1, v0];
  }
  const slope = u1 === u0 ? 0 : (v1 - v0) / (u1 - u0);
  const spread = (half + 0.5) / cos;
  const first = Math.max(0, Math.floor(u0));
  const last = Math.min(uSize - 1, Math.floor(u1));
  for (let u = first; u <= last; u++) {
    const centre = v0 + (u + 0.5 - u0) * slope;
    const vFirst = Math.max(0, Math.floor(centre - spread));
    const vLast = Math.min(vSize - 1, Math.floor(centre + spread));
    for (let v = vFirst; v <= vLast; v++) {
      const d = Math.abs(v + 0.5 - centre) * cos;
      const share = Math.min(d + 0.5, half) - Math.max(d - 0.5, -half);
      if (share <= 0) continue;
      const c = share >= 1 ? 255 : share * 255 + 0.5 | 0;
      const i = swapped ? u * vSize + v : v * uSize + u;
      if (c > cover[i]) cover[i] = c;
    }
  }
}
function blendCover(raster, colour, rowFrom, rowTo) {
  const { width, pixels, cover } = raster;
  const { rb, ga } = lanes(colour);
  const strength = colour.a * 256;
  for (let i = rowFrom * width, end = rowTo * width; i < end; i++) {
    const c = cover[i];
    if (c === 0) continue;
    cover[i] = 0;
    blend(pixels, i, rb, ga, (c * strength + 127) / 255 | 0);
  }
}
function fillCircles(raster, nodes, from, to, view2, colour, alpha) {
  const { width, height, pixels } = raster;
  const { zoom: zoom2, panX, panY } = view2;
  const { rb, ga } = lanes(colour);
  const full2 = Math.round(alpha * 256);
  for (let k = from; k < to; k++) {
    const n2 = nodes[k];
    const cx = n2.x * zoom2 + panX;
    const cy = n2.y * zoom2 + panY;
    const r = n2.radius * zoom2;
    const outer = r + 0.5;
    if (cx + outer < 0 || cy + outer < 0 || cx - outer > width || cy - outer > height) continue;
    const inner = Math.max(0, r - 0.5);
    const yFirst = Math.max(0, Math.floor(cy - outer));
    const yLast = Math.min(height - 1, Math.floor(cy + outer));
    for (let y = yFirst; y <= yLast; y++) {
      const dy = y + 0.5 - cy;
      const dy2 = dy * dy;
      if (dy2 >= outer * outer) continue;
      const reach = Math.sqrt(outer * outer - dy2);
      const xFirst = Math.max(0, Math.ceil(cx - reach - 0.5));
      const xLast = Math.min(width - 1, Math.floor(cx + reach - 0.5));
      const core = dy2 < inner * inner ? Math.sqrt(inner * inner - dy2) : -1;
      const row = y * width;
      for (let x = xFirst; x <= xLast; x++) {
        const dx = x + 0.5 - cx;
        if (core >= 0 && dx >= -core && dx <= core) {
          blend(pixels, row + x, rb, ga, full2);
          continue;
        }
        const inside = outer - Math.sqrt(dx * dx + dy2);
        if (inside <= 0) continue;
        blend(pixels, row + x, rb, ga, inside >= 1 ? full2 : inside * full2 + 0.5 | 0);
      }
    }
  }
}
function unpremultiply(raster, rowFrom, rowTo) {
  const { width, data } = raster;
  for (let i = rowFrom * width * 4, end = rowTo * width * 4; i < end; i += 4) {
    const a = data[i + 3];
    if (a === 0 || a === 255) continue;
    const scale = 255 / a;
    data[i] *= scale;
    data[i + 1] *= scale;
    data[i + 2] *= scale;
  }
}

// ui-src/graph/graph-paint.js
var DIRECT_LIMIT = 6e3;
var LINES_PER_LOOK = 256;
var CIRCLES_PER_LOOK = 1024;
var ROWS_PER_LOOK = 64;
var LABELS_PER_LOOK = 200;
function createPainter(canvas) {
  let job = null;
  let raster = null;
  let image = null;
  let labelLayer = null;
  const labelsFor = (view2) => {
    labelLayer ??= document.createElement("canvas");
    if (labelLayer.width !== canvas.width || labelLayer.height !== canvas.height) Object.assign(labelLayer, { width: canvas.width, height: canvas.height });
    const ctx = labelLayer.getContext("2d", { willReadFrequently: true });
    clearFor(ctx, labelLayer, view2);
    return ctx;
  };
  const rasterFor = () => {
    if (!raster || raster.width !== canvas.width || raster.height !== canvas.height) {
      image = new ImageData(Math.max(1, canvas.width), Math.max(1, canvas.height));
      raster = createRaster(image.width, image.height, image.data);
    } else clearRaster(raster);
    return raster;
  };
  return {
    busy: () => job !== null,
    // Starts the drawing of the planner's plan under view ({ zoom, panX,
    // panY }); the plan itself may take slices (createFramePlanner).
    start(planner, view2) {
      job = { planner, view: view2, plan: null, steps: null, next: 0, at: 0 };
    },
    // Plans and paints while hasTime() allows; shows the drawing once
    // complete: the links and circles from the raster, the selected node by
    // the canvas, then the labels' layer.
    proceed(hasTime) {
      if (!job) return;
      if (!job.steps) {
        const plan = job.planner.run(hasTime);
        if (!plan) return;
        if (shapeCount(plan) <= DIRECT_LIMIT) {
          const ctx2 = canvas.getContext("2d");
          clearFor(ctx2, canvas, job.view);
          for (const piece of paintPieces(plan, Infinity)) paintPiece(ctx2, piece, plan.links);
          job = null;
          return;
        }
        job.plan = plan;
        job.steps = rasterSteps(plan, rasterFor(), job.view);
        if (plan.labels.length) {
          const ctx2 = labelsFor(job.view);
          job.steps.push({ count: plan.labels.length, size: LABELS_PER_LOOK, run: (from, to) => (paintPiece(ctx2, { kind: "labels", items: plan.labels.slice(from, to) }), ctx2.getImageData(0, 0, 1, 1)) });
        }
      }
      while (job.next < job.steps.length) {
        const step = job.steps[job.next];
        while (job.at < step.count) {
          if (!hasTime()) return;
          const to = Math.min(step.count, job.at + step.size);
          step.run(job.at, to);
          job.at = to;
        }
        job.next++;
        job.at = 0;
      }
      const ctx = canvas.getContext("2d");
      ctx.putImageData(image, 0, 0);
      ctx.setTransform(job.view.zoom, 0, 0, job.view.zoom, job.view.panX, job.view.panY);
      for (const piece of paintPieces({ ...job.plan, edges: [], litEdges: [], circles: [], labels: [] }, Infinity)) paintPiece(ctx, piece, job.plan.links);
      if (job.plan.labels.length) {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.globalAlpha = 1;
        ctx.drawImage(labelLayer, 0, 0);
      }
      job = null;
    },
    cancel() {
      job = null;
    }
  };
}
function rasterSteps(plan, raster, view2) {
  const steps = [];
  const rows2 = (run) => steps.push({ count: raster.height, size: ROWS_PER_LOOK, run });
  for (const [numbers, style] of [
    [plan.edges, EDGE_STYLE],
    [plan.litEdges, LIT_EDGE_STYLE]
  ]) {
    if (numbers.length === 0) continue;
    const colour = parseColour(style.color);
    steps.push({ count: numbers.length, size: LINES_PER_LOOK, run: (from, to) => coverLines(raster, plan.links, numbers, from, to, view2, style.width) });
    rows2((from, to) => blendCover(raster, colour, from, to));
  }
  for (const group of plan.circles) {
    const colour = parseColour(group.color);
    steps.push({ count: group.nodes.length, size: CIRCLES_PER_LOOK, run: (from, to) => fillCircles(raster, group.nodes, from, to, view2, colour, group.alpha) });
  }
  rows2((from, to) => unpremultiply(raster, from, to));
  return steps;
}
function clearFor(ctx, target, view2) {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.clearRect(0, 0, target.width, target.height);
  ctx.setTransform(view2.zoom, 0, 0, view2.zoom, view2.panX, view2.panY);
}
function paintPiece(ctx, piece, links) {
  if (piece.kind === "edges") {
    const { source, target, nodes } = links;
    ctx.globalAlpha = 1;
    ctx.strokeStyle = piece.style.color;
    ctx.lineWidth = piece.style.width;
    ctx.beginPath();
    for (const k of piece.items) {
      const a = nodes[source[k]];
      const b = nodes[target[k]];
      ctx.moveTo(a.x, a.y);
      ctx.lineTo(b.x, b.y);
    }
    ctx.stroke();
  } else if (piece.kind === "circles") {
    ctx.globalAlpha = piece.style.alpha;
    ctx.fillStyle = piece.style.color;
    for (const n2 of piece.items) {
      ctx.beginPath();
      ctx.arc(n2.x, n2.y, n2.radius, 0, Math.PI * 2);
      ctx.fill();
    }
  } else if (piece.kind === "selected") {
    const { node, radius, alpha } = piece.items[0];
    ctx.globalAlpha = alpha;
    ctx.fillStyle = node.color;
    ctx.beginPath();
    ctx.arc(node.x, node.y, radius, 0, Math.PI * 2);
    ctx.fill();
    ctx.strokeStyle = "#0284c7";
    ctx.lineWidth = 2.5;
    ctx.stroke();
  } else {
    ctx.globalAlpha = 1;
    ctx.font = "10px sans-serif";
    ctx.textAlign = "center";
    ctx.fillStyle = "#6b7280";
    for (const label of piece.items) ctx.fillText(label.text, label.x, label.y);
  }
}

// ui-src/graph/pace.js
var FRAME_BUDGET_MS = 8;
var RESTING_FRAME_BUDGET_MS = 16;
var SETTLE_MS = 4200;
var NUDGE_SETTLE_MS = 1500;
var REST_SPEED = 0.05;
var APPROXIMATE_FROM = 2e3;
var LABEL_LIMIT = 1500;
var EDGE_LIMIT = 12e3;
var LIST_PAGE = 100;
function motionAt(elapsed, length) {
  const t = elapsed / length;
  if (t >= 1) return 0;
  if (t <= 0.4) return 1;
  const left = (1 - t) / 0.6;
  return left * left;
}
function isAtRest(motion, longestMove) {
  return motion === 0 || longestMove < REST_SPEED;
}
function useApproximateRepulsion(nodeCount) {
  return nodeCount >= APPROXIMATE_FROM;
}

// ui-src/graph/far-field.js
var THETA = 0.9;
var THETA_SQUARED = THETA * THETA;
var MAX_DEPTH = 24;
var EMPTY = -1;
var SMALL_HALF = 12;
function addToFarField(tree, from, to) {
  for (let i = from; i < to; i++) insert(tree, 0, i, 0);
}
function startFarField(xs, ys, n2, spent = null) {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (let i = 0; i < n2; i++) {
    if (xs[i] < minX) minX = xs[i];
    if (xs[i] > maxX) maxX = xs[i];
    if (ys[i] < minY) minY = ys[i];
    if (ys[i] > maxY) maxY = ys[i];
  }
  const half = Math.max(maxX - minX, maxY - minY, 1) / 2 + 1;
  const tree = spent && spent.next.length >= n2 ? clearTree(spent) : newTree(Math.max(64, n2 >> 1));
  tree.next = tree.next?.length >= n2 ? tree.next.fill(EMPTY, 0, n2) : new Int32Array(n2).fill(EMPTY);
  tree.xs = xs;
  tree.ys = ys;
  addCell(tree, (minX + maxX) / 2, (minY + maxY) / 2, half);
  return tree;
}
function newTree(capacity) {
  return {
    count: 0,
    capacity,
    child: new Int32Array(capacity * 4).fill(EMPTY),
    cx: new Float64Array(capacity),
    cy: new Float64Array(capacity),
    half: new Float64Array(capacity),
    mass: new Float64Array(capacity),
    sumX: new Float64Array(capacity),
    sumY: new Float64Array(capacity)
  };
}
function clearTree(tree) {
  tree.child.fill(EMPTY, 0, tree.count * 4);
  for (const key of ["mass", "sumX", "sumY"]) tree[key].fill(0, 0, tree.count);
  tree.count = 0;
  return tree;
}
function grow(tree) {
  const capacity = tree.capacity * 2;
  const widen = (old, Type, size, fill) => {
    const made = new Type(size);
    if (fill !== void 0) made.fill(fill);
    made.set(old);
    return made;
  };
  tree.child = widen(tree.child, Int32Array, capacity * 4, EMPTY);
  for (const key of ["cx", "cy", "half", "mass", "sumX", "sumY"]) tree[key] = widen(tree[key], Float64Array, capacity);
  tree.capacity = capacity;
}
function addCell(tree, cx, cy, half) {
  if (tree.count === tree.capacity) grow(tree);
  const c = tree.count++;
  tree.cx[c] = cx;
  tree.cy[c] = cy;
  tree.half[c] = half;
  return c;
}
function quadrant(tree, cell2, x, y) {
  return (x >= tree.cx[cell2] ? 1 : 0) + (y >= tree.cy[cell2] ? 2 : 0);
}
function insert(tree, cell2, i, depth) {
  const x = tree.xs[i];
  const y = tree.ys[i];
  for (; ; ) {
    tree.mass[cell2] += 1;
    tree.sumX[cell2] += x;
    tree.sumY[cell2] += y;
    const slot = cell2 * 4 + quadrant(tree, cell2, x, y);
    const held = tree.child[slot];
    if (held === EMPTY) {
      tree.child[slot] = -i - 2;
      return;
    }
    if (held >= 0) {
      cell2 = held;
      depth++;
      continue;
    }
    if (depth >= MAX_DEPTH) {
      tree.next[i] = -held - 2;
      tree.child[slot] = -i - 2;
      return;
    }
    const q = slot - cell2 * 4;
    const h = tree.half[cell2] / 2;
    const made = addCell(tree, tree.cx[cell2] + (q & 1 ? h : -h), tree.cy[cell2] + (q & 2 ? h : -h), h);
    tree.child[slot] = made;
    for (let j = -held - 2; j !== EMPTY; ) {
      const after = tree.next[j];
      tree.next[j] = EMPTY;
      insert(tree, made, j, depth + 1);
      j = after;
    }
    cell2 = made;
    depth++;
  }
}
function repelFrom(tree, from, to, vxs, vys, scale, range) {
  const RANGE_SQUARED2 = range * range;
  const { xs, ys, child, cx, cy, half, mass, sumX, sumY, next } = tree;
  const stack = new Int32Array(MAX_DEPTH * 4 + 8);
  for (let i = from; i < to; i++) {
    const x = xs[i];
    const y = ys[i];
    let vx = 0;
    let vy = 0;
    let top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const cell2 = stack[--top];
      const h = half[cell2];
      const gapX = Math.max(Math.abs(x - cx[cell2]) - h, 0);
      const gapY = Math.max(Math.abs(y - cy[cell2]) - h, 0);
      if (gapX * gapX + gapY * gapY >= RANGE_SQUARED2) continue;
      const m = mass[cell2];
      const dx = sumX[cell2] / m - x;
      const dy = sumY[cell2] / m - y;
      const squared = dx * dx + dy * dy;
      const reachX = Math.abs(x - cx[cell2]) + h;
      const reachY = Math.abs(y - cy[cell2]) + h;
      const whole = reachX * reachX + reachY * reachY < RANGE_SQUARED2;
      const inside = gapX === 0 && gapY === 0;
      if ((whole || h < SMALL_HALF) && !inside && 4 * h * h < THETA_SQUARED * squared) {
        const f = scale(dx, dy);
        vx -= dx * f * m;
        vy -= dy * f * m;
        continue;
      }
      for (let q = 0; q < 4; q++) {
        const held = child[cell2 * 4 + q];
        if (held >= 0) stack[top++] = held;
        else if (held !== EMPTY)
          for (let j = -held - 2; j !== EMPTY; j = next[j]) {
            if (j === i) continue;
            let px = xs[j] - x;
            const py = ys[j] - y;
            if (px === 0 && py === 0) px = j > i ? 1 : -1;
            const f = scale(px, py);
            vx -= px * f;
            vy -= py * f;
          }
      }
    }
    vxs[i] += vx;
    vys[i] += vy;
  }
}

// ui-src/graph/simulation.js
var REPULSION_RANGE = 250;
var REPULSION = 0.15;
var SPRING_LENGTH = 90;
var SPRING = 0.02;
var CENTRE_PULL = 1e-3;
var DAMPING = 0.85;
var MAX_SPEED = 40;
var RANGE_SQUARED = REPULSION_RANGE * REPULSION_RANGE;
function pushScale(dx, dy) {
  const squared = dx * dx + dy * dy;
  if (squared >= RANGE_SQUARED) return 0;
  const d = Math.max(1, Math.sqrt(squared));
  const inverse = 1 / d;
  return (REPULSION_RANGE - d) * inverse * REPULSION * inverse;
}
function repelGrid(nodes) {
  const n2 = nodes.length;
  if (n2 < 2) return;
  const xs = Float64Array.from(nodes, (node) => node.x);
  const ys = Float64Array.from(nodes, (node) => node.y);
  const vxs = Float64Array.from(nodes, (node) => node.vx);
  const vys = Float64Array.from(nodes, (node) => node.vy);
  const { cellOf, cellXs, cellYs, start, items, around } = gridCells(xs, ys);
  const cellCount = around.length;
  const cursor = start.slice(0, cellCount);
  const heads = new Int32Array(9);
  const partners = new Int32Array(n2);
  const ends = new Int32Array(9);
  const push = (j, state3) => {
    let dx = xs[j] - state3.x;
    const dy = ys[j] - state3.y;
    if (dx === 0 && dy === 0) dx = 1;
    const f = pushScale(dx, dy);
    if (f === 0) return;
    const px = dx * f;
    const py = dy * f;
    state3.vx -= px;
    state3.vy -= py;
    vxs[j] += px;
    vys[j] += py;
  };
  const state2 = { x: 0, y: 0, vx: 0, vy: 0 };
  for (let i = 0; i < n2; i++) {
    const own = cellOf[i];
    cursor[own]++;
    let runs = 0;
    let candidates = 0;
    for (const c of around[own]) {
      let at = cursor[c];
      const end = start[c + 1];
      while (at < end && items[at] <= i) at++;
      cursor[c] = at;
      if (at < end) {
        heads[runs] = at;
        ends[runs] = end;
        runs++;
        candidates += end - at;
      }
    }
    state2.x = xs[i];
    state2.y = ys[i];
    state2.vx = vxs[i];
    state2.vy = vys[i];
    if (candidates * 4 > n2 - i) {
      const cx = cellXs[i];
      const cy = cellYs[i];
      for (let j = i + 1; j < n2; j++) {
        const ox = cellXs[j] - cx;
        const oy = cellYs[j] - cy;
        if (ox <= 1 && ox >= -1 && oy <= 1 && oy >= -1) push(j, state2);
      }
    } else {
      let count = 0;
      for (let r = 0; r < runs; r++)
        for (let at = heads[r]; at < ends[r]; at++) {
          const j = items[at];
          const dx = xs[j] - state2.x;
          const dy = ys[j] - state2.y;
          if (dx * dx + dy * dy < RANGE_SQUARED || dx === 0 && dy === 0) partners[count++] = j;
        }
      if (runs > 1) sortPrefix(partners, count);
      for (let k = 0; k < count; k++) push(partners[k], state2);
    }
    vxs[i] = state2.vx;
    vys[i] = state2.vy;
  }
  for (let i = 0; i < n2; i++) {
    nodes[i].vx = vxs[i];
    nodes[i].vy = vys[i];
  }
}
function gridCells(xs, ys) {
  const n2 = xs.length;
  const cellOf = new Int32Array(n2);
  const cellXs = new Int32Array(n2);
  const cellYs = new Int32Array(n2);
  const cellIds = /* @__PURE__ */ new Map();
  const cellKeys = [];
  const counts = [];
  for (let i = 0; i < n2; i++) {
    const cx = Math.floor(xs[i] / REPULSION_RANGE);
    const cy = Math.floor(ys[i] / REPULSION_RANGE);
    const key = cellKey(cx, cy);
    let c = cellIds.get(key);
    if (c === void 0) {
      c = cellKeys.length;
      cellIds.set(key, c);
      cellKeys.push([cx, cy]);
      counts.push(0);
    }
    cellOf[i] = c;
    cellXs[i] = cx;
    cellYs[i] = cy;
    counts[c]++;
  }
  const cellCount = cellKeys.length;
  const start = new Int32Array(cellCount + 1);
  for (let c = 0; c < cellCount; c++) start[c + 1] = start[c] + counts[c];
  const items = new Int32Array(n2);
  const fill = start.slice(0, cellCount);
  for (let i = 0; i < n2; i++) items[fill[cellOf[i]]++] = i;
  const around = cellKeys.map(([cx, cy]) => {
    const list2 = [];
    for (let ox = -1; ox <= 1; ox++)
      for (let oy = -1; oy <= 1; oy++) {
        const c = cellIds.get(cellKey(cx + ox, cy + oy));
        if (c !== void 0) list2.push(c);
      }
    return list2;
  });
  return { cellOf, cellXs, cellYs, start, items, around };
}
function sortPrefix(list2, count) {
  if (count > 48) {
    list2.subarray(0, count).sort();
    return;
  }
  for (let k = 1; k < count; k++) {
    const value = list2[k];
    let at = k - 1;
    while (at >= 0 && list2[at] > value) {
      list2[at + 1] = list2[at];
      at--;
    }
    list2[at + 1] = value;
  }
}
var cellKey = (cx, cy) => cx * 2097152 + cy;
function pullSprings(links, from = 0, to = links.count) {
  const { source, target, nodes } = links;
  for (let k = from; k < to; k++) {
    const a = nodes[source[k]];
    const b = nodes[target[k]];
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const d = Math.max(1, Math.sqrt(dx * dx + dy * dy));
    const f = (d - SPRING_LENGTH) * SPRING;
    const fx = dx / d * f;
    const fy = dy / d * f;
    a.vx += fx;
    a.vy += fy;
    b.vx -= fx;
    b.vy -= fy;
  }
}
function moveNodes(nodes, { centreX, centreY, dragged = null, motion = 1 }) {
  let longest = 0;
  for (const node of nodes) {
    if (node === dragged) continue;
    node.vx = (node.vx + (centreX - node.x) * CENTRE_PULL) * DAMPING;
    node.vy = (node.vy + (centreY - node.y) * CENTRE_PULL) * DAMPING;
    let speed = Math.sqrt(node.vx * node.vx + node.vy * node.vy);
    if (speed > MAX_SPEED) {
      node.vx = node.vx / speed * MAX_SPEED;
      node.vy = node.vy / speed * MAX_SPEED;
      speed = MAX_SPEED;
    }
    node.x += node.vx * motion;
    node.y += node.vy * motion;
    if (speed * motion > longest) longest = speed * motion;
  }
  return longest;
}
var NODE_SLICE2 = 32;
var TREE_SLICE = 4096;
var COPY_SLICE = 16384;
var EDGE_SLICE2 = 16384;
var START = 0;
var COPY = 1;
var TREE = 2;
var REPEL = 3;
var SPRINGS = 4;
var SUMMED = 5;
var arrays = { n: -1, xs: null, ys: null, vxs: null, vys: null, tree: null };
function arraysFor(n2) {
  if (arrays.n !== n2) Object.assign(arrays, { n: n2, xs: new Float64Array(n2), ys: new Float64Array(n2), vxs: new Float64Array(n2), vys: new Float64Array(n2) });
  return arrays;
}
function createStep(nodes, links, { approximate = false } = {}) {
  let phase = START;
  let at = 0;
  let tree = null;
  let vxs = null;
  let vys = null;
  const n2 = nodes.length;
  const run = (hasTime) => {
    if (phase === START) {
      if (approximate) {
        arraysFor(n2);
        ({ vxs, vys } = arrays);
        phase = COPY;
      } else {
        repelGrid(nodes);
        phase = SPRINGS;
      }
      at = 0;
    }
    while (phase === COPY) {
      if (at > 0 && !hasTime()) return false;
      const { xs, ys } = arrays;
      const to = Math.min(n2, at + COPY_SLICE);
      for (let i = at; i < to; i++) {
        const node = nodes[i];
        xs[i] = node.x;
        ys[i] = node.y;
        vxs[i] = node.vx;
        vys[i] = node.vy;
      }
      at = to;
      if (at === n2) {
        tree = startFarField(xs, ys, n2, arrays.tree);
        arrays.tree = tree;
        phase = TREE;
        at = 0;
      }
    }
    while (phase === TREE) {
      if (!hasTime()) return false;
      const to = Math.min(n2, at + TREE_SLICE);
      addToFarField(tree, at, to);
      at = to;
      if (at === n2) {
        phase = REPEL;
        at = 0;
      }
    }
    while (phase === REPEL) {
      if (!hasTime()) return false;
      const to = Math.min(n2, at + NODE_SLICE2);
      repelFrom(tree, at, to, vxs, vys, pushScale, REPULSION_RANGE);
      at = to;
      if (at === n2) {
        for (let i = 0; i < n2; i++) {
          nodes[i].vx = vxs[i];
          nodes[i].vy = vys[i];
        }
        tree = vxs = vys = null;
        phase = SPRINGS;
        at = 0;
      }
    }
    while (phase === SPRINGS) {
      if (at > 0 && !hasTime()) return false;
      const to = Math.min(links.count, at + EDGE_SLICE2);
      pullSprings(links, at, to);
      at = to;
      if (at === links.count) phase = SUMMED;
    }
    return true;
  };
  return { run, finish: (options2) => moveNodes(nodes, options2) };
}

// ui-src/graph/view-math.js
var ZOOM_MIN2 = 0.2;
var ZOOM_MAX2 = 4;
var ZOOM_BUTTON = 1.2;
var WHEEL_IN = 1.1;
var WHEEL_OUT = 0.9;
var HIT_SLACK = 4;
function zoomAbout(view2, factor, mx, my) {
  const zoom2 = Math.min(ZOOM_MAX2, Math.max(ZOOM_MIN2, view2.zoom * factor));
  const ratio = zoom2 / view2.zoom;
  return { zoom: zoom2, panX: mx - ratio * (mx - view2.panX), panY: my - ratio * (my - view2.panY) };
}
function centreOn(view2, node, width, height) {
  return { panX: width / 2 - node.x * view2.zoom, panY: height / 2 - node.y * view2.zoom };
}
function worldCentre(view2, width, height) {
  return { x: width / 2 / view2.zoom - view2.panX / view2.zoom, y: height / 2 / view2.zoom - view2.panY / view2.zoom };
}
function toWorld(view2, sx, sy) {
  return { x: (sx - view2.panX) / view2.zoom, y: (sy - view2.panY) / view2.zoom };
}
function hitNode(nodes, x, y) {
  for (const node of nodes) {
    const r = node.radius + HIT_SLACK;
    const dx = node.x - x;
    const dy = node.y - y;
    if (dx * dx + dy * dy <= r * r) return node;
  }
  return null;
}

// ui-src/graph/graph-view.js
var noEdges = { count: 0, source: new Int32Array(0), target: new Int32Array(0), relation: new Int32Array(0), relations: [] };
var graphState = {
  nodeById: /* @__PURE__ */ new Map(),
  // the values of nodeById, in the graph's order
  nodes: [],
  edges: noEdges,
  filteredNodes: [],
  filteredEdges: { count: 0, source: noEdges.source, target: noEdges.target, nodes: [] },
  filters: newFilters(),
  selectedId: null,
  highlighted: null,
  panX: 0,
  panY: 0,
  zoom: 1,
  wired: false,
  width: 800,
  height: 600,
  dragged: null,
  // every node sorted by label, made once per graph: the list's order
  byLabel: [],
  // node id to its number in nodes, and the edges at each (edgesAtNode)
  indexById: /* @__PURE__ */ new Map(),
  edgesAt: null
};
var layout = { running: false, step: null, startedAt: 0, length: SETTLE_MS, dirty: false };
var painter = null;
var openedAt = 0;
var canvasWired = false;
var resizeObserver = null;
function areaSize() {
  const wrap = $("graph-canvas-wrap");
  const w = wrap.clientWidth;
  const h = wrap.clientHeight;
  return w && h ? { w, h } : { w: 800, h: 600 };
}
function openGraphPage() {
  openedAt = performance.now();
  showView("graph");
  $("graph-zoom-in").onclick = () => zoomGraph(ZOOM_BUTTON);
  $("graph-zoom-out").onclick = () => zoomGraph(1 / ZOOM_BUTTON);
  $("graph-zoom-reset").onclick = resetGraphView;
  return loadGraphData();
}
var loadCount = 0;
var loading2 = false;
async function loadGraphData() {
  const load = ++loadCount;
  loading2 = true;
  runtime.graphAtRest = false;
  try {
    await loadAndStart(load);
  } finally {
    if (load === loadCount) loading2 = false;
  }
}
async function loadAndStart(load) {
  $("graph-summary").textContent = "Loading graph…";
  const cancelled = () => load !== loadCount || runtime.view !== "graph";
  let built;
  try {
    built = await readAndBuild(cancelled);
  } catch (err) {
    console.error("Failed to load note graph:", err);
    toast("Failed to load note graph", true);
    return;
  }
  if (cancelled() || built === null) return;
  if (built === NO_GRAPH) {
    $("graph-summary").textContent = "0 nodes";
    return;
  }
  Object.assign(graphState, built.graph);
  built.edgesAt?.then((edgesAt) => {
    if (edgesAt && graphState.edges === built.graph.edges) graphState.edgesAt = edgesAt;
  });
  await applyGraphFiltersInSlices(built.slice);
  if (cancelled()) return;
  if (!graphState.wired) wireGraphControls();
  await new Promise((resolve) => requestAnimationFrame(() => pauseTask().then(resolve)));
  if (cancelled()) return;
  startGraphSimulation();
}
var LABELS_PER_MESSAGE = 4096;
var NO_GRAPH = /* @__PURE__ */ Symbol("no graph");
async function readAndBuild(cancelled) {
  const reader = startGraphReader();
  const helper = startGraphReader();
  const sorter = startGraphReader();
  let raw;
  try {
    raw = await call("get_note_graph", GRAPH_ARGS, { bytes: true });
  } finally {
    if (!(raw instanceof Uint8Array)) for (const started of [reader, helper, sorter]) started.then((worker2) => worker2?.terminate());
  }
  const worker = raw instanceof Uint8Array ? await reader : null;
  if (worker) {
    const sorting = await sorter;
    const builder = newGraphBuilder({ nodes: [] }, { adopted: true, withEdges: false });
    const toSort = sorting ? sortOnReader(sorting, { cancelled }) : null;
    let labels = [];
    const arrived = (n2) => {
      const node = builder.add(adoptNode(n2));
      if (!toSort) return node;
      labels.push(node.label);
      if (labels.length === LABELS_PER_MESSAGE) {
        toSort.add(labels);
        labels = [];
      }
      return node;
    };
    const helping = await helper;
    const read = readOnReader(worker, raw, { cancelled, node: arrived, helper: helping });
    const helped = () => helping?.terminate();
    read.linked.then(helped, helped);
    const nodes = await read.nodes;
    if (nodes === null) {
      sorting?.terminate();
      return null;
    }
    const order = toSort ? toSort.end(labels) : null;
    const built = await buildGraphInSlices({ nodes }, cancelled, { builder, linked: read.linked, order });
    if (!built?.unread) return built && { ...built, edgesAt: read.edgesAt };
    raw = built.unread;
  }
  const adopted = raw instanceof Uint8Array;
  if (adopted) raw = await readGraphAnswer(raw, { cancelled, node: adoptNode });
  else raw = withPlacedEdges(raw);
  if (cancelled()) return null;
  if (!raw || !Array.isArray(raw.nodes)) return NO_GRAPH;
  return buildGraphInSlices(raw, cancelled, { adopted });
}
function labelOrder() {
  const order = localeOrder();
  return (a, b) => order.compare(a.label, b.label);
}
function newGraphBuilder(raw, options2) {
  const { w, h } = areaSize();
  return createGraphBuilder(raw, { previous: graphState.nodeById, width: w, height: h, ...options2 });
}
async function buildGraphInSlices(raw, cancelled, { adopted = false, linked = null, order = null, builder = newGraphBuilder(raw, { adopted, withEdges: !linked }) }) {
  const options2 = { cancelled, slice: { start: performance.now() } };
  for (const stage of builder.stages) {
    stage.begin?.();
    if (!await loopInSlices(stage.count(), stage.size, stage.run, options2)) return null;
  }
  const built = builder.result();
  const byLabel = nodesInOrder(await order, built.nodes, raw.nodes) ?? await sortInSlices(built.nodes, labelOrder(), options2);
  if (!byLabel || cancelled()) return null;
  if (linked) {
    const links = await linked;
    if (!links || cancelled()) return null;
    if (links.bytes) return { unread: links.bytes };
    Object.assign(built, { edgesAt: null }, links);
  }
  return { graph: { ...built, byLabel }, slice: options2.slice };
}
function nodesInOrder(places2, nodes, sent) {
  if (!places2 || nodes.length !== sent.length || places2.length !== nodes.length) return null;
  return Array.from(places2, (k) => nodes[k]);
}
var filterCount = 0;
async function applyGraphFiltersInSlices(slice = { start: performance.now() }) {
  const count = ++filterCount;
  const options2 = { cancelled: () => count !== filterCount, slice };
  const { nodes, edges } = graphState;
  const filter = createGraphFilter(nodes, edges, graphState.filters);
  if (!await loopInSlices(nodes.length, 4096, filter.addNodes, options2)) return false;
  if (!await loopInSlices(edges.count, 65536, filter.addEdges, options2)) return false;
  if (options2.cancelled()) return false;
  showFiltered(filter.result());
  return true;
}
function showFiltered(kept) {
  graphState.filteredNodes = kept.nodes;
  graphState.filteredEdges = kept.edges;
  renderGraphNodeList(kept.round);
  $("graph-summary").textContent = graphSummary(kept.nodes.length, kept.edges.count);
  layout.step = null;
  if (!loading2) requestGraphDraw();
}
async function refilter() {
  if (await applyGraphFiltersInSlices()) nudgeLayout();
}
var list = { keep: () => false, looked: 0, items: /* @__PURE__ */ new Map(), observer: null };
function renderGraphNodeList(keptRound) {
  if (keptRound === void 0) {
    const kept = new Set(graphState.filteredNodes);
    list.keep = (node) => kept.has(node);
  } else list.keep = (node) => node.keptRound === keptRound;
  list.looked = 0;
  list.items = /* @__PURE__ */ new Map();
  list.observer?.disconnect();
  $("graph-node-list").replaceChildren();
  makeListPage();
}
function makeListPage() {
  const nodes = graphState.byLabel;
  const items = [];
  while (list.looked < nodes.length && items.length < LIST_PAGE) {
    const node = nodes[list.looked++];
    if (list.keep(node)) items.push(listItem(node));
  }
  $("graph-node-list").append(...items);
  if (list.looked < nodes.length && items.length) watchListEnd(items[items.length - 1]);
}
function listItem(node) {
  const item = el(
    "li",
    { className: "graph-node-list-item" + (node.id === graphState.selectedId ? " selected" : ""), title: node.id, onclick: () => selectGraphNode(node.id, { pan: true }) },
    el("span", { className: "dot dot-" + node.nodeType }),
    el("span", { className: "graph-node-list-label" }, node.label)
  );
  list.items.set(node.id, item);
  return item;
}
function watchListEnd(last) {
  if (typeof IntersectionObserver !== "function") {
    makeListPage();
    return;
  }
  list.observer ??= new IntersectionObserver(
    (seen) => {
      if (!seen.some((sight) => sight.isIntersecting)) return;
      list.observer.disconnect();
      makeListPage();
    },
    { root: $("graph-sidebar"), rootMargin: "0px 0px 600px 0px" }
  );
  list.observer.observe(last);
}
function markListSelection(previousId) {
  list.items.get(previousId)?.classList.remove("selected");
  list.items.get(graphState.selectedId)?.classList.add("selected");
}
function connectedGraphIds(nodeId) {
  return connectedIds(edgesAtNode(graphState, graphState.indexById.get(nodeId)), nodeId);
}
function selectGraphNode(nodeId, { pan = false } = {}) {
  const node = graphState.nodeById.get(nodeId);
  if (!node) return;
  const previousId = graphState.selectedId;
  graphState.selectedId = nodeId;
  graphState.highlighted = connectedGraphIds(nodeId);
  markListSelection(previousId);
  renderGraphDetailPanel(node);
  if (pan) Object.assign(graphState, centreOn(graphState, node, graphState.width, graphState.height));
  requestGraphDraw();
}
function clearGraphSelection() {
  const previousId = graphState.selectedId;
  graphState.selectedId = null;
  graphState.highlighted = null;
  markListSelection(previousId);
  $("graph-detail-panel").classList.add("hidden");
  requestGraphDraw();
}
function renderGraphDetailPanel(node) {
  const panel = $("graph-detail-panel");
  const { backlinks, outgoing } = linksOf(edgesAtNode(graphState, graphState.indexById.get(node.id)), node.id);
  const entry = (other) => el("li", { className: "graph-detail-link", onclick: () => selectGraphNode(other.id, { pan: true }) }, other.label);
  const parts = [
    el(
      "div",
      { className: "graph-detail-header" },
      el("span", { className: "dot dot-" + node.nodeType }),
      el("strong", {}, node.label),
      el("button", { type: "button", className: "btn icon", title: "Close", onclick: clearGraphSelection }, "×")
    ),
    el("div", { className: "graph-detail-type" }, node.nodeType)
  ];
  if (node.nodeType === "note") parts.push(el("button", { type: "button", className: "btn primary", onclick: () => openNote(node.id).catch(() => {
  }) }, "Open note"));
  if (node.nodeType === "note" && node.tags.length)
    parts.push(el("div", { className: "graph-detail-section" }, el("h4", {}, "Tags"), node.tags.map((t) => el("span", { className: "tag-chip" }, t))));
  if (backlinks.length) parts.push(el("div", { className: "graph-detail-section" }, el("h4", {}, `Backlinks (${backlinks.length})`), el("ul", {}, backlinks.map(entry))));
  if (outgoing.length) parts.push(el("div", { className: "graph-detail-section" }, el("h4", {}, `Outgoing links (${outgoing.length})`), el("ul", {}, outgoing.map(entry))));
  panel.replaceChildren(...parts);
  panel.classList.remove("hidden");
}
function wireGraphControls() {
  graphState.wired = true;
  const f = graphState.filters;
  $("graph-search").addEventListener("input", (event) => {
    f.search = event.target.value;
    refilter();
  });
  for (const type of ["note", "tag", "category"])
    $("graph-filter-" + type).addEventListener("change", (event) => {
      if (event.target.checked) f.types.add(type);
      else f.types.delete(type);
      refilter();
    });
  for (const rel of ["links_to", "tagged_with", "in_category"])
    $("graph-filter-" + rel).addEventListener("change", (event) => {
      if (event.target.checked) f.edgeTypes.add(rel);
      else f.edgeTypes.delete(rel);
      refilter();
    });
  $("graph-filter-labels").addEventListener("change", (event) => {
    f.showLabels = event.target.checked;
    requestGraphDraw();
  });
  $("graph-refresh").addEventListener("click", () => loadGraphData());
}
function sizeCanvas() {
  const { w, h } = areaSize();
  const canvas = $("graph-canvas");
  if (canvas.width === w && canvas.height === h && graphState.width === w && graphState.height === h) return;
  canvas.width = w;
  canvas.height = h;
  painter?.cancel();
  graphState.width = w;
  graphState.height = h;
  requestGraphDraw();
}
function startGraphSimulation() {
  if (runtime.graphFrame !== null) cancelAnimationFrame(runtime.graphFrame);
  runtime.graphFrame = null;
  painter?.cancel();
  sizeCanvas();
  if (!resizeObserver && typeof ResizeObserver !== "undefined") {
    resizeObserver = new ResizeObserver(sizeCanvas);
    resizeObserver.observe($("graph-canvas-wrap"));
  }
  if (!canvasWired) wireCanvas();
  setLayoutGoing(Math.max(NUDGE_SETTLE_MS, SETTLE_MS - (performance.now() - openedAt)));
}
function setLayoutGoing(length) {
  layout.running = true;
  layout.startedAt = performance.now();
  layout.length = length;
  runtime.graphAtRest = false;
  scheduleGraphFrame();
}
function nudgeLayout() {
  setLayoutGoing(NUDGE_SETTLE_MS);
}
function requestGraphDraw() {
  layout.dirty = true;
  scheduleGraphFrame();
}
function scheduleGraphFrame() {
  if (runtime.graphFrame === null && runtime.view === "graph") runtime.graphFrame = requestAnimationFrame(graphFrame);
}
function graphFrame() {
  runtime.graphFrame = null;
  const started = performance.now();
  const budget = layout.running ? FRAME_BUDGET_MS : RESTING_FRAME_BUDGET_MS;
  const hasTime = () => performance.now() - started < budget;
  if (!painter?.busy()) {
    if (layout.running) advanceLayout(hasTime);
    if (layout.dirty) {
      layout.dirty = false;
      startDrawing();
    }
  }
  painter ??= createPainter($("graph-canvas"));
  painter.proceed(hasTime);
  runtime.graphFrameMs = performance.now() - started;
  const busy = layout.running || layout.dirty || painter.busy();
  runtime.graphAtRest = !busy && !loading2;
  if (busy) scheduleGraphFrame();
}
function advanceLayout(hasTime) {
  if (!graphState.dragged && motionAt(performance.now() - layout.startedAt, layout.length) === 0) {
    layout.step = null;
    layout.running = false;
    return;
  }
  const nodes = graphState.filteredNodes;
  layout.step ??= createStep(nodes, graphState.filteredEdges, { approximate: useApproximateRepulsion(nodes.length) });
  if (!layout.step.run(hasTime)) return;
  const motion = motionAt(performance.now() - layout.startedAt, layout.length);
  const centre = worldCentre(graphState, graphState.width, graphState.height);
  const longest = layout.step.finish({ centreX: centre.x, centreY: centre.y, dragged: graphState.dragged, motion });
  layout.step = null;
  layout.dirty = true;
  if (!graphState.dragged && isAtRest(motion, longest)) layout.running = false;
}
function startDrawing() {
  const planner = createFramePlanner(graphState.filteredNodes, graphState.filteredEdges, {
    view: { zoom: graphState.zoom, panX: graphState.panX, panY: graphState.panY, width: graphState.width, height: graphState.height },
    highlighted: graphState.highlighted,
    nodeById: graphState.nodeById,
    selectedId: graphState.selectedId,
    showLabels: graphState.filters.showLabels,
    labelLimit: LABEL_LIMIT,
    edgeLimit: EDGE_LIMIT
  });
  painter ??= createPainter($("graph-canvas"));
  painter.start(planner, { zoom: graphState.zoom, panX: graphState.panX, panY: graphState.panY });
}
function zoomGraph(factor, clientX, clientY) {
  let mx = graphState.width / 2;
  let my = graphState.height / 2;
  if (clientX !== void 0) {
    const rect = $("graph-canvas").getBoundingClientRect();
    mx = clientX - rect.left;
    my = clientY - rect.top;
  }
  Object.assign(graphState, zoomAbout(graphState, factor, mx, my));
  requestGraphDraw();
}
function resetGraphView() {
  Object.assign(graphState, { zoom: 1, panX: 0, panY: 0 });
  requestGraphDraw();
}
function wireCanvas() {
  canvasWired = true;
  const canvas = $("graph-canvas");
  const tooltip = $("graph-tooltip");
  let panning = null;
  let moved = false;
  const local = (event) => {
    const rect = canvas.getBoundingClientRect();
    return { sx: event.clientX - rect.left, sy: event.clientY - rect.top };
  };
  const hit = (event) => {
    const { sx, sy } = local(event);
    const w = toWorld(graphState, sx, sy);
    return hitNode(graphState.filteredNodes, w.x, w.y);
  };
  canvas.addEventListener("wheel", (event) => {
    event.preventDefault();
    zoomGraph(event.deltaY < 0 ? WHEEL_IN : WHEEL_OUT, event.clientX, event.clientY);
  }, { passive: false });
  canvas.addEventListener("mousedown", (event) => {
    moved = false;
    const node = hit(event);
    if (node) graphState.dragged = node;
    else panning = { x: event.clientX, y: event.clientY };
  });
  canvas.addEventListener("mousemove", (event) => {
    if (graphState.dragged) {
      const { sx, sy } = local(event);
      const w = toWorld(graphState, sx, sy);
      Object.assign(graphState.dragged, { x: w.x, y: w.y, vx: 0, vy: 0 });
      moved = true;
      nudgeLayout();
      requestGraphDraw();
    } else if (panning) {
      graphState.panX += event.clientX - panning.x;
      graphState.panY += event.clientY - panning.y;
      panning = { x: event.clientX, y: event.clientY };
      moved = true;
      requestGraphDraw();
    }
    const node = hit(event);
    if (node) {
      const { sx, sy } = local(event);
      tooltip.replaceChildren(el("b", {}, node.label), ` (${node.nodeType})`);
      tooltip.style.left = sx + 12 + "px";
      tooltip.style.top = sy + 12 + "px";
      tooltip.classList.remove("hidden");
      canvas.style.cursor = "pointer";
    } else {
      tooltip.classList.add("hidden");
      canvas.style.cursor = panning ? "grabbing" : "grab";
    }
  });
  const end = () => {
    graphState.dragged = null;
    panning = null;
  };
  canvas.addEventListener("mouseup", end);
  canvas.addEventListener("mouseleave", () => {
    end();
    tooltip.classList.add("hidden");
  });
  canvas.addEventListener("click", (event) => {
    if (moved) {
      moved = false;
      return;
    }
    const node = hit(event);
    if (node) selectGraphNode(node.id);
    else clearGraphSelection();
  });
  canvas.addEventListener("dblclick", (event) => {
    const node = hit(event);
    if (node && node.nodeType === "note") openNote(node.id).catch(() => {
    });
  });
}

// ui-src/history/collapse.js
function parseHistoryAction(message) {
  const match = /^(create|update|rename|delete|restore)\b/.exec(String(message ?? ""));
  return match ? match[1] : "other";
}
function parseHistoryTarget(message) {
  const text2 = String(message ?? "");
  const match = /^(create|update|rename|delete|restore)\s+(?:note|workspace)?:?\s*/i.exec(text2);
  return (match ? text2.slice(match[0].length) : text2).trim();
}
function collapseHistory(entries) {
  const rows2 = [];
  const newestFirst = entries.filter((e) => e && e.source === "history").reverse();
  for (const entry of newestFirst) {
    const message = String(entry.message ?? "");
    const action = parseHistoryAction(message);
    const target = parseHistoryTarget(message);
    const last = rows2[rows2.length - 1];
    if (last && last.action === action && last.target === target) last.count += 1;
    else rows2.push({ action, target, message, ts: String(entry.ts ?? ""), count: 1 });
  }
  return rows2;
}
function filterHistory(rows2, action, search) {
  const query = String(search ?? "").trim().toLowerCase();
  return rows2.filter(
    (row) => (action === "all" || row.action === action) && (!query || row.message.toLowerCase().includes(query))
  );
}
function markPieces(text2, query) {
  const source = String(text2);
  const needle = String(query ?? "").toLowerCase();
  if (!needle) return [{ text: source, mark: false }];
  const lower = source.toLowerCase();
  const pieces = [];
  let at = 0;
  for (let hit = lower.indexOf(needle); hit >= 0; hit = lower.indexOf(needle, at)) {
    if (hit > at) pieces.push({ text: source.slice(at, hit), mark: false });
    pieces.push({ text: source.slice(hit, hit + needle.length), mark: true });
    at = hit + needle.length;
  }
  if (at < source.length) pieces.push({ text: source.slice(at), mark: false });
  return pieces;
}

// ui-src/history/history-view.js
var HISTORY_ACTION_ICONS = {
  create: ["M12 5v14M5 12h14"],
  update: ["M4 20h4L19 9l-4-4L4 16v4z"],
  rename: ["M4 20h4L19 9l-4-4L4 16v4z"],
  delete: ["M4 7h16", "M9 7V4h6v3", "M6 7l1 13h10l1-13"],
  restore: ["M3 12a9 9 0 1 0 3-6.7", "M3 4v5h5"]
};
var HISTORY_ACTION_ICON_DEFAULT = ["M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18z"];
function openHistoryPage() {
  showView("history");
  return renderHistoryView();
}
async function renderHistoryView() {
  const action = $("history-filter").value || "all";
  const search = $("history-search").value.trim().toLowerCase();
  let entries;
  try {
    entries = await call("log_history");
  } catch {
    entries = [];
  }
  const rows2 = filterHistory(collapseHistory(Array.isArray(entries) ? entries : []), action, search);
  const list2 = $("history-list");
  if (!rows2.length) {
    list2.replaceChildren(el("tr", { className: "history-empty" }, el("td", { colSpan: 3 }, "No matching history.")));
    return;
  }
  list2.replaceChildren(
    ...rows2.map((row) => {
      const iconNode = icon(HISTORY_ACTION_ICONS[row.action] ?? HISTORY_ACTION_ICON_DEFAULT, "ico");
      iconNode.setAttribute("width", "13");
      iconNode.setAttribute("height", "13");
      const message = el(
        "td",
        { className: "hist-col-message" },
        markPieces(row.target, search).map((p) => p.mark ? el("mark", { className: "console-search-match" }, p.text) : p.text)
      );
      if (row.count > 1) message.append(el("span", { className: "history-count-badge" }, "×" + row.count));
      return el(
        "tr",
        { className: "history-row action-" + row.action },
        el("td", { className: "hist-col-action" }, el("span", { className: "history-icon" }, iconNode), el("span", { className: "history-action-label" }, row.action)),
        message,
        el("td", { className: "hist-col-ts" }, row.ts)
      );
    })
  );
}
function initHistorySearch() {
  let timer2 = null;
  $("history-search").addEventListener("input", () => {
    clearTimeout(timer2);
    timer2 = setTimeout(renderHistoryView, 150);
  });
}

// ui-src/plugins/plugins-view.js
var PLAY = ["M7 4v16l13-8z"];
var DOTS = ["M5 12h.01M12 12h.01M19 12h.01"];
var CHIP = ["M7 7h10v10H7z", "M9 2v3M15 2v3M9 19v3M15 19v3M2 9h3M2 15h3M19 9h3M19 15h3"];
function openPluginsPage() {
  showView("plugins");
  return renderPluginsView();
}
function closePluginMenus() {
  for (const menu2 of document.querySelectorAll(".plugin-dropdown-menu")) menu2.classList.add("hidden");
}
async function renderPluginsView() {
  const body = $("plugins-body");
  body.replaceChildren(el("div", { className: "plugins-loading" }, "Loading plugins..."));
  try {
    state.plugins = await call("plugin_list", { refresh: false });
  } catch (err) {
    body.replaceChildren(el("div", { className: "plugins-error" }, "Failed to load plugins: " + errorText(err)));
    return;
  }
  if (!state.plugins.length) {
    const chip = icon(CHIP, "ico");
    chip.setAttribute("width", "48");
    chip.setAttribute("height", "48");
    body.replaceChildren(
      el(
        "div",
        { className: "plugins-empty" },
        chip,
        el("p", {}, "No plugins installed yet."),
        el("button", { type: "button", className: "btn primary", onclick: () => call("open_plugins_folder").catch(() => {
        }) }, "Open plugins folder to add one")
      )
    );
    return;
  }
  body.replaceChildren(el("div", { className: "plugins-grid" }, state.plugins.map(pluginCard)));
}
function pluginCard(plugin) {
  const name = String(plugin.name ?? "");
  const menu2 = el(
    "div",
    { className: "plugin-dropdown-menu dropdown-menu hidden" },
    el("button", { type: "button", className: "dropdown-menu-item", onclick: () => {
      closePluginMenus();
      call("plugin_open_folder", { dir: plugin.dir }).catch(() => {
      });
    } }, "Open Folder"),
    el("button", { type: "button", className: "dropdown-menu-item danger", onclick: () => {
      closePluginMenus();
      deletePlugin(plugin);
    } }, "Delete")
  );
  const card2 = el(
    "div",
    { className: "plugin-card", title: "Path: " + String(plugin.dir ?? "") },
    el(
      "div",
      { className: "plugin-card-header" },
      el("span", { className: "plugin-name" }, name),
      plugin.version ? el("span", { className: "plugin-version-badge" }, "v" + String(plugin.version)) : null,
      el("button", { type: "button", className: "btn icon plugin-run-btn", title: "Run Plugin", onclick: () => runPlugin(name) }, icon(PLAY)),
      el(
        "button",
        {
          type: "button",
          className: "btn icon",
          title: "More Actions",
          onclick: (event) => {
            event.stopPropagation();
            const wasHidden = menu2.classList.contains("hidden");
            closePluginMenus();
            menu2.classList.toggle("hidden", !wasHidden);
          }
        },
        icon(DOTS)
      ),
      menu2
    ),
    el("p", { className: "plugin-desc" }, String(plugin.description || "No description provided."))
  );
  card2.dataset.plugin = name;
  return card2;
}
async function deletePlugin(plugin) {
  const name = String(plugin.name ?? "");
  const message = `Are you sure you want to delete the plugin "${name}"? This action will permanently remove its folder from your vault.`;
  if (!await Modal.confirm("Delete Plugin", message, "Delete")) return;
  try {
    await call("plugin_delete", { dir: plugin.dir });
  } catch (err) {
    toast("Failed to delete plugin: " + errorText(err), true);
    return;
  }
  toast(`Plugin "${name}" deleted`);
  await renderPluginsView();
  updateStats();
}
async function refreshPlugins() {
  try {
    state.plugins = await call("plugin_list", { refresh: true });
  } catch {
    return;
  }
  updateStats();
  await renderPluginsView();
  toast(`${state.plugins.length} plugin(s) available`);
}
async function runPlugin(name) {
  expandConsole(true);
  logLine({ ts: now(), level: "info", source: "plugin", message: `▶ ${name} starting…` });
  const log = el("div", { className: "plugin-run-log" });
  const title = el("span", { className: "plugin-run-title" }, `Running “${name}”…`);
  const spinner = el("span", { className: "plugin-run-spinner" });
  const closeButton = el("button", { type: "button", id: "plugin-run-close", className: "btn primary plugin-run-close", disabled: true }, "Running…");
  let finished = false;
  let unlisten = () => {
  };
  const dialog = ownDialog({
    className: "plugin-run-modal",
    header: [spinner, title],
    body: el("div", { className: "modal-body plugin-run-body" }, log),
    footer: el("div", { className: "modal-footer" }, closeButton),
    // Escape and the scrim close it only after the run.
    dismiss: () => finished,
    onClose: () => unlisten()
  });
  closeButton.addEventListener("click", dialog.close);
  const addLine = (text2, level) => {
    log.append(el("div", { className: "log-line " + level }, text2));
    log.scrollTop = log.scrollHeight;
  };
  try {
    unlisten = await listen("plugin-output", (event) => {
      const payload = event?.payload ?? {};
      if (payload.plugin !== name) return;
      addLine(`[${now()}] ${payload.line ?? ""}`, payload.stream === "stderr" ? "error" : "info");
    });
  } catch {
    unlisten = () => {
    };
  }
  try {
    const result = await call("plugin_run", { name, note: state.current?.path ?? null });
    const ok = result?.code === 0;
    const line = `■ ${name} exited with code ${result?.code} (${result?.durationMs} ms)`;
    const level = ok ? "info" : "error";
    logLine({ ts: now(), level, source: "plugin", message: line });
    addLine(line, level);
    spinner.replaceWith(el("span", { className: "plugin-run-status" }, ok ? "✓" : "✗"));
    title.textContent = ok ? `“${name}” completed` : `“${name}” failed`;
    dialog.box.classList.add(ok ? "plugin-run-ok" : "plugin-run-error");
  } catch {
    addLine(`■ ${name} failed to run`, "error");
    spinner.remove();
    title.textContent = `✗ “${name}” failed`;
    dialog.box.classList.add("plugin-run-error");
  }
  finished = true;
  closeButton.disabled = false;
  closeButton.textContent = "Close";
  if (!dialog.box.isConnected) unlisten();
}

// ui-src/search/results.js
var resultCount = (n2) => `${n2} result${n2 === 1 ? "" : "s"}`;
var searchSummary = (n2, query) => `${resultCount(n2)} for “${query}”`;
function groupHits(hits) {
  const groups = /* @__PURE__ */ new Map();
  for (const hit of hits) {
    const workspace = String(hit?.note?.workspace ?? "");
    if (!groups.has(workspace)) groups.set(workspace, []);
    groups.get(workspace).push(hit);
  }
  return [...groups].map(([workspace, list2]) => ({ workspace, hits: list2 }));
}

// ui-src/search/search-view.js
var SEARCH_DELAY_MS = 180;
var timer = null;
function onSearchInput() {
  clearTimeout(timer);
  timer = setTimeout(() => runSearch().catch(() => {
  }), SEARCH_DELAY_MS);
}
async function runSearch() {
  const q = $("search-input").value.trim();
  if (!q) {
    showView(state.current ? "note" : "empty");
    return;
  }
  const hits = await call("search_query", { q });
  $("search-summary").textContent = searchSummary(hits.length, q);
  const snippets = parseSnippets(hits);
  const groups = groupHits(hits).map(
    ({ workspace, hits: list2 }) => el(
      "section",
      { className: "result-group" },
      el("div", { className: "result-group-header" }, el("span", { className: "result-group-name" }, workspace), el("span", { className: "result-group-count" }, resultCount(list2.length))),
      list2.map((hit) => resultButton(hit, snippets.get(hit)))
    )
  );
  $("search-results").replaceChildren(...groups);
  showView("search");
}
function parseSnippets(hits) {
  const texts = hits.map((hit) => Array.isArray(hit.snippets) ? hit.snippets.map(String) : []);
  const all = texts.flat();
  const holder = document.createElement("template");
  holder.innerHTML = all.map((snippet) => '<div class="result-snippet">' + snippet + "</div>").join("");
  let nodes = [...holder.content.children];
  if (nodes.length !== all.length || nodes.some((node) => node.className !== "result-snippet")) {
    nodes = all.map((snippet) => {
      const node = el("div", { className: "result-snippet" });
      node.innerHTML = snippet;
      return node;
    });
  }
  const byHit = /* @__PURE__ */ new Map();
  let next = 0;
  hits.forEach((hit, i) => byHit.set(hit, nodes.slice(next, next += texts[i].length)));
  return byHit;
}
function resultButton(hit, snippets) {
  const note = hit.note ?? {};
  const button3 = el(
    "button",
    { type: "button", className: "result", onclick: () => openHit(note).catch(() => {
    }) },
    el("div", { className: "result-title" }, String(note.title ?? "")),
    el("div", { className: "result-meta" }, el("span", { className: "result-category" }, String(note.category ?? "")), " · " + String(note.path ?? "")),
    snippets
  );
  button3.dataset.path = String(note.path ?? "");
  button3.dataset.workspace = String(note.workspace ?? "");
  return button3;
}
async function openHit(note) {
  const workspace = String(note.workspace ?? "");
  if (workspace && workspace !== state.activeWorkspace) {
    if (!await confirmDiscard()) return;
    await enterWorkspace(workspace);
    await openNote(note.path, { force: true });
    return;
  }
  await openNote(note.path);
}

// ui-src/settings/help-text.js
var HELP_ICONS = {
  notes: ["M6 2h9l5 5v15H6z", "M14 2v6h6", "M9 13h6M9 17h4"],
  search: ["M11 18a7 7 0 1 0 0-14 7 7 0 0 0 0 14z", "m20 20-4-4"],
  keys: ["M3 6h18v12H3z", "M7 10h.01M11 10h.01M15 10h.01M7 14h10"],
  image: ["M3 5h18v14H3z", "m3 16 5-5 4 4 3-3 6 6", "M15 9h.01"],
  plugins: ["M7 7h10v10H7z", "M9 2v3M15 2v3M9 19v3M15 19v3M2 9h3M2 15h3M19 9h3M19 15h3"],
  terminal: ["M3 4h18v16H3z", "m7 9 3 3-3 3", "M13 15h4"],
  privacy: ["M12 3 4 6v6c0 5 3.5 8 8 9 4.5-1 8-4 8-9V6z", "m9 12 2 2 4-4"]
};
var helpIcon = (paths) => `<svg class="ico help-icon" viewBox="0 0 24 24" aria-hidden="true">${paths.map((d) => `<path d="${d}"/>`).join("")}</svg>`;
var section = (iconName, title, html) => `<section class="help-section"><h4>${helpIcon(HELP_ICONS[iconName])}<span>${title}</span></h4>${html}</section>`;
var rows = (pairs) => `<table>${pairs.map(([a, b]) => `<tr><td><code>${a}</code></td><td>${b}</td></tr>`).join("")}</table>`;
var HELP_HTML = [
  section(
    "notes",
    "Notes &amp; Categories",
    "<p>Notes are plain markdown files stored in your vault. Every folder becomes a <b>category</b> in the sidebar — create one just by saving a note into it.</p>"
  ),
  section(
    "search",
    "Search Syntax",
    rows([
      ["word", "Terms are ANDed together"],
      ["&quot;exact phrase&quot;", "Match an exact phrase"],
      ["tag:dev", "Filter by tag"],
      ["category:Projects", "Filter by category"],
      ["title:roadmap", "Filter by title"],
      ["-excluded", "Exclude a term"]
    ])
  ),
  section(
    "keys",
    "Keyboard Shortcuts",
    rows([
      ["Ctrl+N", "New note"],
      ["Ctrl+S", "Save"],
      ["Ctrl+R", "Refresh vault"],
      ["Ctrl+F", "Find / replace"],
      ["Ctrl+Z", "Undo"],
      ["Esc", "Close search / dialog"]
    ])
  ),
  section(
    "image",
    "Images &amp; Attachments",
    "<p>Copy an image anywhere and paste it into the editor: it is saved into the <code>_attachements/</code> folder of the active workspace and linked from the note automatically.</p>"
  ),
  section(
    "plugins",
    "Plugins",
    "<p>Drop a folder with <code>plugin.json</code> + an entrypoint into <code>_plugins/</code>, then use <b>Plugins → Refresh</b> to pick it up. Plugins run in a sandboxed JS engine — no external dependencies needed.</p>"
  ),
  section(
    "terminal",
    "Command Line",
    "<p>Kestro is fully scriptable from a terminal, using the same vault as the app:</p><pre><code>kestro list · show · new · edit · rename · delete · import · search · plugins · run · settings · workspace · mcp</code></pre>"
  ),
  section(
    "privacy",
    "Privacy &amp; Backups",
    "<p>MCP (AI tool access) is off by default for every workspace — enable it per workspace in <b>Settings → MCP Access</b>. Every save also keeps a space-efficient version history; restore an earlier version from a note's <b>⋯ → Restore previous version…</b> menu.</p>"
  )
].join("");

// ui-src/settings/settings-dialog.js
var SECTION_ICONS = {
  general: ["M12 8a4 4 0 1 0 0 8 4 4 0 0 0 0-8z", "M12 2v3M12 19v3M4.9 4.9 7 7M17 17l2.1 2.1M2 12h3M19 12h3M4.9 19.1 7 17M17 7l2.1-2.1"],
  mcp: ["M4 7h16M4 12h16M4 17h10", "M18 15l3 2-3 2"],
  help: ["M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z", "M9.1 9a3 3 0 0 1 5.8 1c0 2-3 3-3 3", "M12 17h.01"],
  about: ["M12 22a10 10 0 1 0 0-20 10 10 0 0 0 0 20z", "M12 16v-4M12 8h.01"]
};
var button2 = (label, className, onclick) => el("button", { type: "button", className: "btn " + className, onclick }, label);
var field = (label, control, ...extra) => el("label", { className: "field" }, el("span", {}, label), control, ...extra);
var select2 = (options2, value) => {
  const node = el("select", {}, options2.map((o) => el("option", { value: o }, o)));
  node.value = value;
  return node;
};
async function openSettings(sectionId = "general") {
  let loaded;
  try {
    loaded = await call("settings_get");
  } catch {
    return;
  }
  const nav = el("nav", { className: "settings-nav" });
  const content = el("div", { className: "settings-content" });
  const footer = el("div", { className: "modal-footer" });
  const dialog = ownDialog({
    className: "settings-modal",
    header: [icon(SECTION_ICONS.general, "ico modal-icon"), el("h3", {}, "Settings")],
    body: el("div", { className: "modal-body settings-body" }, nav, content),
    footer
  });
  const general = buildGeneral(loaded, dialog);
  const entries = SETTINGS_SECTIONS.map(({ id, label }) => {
    const entry = el("button", { type: "button", className: "settings-nav-item", onclick: () => show(id) }, icon(SECTION_ICONS[id]), el("span", {}, label));
    entry.dataset.section = id;
    return entry;
  });
  nav.append(...entries);
  const show = (id) => {
    for (const entry of entries) entry.classList.toggle("active", entry.dataset.section === id);
    content.replaceChildren();
    footer.replaceChildren();
    if (id === "general") {
      content.append(general.node);
      footer.append(button2("Close", "subtle", dialog.close), button2("Save", "primary", general.save));
    } else if (id === "mcp") fillMcp(loaded, content, footer, dialog);
    else if (id === "help") {
      const area = el("div", { className: "markdown-body help-body" });
      area.innerHTML = HELP_HTML;
      content.append(area);
      footer.append(
        button2("Close", "subtle", dialog.close),
        button2("Open full documentation", "primary", () => {
          dialog.close();
          openNote("Kestro/Home.md", { force: true }).catch(() => {
          });
        })
      );
    } else {
      content.append(
        el(
          "div",
          { className: "about" },
          el("img", { src: "logo.png", alt: "", className: "about-logo", width: 72, height: 72 }),
          el("h2", {}, "Kestro " + state.appVersion),
          el("p", {}, "A personal note editor for the LLM era."),
          el("p", {}, "Your notes stay yours, as plain markdown."),
          button2("View Release Notes", "subtle", () => {
            dialog.close();
            showReleaseNotesModal();
          })
        )
      );
      footer.append(button2("Close", "subtle", dialog.close));
    }
  };
  show(SETTINGS_SECTIONS.some((s) => s.id === sectionId) ? sectionId : "general");
}
function buildGeneral(loaded, dialog) {
  const vaultPath = el("input", { type: "text", value: String(loaded.vaultPath ?? "") });
  const fontSize = el("input", { type: "number", value: String(loaded.editorFontSize ?? "") });
  const themeMode = select2(THEME_MODES, loaded.themeMode || "system");
  const theme = select2(THEMES, loaded.theme || THEMES[0]);
  const logLevel = select2(LOG_LEVELS, loaded.logLevel || "info");
  const browse = button2("Browse folder…", "subtle", async () => {
    try {
      const picked = await call("pick_vault_directory");
      if (picked) vaultPath.value = String(picked);
    } catch {
    }
  });
  const reveal = button2("Reveal in File Explorer", "subtle", () => call("open_vault_folder").catch(() => {
  }));
  const node = el(
    "div",
    { className: "settings-general" },
    field("Vault path", vaultPath, el("div", { className: "field-actions" }, browse, reveal)),
    field("Editor font size", fontSize),
    field("Appearance", themeMode),
    field("Theme color", theme),
    field("Log level", logLevel)
  );
  const save = async () => {
    const profile = generalProfile(
      loaded,
      { vaultPath: vaultPath.value, editorFontSize: fontSize.value, themeMode: themeMode.value, theme: theme.value, logLevel: logLevel.value },
      state.activeWorkspace
    );
    let warning;
    try {
      warning = await call("settings_set", { profile });
    } catch {
      return;
    }
    applyProfile(profile);
    if (typeof warning === "string" && warning) toast(warning, true);
    else toast("Settings saved");
    dialog.close();
  };
  return { node, save };
}
async function fillMcp(loaded, content, footer, dialog) {
  content.append(el("p", { className: "muted" }, "Loading workspaces…"));
  footer.append(button2("Close", "subtle", dialog.close));
  let workspaces;
  try {
    workspaces = await call("workspace_list");
  } catch {
    workspaces = [];
  }
  if (!content.isConnected || footer.childElementCount !== 1) return;
  const allowed = new Set(loaded.mcpAllowedWorkspaces ?? []);
  const intro = el("p", {});
  intro.innerHTML = "MCP lets external AI tools read and write notes through Kestro's CLI. For your privacy, MCP cannot see <b>any</b> workspace unless you switch it on below.";
  const switches = workspaces.map((ws) => ({ name: String(ws.name), input: el("input", { type: "checkbox", checked: allowed.has(ws.name), className: "switch" }) }));
  const rows2 = workspaces.length ? workspaces.map(
    (ws, i) => el(
      "label",
      { className: "mcp-row" },
      el("span", { className: "mcp-name" }, String(ws.name)),
      el("span", { className: "mcp-count muted" }, noteCountText(ws.noteCount ?? 0)),
      switches[i].input
    )
  ) : [el("p", { className: "muted" }, "No workspaces found.")];
  content.replaceChildren(intro, ...rows2);
  footer.append(
    button2("Save", "primary", async () => {
      const names = switches.filter((s) => s.input.checked).map((s) => s.name);
      try {
        await call("mcp_set_allowed_workspaces", { names });
      } catch {
        return;
      }
      loaded.mcpAllowedWorkspaces = names;
      if (state.profile) state.profile.mcpAllowedWorkspaces = [...names];
      toast("MCP access updated");
      dialog.close();
    })
  );
}
var escapeHtml2 = (text2) => String(text2).replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]);
async function showReleaseNotesModal() {
  let notes;
  try {
    const response = await fetch("release-notes.json");
    if (!response.ok) throw new Error("Failed to load release notes");
    notes = await response.json();
  } catch (err) {
    console.error(err);
    await Modal.alert("Release Notes", "<p>Unable to load release notes: " + escapeHtml2(err?.message ?? String(err)) + "</p>");
    return;
  }
  const version = escapeHtml2(notes.version ?? "");
  const items = (Array.isArray(notes.notes) ? notes.notes : []).map((entry) => "<li>" + String(entry) + "</li>").join("");
  await Modal.alert(
    "Release Notes (v" + String(notes.version ?? "") + ")",
    `<p><b>Release Date:</b> ${escapeHtml2(notes.date ?? "")}</p><p>Here are the updates for version <b>${version}</b>:</p><ul>${items}</ul>`
  );
}

// ui-src/settings/wizard.js
var FOLDER2 = ["M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"];
function showSetupWizard(status) {
  return new Promise((resolve) => {
    const first = Boolean(status?.firstLaunch);
    const errors = [status?.vaultError, status?.profileError].filter(Boolean).map(String);
    const errorBox = el("div", { className: "setup-error" + (errors.length ? "" : " hidden") }, errors.join("\n"));
    errorBox.style.whiteSpace = "pre-line";
    const showError = (text2) => {
      errorBox.textContent = text2;
      errorBox.classList.toggle("hidden", !text2);
    };
    const input = el("input", { type: "text", value: String(status?.vaultPath ?? ""), className: "setup-path" });
    const browse = el("button", { type: "button", className: "btn subtle", onclick: async () => {
      try {
        const picked = await call("pick_vault_directory");
        if (picked) input.value = String(picked);
      } catch {
      }
    } }, "Browse folder…");
    const confirm = el("button", { type: "button", className: "btn primary" }, first ? "Create vault" : "Use this folder");
    const dialog = ownDialog({
      className: "setup-modal",
      dismiss: false,
      header: [icon(FOLDER2, "ico modal-icon"), el("h3", {}, first ? "Welcome to Kestro" : "Vault unavailable")],
      body: el(
        "div",
        { className: "modal-body" },
        el(
          "p",
          {},
          first ? "Choose where Kestro should keep your notes. A vault is a plain folder of markdown files — pick any location you can write to." : "Kestro could not open your vault. Fix the folder below or choose another one to continue."
        ),
        errorBox,
        el("label", { className: "field" }, el("span", {}, "Vault folder"), el("div", { className: "field-row" }, input, browse))
      ),
      footer: el("div", { className: "modal-footer" }, confirm)
    });
    const submit = async () => {
      const path = input.value.trim();
      if (!path) return showError("Choose a folder for your vault first.");
      confirm.disabled = true;
      try {
        const profile = { ...await invoke("settings_get", {}), vaultPath: path };
        const warning = await invoke("settings_set", { profile });
        if (typeof warning === "string" && warning) toast(warning, true);
        applyProfile(profile);
        dialog.close();
        resolve(profile);
      } catch (err) {
        const text2 = errorText(err);
        showError(text2);
        logLine({ ts: now(), level: "error", source: "setup", message: text2 });
        confirm.disabled = false;
      }
    };
    confirm.addEventListener("click", submit);
    input.addEventListener("keydown", (event) => {
      if (event.key === "Enter") {
        event.preventDefault();
        submit();
      }
    });
    input.focus();
  });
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
  if (id.startsWith("plugin:")) return runPlugin(id.slice("plugin:".length));
  switch (id) {
    case "new_note":
      return newNote();
    case "refresh":
      await refreshNotes();
      state.plugins = await call("plugin_list", { refresh: false });
      updateStats();
      toast("Vault refreshed");
      return;
    case "settings_general":
    case "settings_help":
    case "settings_about":
      return openSettings(id.slice("settings_".length));
    case "plugins_refresh":
      return refreshPluginList();
    case "view_dashboard":
      return openDashboardPage();
    case "view_calendar":
      return openCalendarPage();
    case "view_graph":
      return openGraphPage();
    case "view_history":
      return openHistoryPage();
    case "view_plugins":
    case "plugins_manage":
      return openPluginsPage();
    default:
      return void 0;
  }
}
async function refreshPluginList() {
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

// ui-src/leave.js
var holdsUnsavedText = () => Boolean(state.dirty && state.current);
async function mayCloseWindow() {
  if (!holdsUnsavedText()) return true;
  const choice = await Modal.confirmSaveDiscard(
    "Unsaved changes",
    `"${state.current.title}" has unsaved changes. Save them before quitting?`
  );
  if (choice === "discard") return true;
  if (choice !== "save") return false;
  try {
    await saveNote();
  } catch {
    return false;
  }
  return !state.dirty;
}
function guardUnsavedText() {
  if (!IS_WEB) {
    onCloseRequest(mayCloseWindow);
    return;
  }
  window.addEventListener("beforeunload", (event) => {
    if (!holdsUnsavedText()) return;
    event.preventDefault();
    event.returnValue = "";
  });
}

// ui-src/start/init.js
function askedAhead(answer) {
  answer.catch(() => {
  });
  return answer;
}
async function loadWorkspace(asked = call("workspace_active")) {
  try {
    state.activeWorkspace = await asked;
  } catch {
    return;
  }
  if (state.profile) state.profile.activeWorkspace = state.activeWorkspace;
  applyWorkspaceColor(state.activeWorkspace);
  loadFavorites();
}
async function loadNotesAndPlugins(notesAsked = call("note_list")) {
  const plugins = askedAhead(call("plugin_list", { refresh: false }));
  state.notes = await notesAsked;
  state.plugins = await plugins;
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
  else if (key === "n") run(newNote);
  else if (key === "r") run(() => onMenuAction("refresh"));
  else if (key === "b") run(() => $("btn-toggle-sidebar").click());
  else if (key === "f" && (inEditor || findBarOpen())) run(openFindReplace);
  else if (key === "z" && inEditor) run(() => (document.execCommand(event.shiftKey ? "redo" : "undo"), afterUndoRedo()));
  else if (key === "y" && inEditor) run(() => (document.execCommand("redo"), afterUndoRedo()));
}
function onPageEscape(event) {
  if (event.key !== "Escape") return;
  if (state.selectedNotes.size && !$("modal-root").children.length) clearNoteSelection();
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
  wire("btn-theme", "click", quietly(toggleTheme));
  wire("workspace-switch-btn", "click", quietly(openWorkspaceModal));
  wire("sidebar-workspace-banner", "click", (event) => {
    if (!event.target.closest("#btn-toggle-all-categories")) quietly(openWorkspaceModal)();
  });
  wire("btn-save", "click", quietly(saveNote));
  wire("btn-note-menu", "click", () => showNoteMenu($("btn-note-menu")));
  wire("btn-refresh", "click", quietly(refreshWorkspace));
  wire("btn-graph", "click", quietly(openGraphPage));
  wire("btn-edit", "click", () => $("content").classList.toggle("editor-hidden"));
  wire("btn-outline", "click", () => toggleOutline());
  wire("outline-close", "click", () => toggleOutline(false));
  wire("preview-pane", "scroll", updateOutlineActive, { passive: true });
  wire("btn-toggle-sidebar", "click", () => {
    if (state.outlineOpen) toggleOutline(false);
    toggleSidebar();
  });
  wire("history-refresh", "click", quietly(renderHistoryView));
  wire("history-filter", "change", quietly(renderHistoryView));
  initHistorySearch();
  document.addEventListener("click", (event) => {
    if (!event.target.closest?.(".plugin-card")) closePluginMenus();
    if (isNarrow(window.innerWidth) && !state.sidebarCollapsed) {
      const inside = ["sidebar", "btn-toggle-sidebar", "sidebar-workspace-banner"].some((id) => $(id).contains(event.target));
      if (!inside) collapseSidebar(true);
    }
  });
  wire("search-box", "click", () => $("search-input").focus());
  window.addEventListener("resize", () => {
    if (isNarrow(window.innerWidth) && !state.sidebarCollapsed) collapseSidebar(false);
  });
  const filter = $("sidebar-filter-input");
  filter.addEventListener("input", () => {
    state.sidebarFilter = filter.value;
    renderSidebar();
  });
  filter.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    filter.value = "";
    state.sidebarFilter = "";
    renderSidebar();
    filter.blur();
  });
  updateToggleAllCategoriesButton();
  wire("btn-toggle-all-categories", "click", toggleAllCategories);
  wire("sidebar-batch-category", "click", quietly(batchChangeCategory));
  wire("sidebar-batch-delete", "click", quietly(batchDeleteNotes));
  wire("sidebar-batch-clear", "click", clearNoteSelection);
  const search = $("search-input");
  search.addEventListener("input", onSearchInput);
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
  wire("plugins-btn-refresh", "click", quietly(refreshPlugins));
  footerActions.dashboard = quietly(openDashboardPage);
  footerActions.plugins = quietly(openPluginsPage);
  footerActions.releaseNotes = quietly(showReleaseNotesModal);
  document.addEventListener("keydown", onPageEscape);
  document.addEventListener("keydown", onShortcut);
}
function exposeTestHooks() {
  globalThis.kestroMenu = (id) => Promise.resolve(onMenuAction(id)).catch(() => {
  });
  globalThis.kestroGraphFrameMs = () => runtime.graphFrameMs ?? 0;
  globalThis.kestroGraphAtRest = () => runtime.graphAtRest === true;
}
function startNotePath() {
  const paths = new Set(state.notes.map((n2) => n2.path));
  const last = lastTab();
  if (last && paths.has(last)) return last;
  return state.notes[0]?.path ?? null;
}
function wireHooks() {
  editorHighlightHooks.redrawn = followEditedText;
  noteViewHooks.treeChanged = renderSidebar;
  noteViewHooks.noteRecordChanged = updateSidebarNote;
  noteViewHooks.tabsChanged = renderFavorites;
  noteViewHooks.notesReread = keepSelectionOf;
}
var frameDrawn = () => new Promise((resolve) => {
  requestAnimationFrame(() => setTimeout(resolve, 0));
  setTimeout(resolve, 100);
});
async function startUp() {
  const notesAsked = askedAhead(call("note_list"));
  const settingsAsked = askedAhead(call("settings_get"));
  const statusAsked = askedAhead(call("setup_status"));
  wireHooks();
  initCalendarView();
  try {
    state.appVersion = await getVersion();
  } catch {
    state.appVersion = "";
  }
  updateStats();
  watchPageTheme(() => {
    applyHighlightTheme();
    redrawForTheme($("preview")).catch(() => {
    });
  });
  applyProfile(await settingsAsked);
  initHighlightCss().catch(() => {
  });
  const status = await statusAsked;
  if (!status?.needsSetup) {
    const workspaceAsked = askedAhead(call("workspace_active"));
    await loadNotesAndPlugins(notesAsked);
    await loadWorkspace(workspaceAsked);
  }
  updateWorkspaceLabel();
  renderSidebar();
  await frameDrawn();
  performance.mark("kestro-sidebar-filled");
  initEditorHighlight();
  for (const entry of await call("log_history")) logLine(entry);
  await subscribeToEvents();
  await initDragDrop();
  wireControls();
  initZoom();
  initSplitters();
  initFindReplace();
  applySidebarState();
  if (status?.needsSetup) {
    closeNote();
    await showSetupWizard(status);
    await loadNotesAndPlugins();
    await loadWorkspace();
    updateWorkspaceLabel();
    renderSidebar();
  }
  const path = startNotePath();
  if (path) await openNote(path, { force: true });
  else closeNote();
  updateStats();
  performance.mark("kestro-started");
}
async function init() {
  exposeTestHooks();
  guardUnsavedText();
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
