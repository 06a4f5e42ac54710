// The page in the system's headless Chromium against real `kestro serve` processes on a temporary vault.
//   node --test journeys.mjs   (env: KESTRO_BIN, the executable; KESTRO_ARTIFACTS, where the screenshot goes)
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { startServe, stopServers } from "./serve.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const kestro = process.env.KESTRO_BIN;
const artifacts = process.env.KESTRO_ARTIFACTS ?? join(process.cwd(), "ui-artifacts");
const TOKEN = "t0ken-" + Math.random().toString(36).slice(2);

const work = mkdtempSync(join(tmpdir(), "kestro-ui-"));
const vault = join(work, "vault");
let browser;

const serve = (extra) => startServe(kestro, extra);

let withToken;
let open;

before(async () => {
  const ws = join(vault, "Workspaces", "Default");
  mkdirSync(join(ws, "Projects"), { recursive: true });
  mkdirSync(join(ws, "_attachements"), { recursive: true });
  writeFileSync(join(ws, "Projects", "Plan.md"), "---\ntitle: Launch <b>plan</b>\n---\n\nShip it.\n");
  writeFileSync(join(ws, "Groceries.md"), "---\ntitle: Grocery list\n---\n\nMilk.\n");
  writeFileSync(join(ws, "_attachements", "a b.png"), readFileSync(join(root, "ui", "logo.png")));
  writeFileSync(
    join(process.env.KESTRO_CONFIG_DIR, "profile.json"),
    JSON.stringify({ vaultPath: vault, theme: "fluent-blue", editorFontSize: 14, logLevel: "info" }),
  );
  withToken = await serve(["--token", TOKEN]);
  open = await serve([]);
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
    timeout: 60000,
  });
});

after(async () => {
  await browser?.close();
  stopServers();
  rmSync(work, { recursive: true, force: true });
});

// A fresh page that records script errors, failed requests (the browser's
// own request for the page's icon among them) and every API request.
async function newPage(options = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 }, ...options });
  context.setDefaultTimeout(120000);
  context.setDefaultNavigationTimeout(120000);
  const page = await context.newPage();
  const log = { errors: [], failed: [], api: [] };
  page.on("pageerror", (err) => log.errors.push(String(err)));
  page.on("console", (msg) => msg.type() === "error" && log.errors.push(msg.text()));
  page.on("requestfailed", (req) => log.failed.push(req.url() + " " + req.failure()?.errorText));
  page.on("response", (res) => res.status() >= 400 && log.failed.push(res.url() + " " + res.status()));
  page.on("request", (req) => req.url().includes("/api/") && log.api.push(req));
  return { page, log, close: () => context.close() };
}

// Serves ui-src/ under /ui-src/ so that a journey can import the same modules the bundle is built from.
async function routeSources(page) {
  await page.route("**/ui-src/**", (route) => {
    const file = new URL(route.request().url()).pathname.replace(/^\/ui-src\//, "");
    route.fulfill({ contentType: "text/javascript", body: readFileSync(join(root, "ui-src", file)) });
  });
}

// The sidebar is filled and the start-up has opened its note.
const loaded = async (page) => {
  await page.waitForSelector("#note-tree .note-item", { state: "attached" });
  await page.waitForFunction(() => performance.getEntriesByName("kestro-started").length > 0);
};

const IDS = `app sidebar sidebar-header app-logo-btn app-logo sidebar-workspace-banner workspace-name-label
btn-toggle-all-categories sidebar-filter-box sidebar-filter-input sidebar-batch-bar sidebar-batch-count
sidebar-batch-actions sidebar-batch-category sidebar-batch-delete sidebar-batch-clear note-tree splitter-sidebar
main favorites-bar main-header header-left note-title note-meta-subtitle btn-save header-right search-box
search-input btn-theme btn-toggle-sidebar btn-edit btn-outline btn-graph btn-refresh workspace-switch-btn
note-menu-wrap btn-note-menu content editor-pane find-replace-bar find-input replace-input find-regex find-case
find-regex-toggle find-case-toggle find-match-count find-prev find-next find-replace-one find-replace-all
find-replace-close editor-container editor-find-highlight editor-highlight editor editor-scrollbar
editor-scrollbar-thumb splitter-panes preview-pane preview-zoom-bar btn-zoom-out zoom-input btn-zoom-in preview
search-view search-summary search-results empty-view history-view history-search history-filter history-refresh
history-table history-list calendar-view calendar-prev calendar-label calendar-next calendar-today
calendar-mode-month calendar-mode-week calendar-grid graph-view graph-summary graph-zoom-out graph-zoom-reset
graph-zoom-in graph-refresh graph-body graph-sidebar graph-search graph-filter-note graph-filter-tag
graph-filter-category graph-filter-links_to graph-filter-tagged_with graph-filter-in_category graph-filter-labels
graph-node-list graph-canvas-wrap graph-canvas graph-tooltip graph-detail-panel dashboard-view dashboard-body
plugins-view plugins-btn-open-folder plugins-btn-refresh plugins-body outline-sidebar outline-header outline-close
outline-list footer footer-bar footer-toggle footer-chevron footer-stats console console-toolbar console-maximize
console-clear console-lines modal-root drop-overlay drop-overlay-card`.split(/\s+/);

// [id, attribute ("text" for the visible text), expected]
const TEXTS = [
  ["app-logo-btn", "title", "Kestro"],
  ["workspace-name-label", "text", "Default"],
  ["btn-toggle-all-categories", "text", "Collapse all categories"],
  ["sidebar-filter-input", "placeholder", "Filter notes…"],
  ["sidebar-batch-count", "text", "0 selected"],
  ["sidebar-batch-category", "text", "Change category"],
  ["sidebar-batch-delete", "text", "Delete selected"],
  ["sidebar-batch-clear", "text", "Clear selection"],
  ["note-tree", "aria-label", "Notes"],
  ["splitter-sidebar", "title", "Drag to resize"],
  ["btn-save", "title", "Save (Ctrl+S)"],
  ["btn-save", "text", "Save"],
  ["search-input", "placeholder", "Search notes…"],
  // The profile leaves the theme to the system, which is light here.
  ["btn-theme", "title", "Switch to dark theme"],
  ["btn-edit", "title", "Toggle editor"],
  ["btn-outline", "title", "Toggle outline"],
  ["btn-graph", "title", "Note Knowledge Graph"],
  ["btn-refresh", "title", "Refresh workspace"],
  ["workspace-switch-btn", "title", "Switch workspace"],
  ["btn-note-menu", "title", "More actions"],
  ["find-regex-toggle", "title", "Use regex"],
  ["find-regex-toggle", "text", ".*"],
  ["find-case-toggle", "title", "Match case"],
  ["find-case-toggle", "text", "Aa"],
  ["find-replace-close", "title", "Close (Esc)"],
  ["editor", "placeholder", "Write markdown here…"],
  ["empty-view", "text", "Select a note, or create one with Ctrl+N"],
  ["history-search", "placeholder", "Filter by note path or text…"],
  ["history-filter", "text", "All actions Created Updated Renamed Deleted Restored"],
  ["history-refresh", "text", "Refresh"],
  ["history-table", "text", "ActionNoteTime"],
  ["calendar-prev", "title", "Previous month/week"],
  ["calendar-next", "title", "Next month/week"],
  ["calendar-today", "text", "Today"],
  ["calendar-mode-month", "text", "Month"],
  ["calendar-mode-week", "text", "Week"],
  ["graph-zoom-reset", "text", "Reset"],
  ["graph-refresh", "text", "Refresh"],
  ["plugins-btn-open-folder", "text", "Open Plugins Folder"],
  ["plugins-btn-refresh", "text", "Refresh"],
  ["outline-close", "title", "Close outline"],
  ["outline-list", "aria-label", "Note outline"],
  ["footer-toggle", "title", "Toggle console"],
  ["footer-toggle", "text", "Console"],
  ["console-maximize", "title", "Maximize console"],
  ["console-clear", "text", "Clear"],
  ["drop-overlay-card", "text", "Drop markdown files to import"],
];

test("the page loads cleanly with every region, text and starting state", async () => {
  const { page, log, close } = await newPage();
  try {
    await page.goto(withToken + "/?token=" + TOKEN, { waitUntil: "load" });
    await loaded(page);
    await page.waitForFunction(() => document.querySelector("#footer-stats .stat-version"));
    const missing = await page.evaluate((ids) => ids.filter((id) => !document.getElementById(id)), IDS);
    assert.deepEqual(missing, []);
    const texts = await page.evaluate(
      (rows) =>
        rows.map(([id, attr]) => {
          const node = document.getElementById(id);
          return attr === "text" ? node.textContent.replace(/\s+/g, " ").trim() : node.getAttribute(attr);
        }),
      TEXTS,
    );
    TEXTS.forEach(([id, attr, want], i) => assert.equal(texts[i], want, id + " " + attr));
    const start = await page.evaluate(() => ({
      visibleViews: [...document.querySelectorAll("section.view")].filter((v) => getComputedStyle(v).display !== "none").map((v) => v.id),
      saveDisabled: document.getElementById("btn-save").disabled,
      footerCollapsed: document.getElementById("footer").classList.contains("collapsed"),
      modalHidden: document.getElementById("modal-root").classList.contains("hidden"),
      dropHidden: getComputedStyle(document.getElementById("drop-overlay")).display === "none",
      dropPointer: getComputedStyle(document.getElementById("drop-overlay")).pointerEvents,
      version: document.querySelector("#footer-stats .stat-version").textContent,
      zoom: document.getElementById("zoom-input").value,
      titles: [...document.querySelectorAll("#note-tree .note-item")].map((n) => n.textContent).sort(),
      openTitle: document.getElementById("note-title").textContent,
      markupInTree: document.querySelectorAll("#note-tree b").length,
      scripts: [...document.scripts].map((s) => [s.getAttribute("src"), s.type || "classic"]),
      mermaid: typeof window.mermaid,
      highlightCss: Boolean(document.getElementById("highlight-css")),
      notesBadge: document.querySelector("#footer-stats .stat-notes").textContent,
      icon: document.querySelector("link[rel~='icon']")?.href ?? null,
    }));
    assert.deepEqual(start.visibleViews, ["content"]);
    assert.equal(start.saveDisabled, true);
    assert.equal(start.footerCollapsed, true);
    assert.equal(start.modalHidden, true);
    assert.equal(start.dropHidden, true);
    assert.equal(start.dropPointer, "none");
    assert.equal(start.version, "vweb");
    assert.equal(start.zoom, "100");
    for (const title of ["Grocery list", "Launch <b>plan</b>"]) assert.ok(start.titles.includes(title), title);
    assert.equal(start.markupInTree, 0, "titles are inserted as text");
    assert.ok(start.titles.includes(start.openTitle), "the start-up opens a note of the tree");
    // The diagram library waits for the first diagram.
    assert.deepEqual(start.scripts, [["app.js", "module"]]);
    assert.equal(start.mermaid, "undefined");
    assert.equal(start.highlightCss, true);
    assert.equal(start.notesBadge, start.titles.length + " notes");
    // The logo is the page's icon, so the browser asks for no /favicon.ico.
    assert.equal(start.icon, withToken + "/logo.png");
    const icon = await page.request.get(start.icon);
    assert.equal(icon.headers()["content-type"], "image/png");
    mkdirSync(artifacts, { recursive: true });
    await page.screenshot({ path: join(artifacts, "page-1280x820.png") });
    assert.deepEqual(log.errors, []);
    assert.deepEqual(log.failed, []);
  } finally {
    await close();
  }
});

// An image made by the page's own convertFileSrc, for a file of the workspace.
async function loadAttachment(page) {
  await routeSources(page);
  return page.evaluate(async (vaultPath) => {
    const { state } = await import("/ui-src/state.js");
    const { convertFileSrc } = await import("/ui-src/bridge.js");
    state.profile = { vaultPath };
    const img = document.createElement("img");
    img.src = convertFileSrc(vaultPath + "/Workspaces/Default/_attachements/a b.png");
    document.body.append(img);
    await img.decode();
    return { src: img.getAttribute("src"), width: img.naturalWidth };
  }, vault);
}

test("the token travels in the header and the query, on images too, and only when the page has one", async () => {
  for (const [base, token] of [
    [withToken, TOKEN],
    [open, ""],
  ]) {
    const { page, log, close } = await newPage();
    try {
      await page.goto(base + (token ? "/?token=" + token : "/"), { waitUntil: "load" });
      await loaded(page);
      const image = await loadAttachment(page);
      assert.equal(image.src, "/api/asset?path=_attachements%2Fa+b.png" + (token ? "&token=" + token : ""));
      assert.ok(image.width > 0, "the image loaded");
      const invokes = log.api.filter((r) => r.url().includes("/api/invoke"));
      assert.ok(invokes.length >= 3, "commands were sent");
      for (const req of invokes) {
        const url = new URL(req.url());
        assert.equal(req.method(), "POST");
        assert.equal(req.headers()["content-type"], "application/json");
        assert.equal(url.searchParams.get("token"), token || null, req.url());
        assert.equal(req.headers().authorization, token ? "Bearer " + token : undefined);
      }
      const asset = log.api.find((r) => r.url().includes("/api/asset"));
      assert.equal(asset.headers().authorization, undefined, "images carry the token in the query only");
      assert.deepEqual(log.failed, []);
    } finally {
      await close();
    }
  }
});

test("a refused request shows the server's text", async () => {
  const { page, close } = await newPage();
  try {
    await page.goto(withToken + "/?token=wrong", { waitUntil: "load" });
    const notice = await page.waitForSelector("#toast-host .toast.error");
    assert.equal(await notice.textContent(), "unauthorized");
    const line = await page.textContent("#console-lines .log-line.error");
    assert.match(line, /^\d\d:\d\d:\d\duiunauthorized$/);
  } finally {
    await close();
  }
});

// Checks that need no fresh page share one.
describe("on one loaded page", () => {
  let shared;
  before(async () => {
    shared = await newPage();
    // Stored before the page's script first reads it.
    await shared.page.addInitScript(() => localStorage.setItem("previewZoom", "300"));
    await shared.page.goto(open + "/");
    await loaded(shared.page);
    await routeSources(shared.page);
  });
  after(() => shared.close());

  test("zoom: a stored 300 starts at 100, zoom-in stops at 250", async () => {
    const { page } = shared;
    assert.equal(await page.inputValue("#zoom-input"), "100");
    await page.fill("#zoom-input", "245");
    await page.press("#zoom-input", "Enter");
    await page.click("#btn-zoom-in");
    await page.click("#btn-zoom-in");
    assert.equal(await page.inputValue("#zoom-input"), "250");
    assert.equal(await page.evaluate(() => localStorage.getItem("previewZoom")), "250");
    assert.equal(await page.evaluate(() => document.getElementById("preview").style.getPropertyValue("--preview-zoom")), "2.5");
  });

  test("data-theme and the system preference choose the token set", async () => {
    const cases = [
      // [system preference, data-theme, --bg-canvas, color-scheme]
      ["light", null, "#f0f7ff", "light"],
      ["dark", null, "#0f172a", "dark"],
      ["light", "dark", "#0f172a", "dark"],
      ["dark", "light", "#f0f7ff", "light"],
    ];
    const { page } = shared;
    for (const [scheme, theme, canvas, colorScheme] of cases) {
      await page.emulateMedia({ colorScheme: scheme });
      const got = await page.evaluate((t) => {
        const rootEl = document.documentElement;
        if (t) rootEl.setAttribute("data-theme", t);
        else rootEl.removeAttribute("data-theme");
        const style = getComputedStyle(rootEl);
        return [style.getPropertyValue("--bg-canvas").trim(), style.colorScheme];
      }, theme);
      assert.deepEqual(got, [canvas, colorScheme], `${scheme} system, data-theme ${theme}`);
    }
  });

  test("a note's fixed-position HTML stays inside the preview pane", async () => {
    const { page } = shared;
    const box = await page.evaluate(() => {
      // The pane clips what it holds; measured unscrolled, the cover's box is the pane's.
      document.getElementById("preview-pane").scrollTop = 0;
      const cover = document.createElement("div");
      cover.style.cssText = "position: fixed; inset: 0; background: red";
      document.getElementById("preview").append(cover);
      const pane = document.getElementById("preview-pane").getBoundingClientRect();
      const got = cover.getBoundingClientRect();
      cover.remove();
      return { pane: [pane.left, pane.top, pane.right, pane.bottom], cover: [got.left, got.top, got.right, got.bottom] };
    });
    const [left, top, right, bottom] = box.pane;
    const [l, t, r, b] = box.cover;
    assert.ok(l >= left && t >= top && r <= right && b <= bottom, JSON.stringify(box));
  });

  test("the console keeps the newest 500 lines, as text", async () => {
    const { page } = shared;
    const result = await page.evaluate(async () => {
      const { logLine } = await import("/ui-src/footer.js");
      document.getElementById("console-lines").replaceChildren();
      for (let i = 1; i <= 501; i++) logLine({ ts: "10:00:00", level: "info", source: "test", message: "<i>line</i> " + i });
      const lines = document.querySelectorAll("#console-lines .log-line");
      return {
        count: lines.length,
        first: lines[0].querySelector(".log-message").textContent,
        last: lines[lines.length - 1].querySelector(".log-message").textContent,
        markup: document.querySelectorAll("#console-lines i").length,
        status: document.querySelector("#footer-stats .stat-status").textContent,
      };
    });
    assert.deepEqual(result, { count: 500, first: "<i>line</i> 2", last: "<i>line</i> 501", markup: 0, status: "· test: <i>line</i> 501" });
  });

  test("dialogs: a blank prompt cannot be confirmed, Escape answers null, confirm answers its button", async () => {
    const { page } = shared;
    await page.evaluate(async () => {
      const { Modal } = await import("/ui-src/modal.js");
      window.answers = [];
      Modal.prompt("Rename note", "New name", "   ").then((v) => window.answers.push(v));
    });
    await page.click(".modal .btn.primary");
    await page.press(".modal input", "Enter");
    assert.equal(await page.locator(".modal").count(), 1, "a blank prompt stays open");
    assert.equal(await page.evaluate(() => document.activeElement.tagName), "INPUT");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => window.answers.length === 1);
    assert.equal(await page.evaluate(() => document.getElementById("modal-root").children.length), 0);
    await page.evaluate(async () => {
      const { Modal } = await import("/ui-src/modal.js");
      Modal.confirm("Unsaved changes", '"<b>x</b>" has unsaved changes. Discard them?', "Discard").then((v) => window.answers.push(v));
    });
    assert.equal(await page.textContent(".modal .btn.danger-solid"), "Discard");
    assert.equal(await page.locator(".modal-body b").count(), 0, "the message is text");
    await page.click(".modal .btn.danger-solid");
    await page.waitForFunction(() => window.answers.length === 2);
    assert.deepEqual(await page.evaluate(() => window.answers), [null, true]);
  });

  test("a 700px window shows one pane of the note view", async () => {
    const { page } = shared;
    await page.setViewportSize({ width: 700, height: 800 });
    const shown = () =>
      page.evaluate(() =>
        ["editor-pane", "preview-pane", "splitter-panes", "splitter-sidebar"].filter((id) => getComputedStyle(document.getElementById(id)).display !== "none"),
      );
    try {
      assert.deepEqual(await shown(), ["editor-pane"]);
      await page.evaluate(() => document.getElementById("content").classList.add("editor-hidden"));
      assert.deepEqual(await shown(), ["preview-pane"]);
    } finally {
      await page.evaluate(() => document.getElementById("content").classList.remove("editor-hidden"));
      await page.setViewportSize({ width: 1280, height: 820 });
    }
  });
});
