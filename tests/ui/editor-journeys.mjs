// Journeys of the note view and the editor in the system's headless Chromium against a real `kestro serve` on a temporary vault.
//   node --test editor-journeys.mjs   (env: KESTRO_BIN, the executable; KESTRO_CONFIG_DIR, a private configuration folder)
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { startServe, stopServers } from "./serve.mjs";
import { highlightMarkdown } from "../../ui-src/editor/highlight-rules.js";
import { attachmentLinkText } from "../../ui-src/editor/links.js";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const work = mkdtempSync(join(tmpdir(), "kestro-editor-"));
const vault = join(work, "vault");
const ws = join(vault, "Workspaces", "Default");
let base;
let browser;

const NOTES = {
  "Alpha.md": "---\ntitle: Alpha\n---\n\n# Intro\n\nSee [[beta]] and [[Nowhere]].\n\n# Intro\n\n## Über uns\n\n```js\nconst x = 1;\n```\n\n```mermaid\ngraph TD; A-->B;\n```\n\n```chart\ntype: bar\nlabels: [a, b]\nvalues: [1, 3]\n```\n\n```chart\n{broken\n```\n",
  "Beta.md": "---\ntitle: Beta\n---\n\nBeta body.\n",
  "Numbers.md": "---\ntitle: Numbers\n---\n\n12-34 and 56-78\n",
  "Swap.md": "---\ntitle: Swap\n---\n\n12-34 and 56-78\n",
  "Drawn.md": "---\ntitle: Drawn\n---\n\nBefore.\n\n```mermaid\ngraph TD; P-->Q;\n```\n\n```chart\ntype: pie\nlabels: [a, b]\nvalues: [1, 3]\n```\n\nBeside\n",
  "Renamed.md": "---\ntitle: Renamed\n---\n\nSee [[Renamed]].\n",
  "Big.md": "---\ntitle: Big\n---\n\n" + Array.from({ length: 1500 }, (_, i) => (i % 50 === 0 ? "```\ncode " + i + "\n```" : `Line ${i} with **bold** and #tag`)).join("\n") + "\n",
  "Long.md": "---\ntitle: Long\n---\n\n" + Array.from({ length: 12 }, (_, i) => `# Part ${i}\n\n${"Lorem ipsum dolor sit amet. ".repeat(30)}\n`).join("\n"),
};
// Attachment images whose names an address would write otherwise.
const PICTURES = ["a b.png", "café.png", "a#b.png", "100%.png", "a+b.png"];
NOTES["Pictures.md"] =
  "---\ntitle: Pictures\n---\n\n" +
  PICTURES.map((name) => attachmentLinkText("_attachements/" + name)).join("\n\n") +
  // Written by hand, and one whose decoded path would climb out of the folder.
  "\n\n![](<_attachements/a b.png>)\n\n![](_attachements/..%2F..%2FBeta.md)\n";

before(async () => {
  mkdirSync(ws, { recursive: true });
  for (const [name, text] of Object.entries(NOTES)) writeFileSync(join(ws, name), text);
  mkdirSync(join(ws, "_attachements"));
  for (const name of PICTURES) writeFileSync(join(ws, "_attachements", name), readFileSync(join(root, "ui", "logo.png")));
  writeFileSync(join(process.env.KESTRO_CONFIG_DIR, "profile.json"), JSON.stringify({ vaultPath: vault, theme: "fluent-blue", editorFontSize: 14, logLevel: "info" }));
  base = await startServe(process.env.KESTRO_BIN);
  browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-gpu"], timeout: 60000 });
});

after(async () => {
  await browser?.close();
  stopServers();
  rmSync(work, { recursive: true, force: true });
});

// `prepare` runs on the page before it loads (routes, for one).
async function openPage({ prepare } = {}) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } });
  // A busy machine may take a minute or more to load the page and its diagram library.
  context.setDefaultTimeout(120000);
  context.setDefaultNavigationTimeout(120000);
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: base });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (err) => errors.push(String(err)));
  await prepare?.(page);
  await page.goto(base + "/");
  await page.waitForFunction(() => performance.getEntriesByName("kestro-started").length > 0, null, { timeout: 120000 });
  return { page, errors, close: () => context.close() };
}

const toasts = (page) => page.$$eval(".toast", (nodes) => nodes.map((n) => n.textContent));
const waitToast = (page, text) => page.waitForFunction((t) => [...document.querySelectorAll(".toast")].some((n) => n.textContent === t), text);

// Opens a note by a click on its sidebar entry and waits for its text.
async function openNoteDirect(page, path) {
  await page.click(`#note-tree [data-path="${path}"]`);
  await page.waitForFunction((p) => document.getElementById("editor").value === p, NOTES_ON_DISK(path));
}
const NOTES_ON_DISK = (path) => readFileSync(join(ws, path), "utf8");

test("open, edit and Ctrl+S: the file, its updated date and a backup are on disk", async () => {
  const { page, errors, close } = await openPage();
  try {
    await openNoteDirect(page, "Beta.md");
    await page.click("#editor");
    await page.keyboard.press("Control+End");
    await page.keyboard.type("\nAdded line.");
    assert.equal(await page.isEnabled("#btn-save"), true);
    await page.keyboard.press("Control+s");
    await waitToast(page, "Saved");
    const onDisk = readFileSync(join(ws, "Beta.md"), "utf8");
    assert.match(onDisk, /Added line\./);
    assert.match(onDisk, /updated: /);
    assert.equal(await page.isEnabled("#btn-save"), false);
    assert.equal(await page.inputValue("#editor"), onDisk);
    assert.ok(existsSync(join(ws, ".kestro-backups")) && readdirSync(join(ws, ".kestro-backups"), { recursive: true }).length > 0);
    // Ctrl+Alt+S is not the page's.
    await page.keyboard.type("x");
    await page.keyboard.press("Control+Alt+s");
    await page.waitForTimeout(300);
    assert.equal(await page.isEnabled("#btn-save"), true);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test("a save keeps the sidebar's entries and reads no list; a new title renames and relists", async () => {
  const { page, close } = await openPage();
  try {
    await openNoteDirect(page, "Renamed.md");
    const commands = [];
    page.on("request", (req) => req.url().includes("/api/invoke") && commands.push(JSON.parse(req.postData()).cmd));
    await page.evaluate(() => (globalThis.keptEntry = document.querySelector('#note-tree [data-path="Beta.md"]')));
    await page.click("#editor");
    await page.keyboard.press("Control+End");
    await page.keyboard.type("More.");
    await page.keyboard.press("Control+s");
    await waitToast(page, "Saved");
    assert.deepEqual(commands.filter((c) => c !== "render_markdown"), ["note_save", "note_read"]);
    assert.ok(await page.evaluate(() => globalThis.keptEntry === document.querySelector('#note-tree [data-path="Beta.md"]')));
    assert.equal(await page.textContent('#note-tree .note-item.active'), "Renamed");
    // A new title renames the file: the list is read again and the entry follows.
    commands.length = 0;
    await page.evaluate(() => document.querySelectorAll(".toast").forEach((t) => t.remove()));
    const editor = page.locator("#editor");
    await editor.fill((await editor.inputValue()).replace("title: Renamed", "title: Moved On"));
    await page.keyboard.press("Control+s");
    await waitToast(page, "Saved");
    assert.ok(commands.includes("vault_refresh"));
    assert.ok(existsSync(join(ws, "Moved On.md")) && !existsSync(join(ws, "Renamed.md")));
    assert.match(readFileSync(join(ws, "Moved On.md"), "utf8"), /\[\[Moved On\]\]/);
    assert.equal(await page.getAttribute("#note-tree .note-item.active", "data-path"), "Moved On.md");
    assert.equal(await page.locator('#note-tree [data-path="Renamed.md"]').count(), 0);
  } finally {
    await close();
  }
});

test("closing the tab asks through the leave-page prompt only while the note is unsaved", async () => {
  const { page, close } = await openPage();
  try {
    const prompts = [];
    page.on("dialog", (dialog) => {
      prompts.push(dialog.type());
      dialog.dismiss().catch(() => {});
    });
    await openNoteDirect(page, "Beta.md");
    await page.click("#editor");
    await page.keyboard.press("Control+End");
    await page.keyboard.type(" left behind?");
    await page.close({ runBeforeUnload: true });
    for (let i = 0; i < 200 && !prompts.length; i++) await page.waitForTimeout(50);
    assert.deepEqual(prompts, ["beforeunload"]);
    assert.equal(page.isClosed(), false);
    assert.match(await page.inputValue("#editor"), / left behind\?$/);
    // Saved, the tab closes without a question.
    await page.keyboard.press("Control+s");
    await waitToast(page, "Saved");
    const closed = new Promise((resolve) => page.once("close", resolve));
    await page.close({ runBeforeUnload: true });
    await closed;
    assert.deepEqual(prompts, ["beforeunload"]);
  } finally {
    await close();
  }
});

test("keystrokes typed while a save is under way are kept and stay unsaved", async () => {
  const { page, close } = await openPage();
  try {
    await openNoteDirect(page, "Numbers.md");
    let release;
    const held = new Promise((r) => (release = r));
    await page.route("**/api/invoke", async (route) => {
      if (JSON.parse(route.request().postData()).cmd === "note_save") await held;
      await route.continue();
    });
    await page.click("#editor");
    await page.keyboard.press("Control+End");
    await page.keyboard.type(" first");
    await page.keyboard.press("Control+s");
    await page.keyboard.type(" second");
    release();
    await waitToast(page, "Saved");
    const text = await page.inputValue("#editor");
    assert.match(text, / first second$/);
    assert.equal(await page.isEnabled("#btn-save"), true);
    assert.match(readFileSync(join(ws, "Numbers.md"), "utf8"), / first\n?$/);
  } finally {
    await close();
  }
});

test("the preview: highlighted code, a diagram, a chart, a chart error, slugs and wikilinks", async () => {
  const { page, close } = await openPage();
  try {
    await openNoteDirect(page, "Alpha.md");
    await page.waitForSelector("#preview .mermaid.mermaid-rendered svg", { timeout: 60000 });
    const seen = await page.evaluate(() => ({
      copy: document.querySelectorAll("#preview pre .btn-copy-code").length,
      chart: !!document.querySelector("#preview .chart-block.chart-block-rendered svg[viewBox='0 0 480 240']"),
      chartError: document.querySelector("#preview .chart-error")?.textContent ?? "",
      ids: [...document.querySelectorAll("#preview h1, #preview h2")].map((h) => h.id),
    }));
    assert.ok(seen.copy >= 1);
    assert.ok(seen.chart);
    assert.match(seen.chartError, /^Chart error: /);
    await page.click("#btn-outline");
    const ids = await page.$$eval("#outline-list .outline-item", (items) => items.map((i) => i.dataset.id));
    assert.deepEqual(ids, ["intro", "intro-1", "ber-uns"]);
    // A wikilink to a missing note, then one in another letter case.
    await page.click("#preview a.wikilink[data-target='Nowhere']");
    await waitToast(page, 'Note "Nowhere" not found');
    await page.click("#preview a.wikilink[data-target='beta']");
    await page.waitForFunction(() => document.getElementById("note-title").textContent === "Beta");
  } finally {
    await close();
  }
});


test("a note opens at its first line with the caret at the start: editor, coloured layer and preview", async () => {
  const { page, close } = await openPage();
  try {
    // Measured a frame after opening, once a scroll to the caret would have happened.
    const where = () =>
      page.evaluate(async () => {
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const editor = document.getElementById("editor");
        return {
          caret: [editor.selectionStart, editor.selectionEnd],
          focused: document.activeElement === editor,
          scrolled: [editor.scrollTop, document.getElementById("editor-highlight").scrollTop, document.getElementById("preview-pane").scrollTop],
        };
      });
    const top = { caret: [0, 0], focused: true, scrolled: [0, 0, 0] };
    await openNoteDirect(page, "Beta.md");
    await openNoteDirect(page, "Long.md");
    assert.deepEqual(await where(), top, "Long");
    // From the bottom of one long note to another: the big note's layer is drawn around the lines in view.
    await page.evaluate(() => {
      for (const id of ["editor", "preview-pane"]) document.getElementById(id).scrollTop = 1e6;
    });
    await openNoteDirect(page, "Big.md");
    assert.deepEqual(await where(), top, "Big");
    assert.match(await page.$eval("#editor-highlight .hl-chunk:nth-child(2)", (n) => n.textContent), /^---\ntitle: Big/);
  } finally {
    await close();
  }
});

test("attachment images with spaces, accents, #, % and + in their names are shown; none from outside the folder", async () => {
  const { page, close } = await openPage();
  try {
    await openNoteDirect(page, "Pictures.md");
    const images = await page.evaluate(async () => {
      const list = [...document.querySelectorAll("#preview img")];
      await Promise.all(list.map((img) => img.decode().catch(() => {})));
      return list.map((img) => {
        const src = img.getAttribute("src");
        return { path: src.startsWith("/api/asset?") ? new URLSearchParams(src.slice(11)).get("path") : src, shown: img.naturalWidth > 0 };
      });
    });
    const want = [...PICTURES, "a b.png"].map((name) => ({ path: "_attachements/" + name, shown: true }));
    want.push({ path: "_attachements/..%2F..%2FBeta.md", shown: false });
    assert.deepEqual(images, want);
  } finally {
    await close();
  }
});

test("highlighted code, diagrams and charts take the theme the page shows, and change with it", async () => {
  const answer = await fetch(base + "/api/invoke", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ cmd: "highlight_css", args: {} }) });
  const css = await answer.json();
  assert.notEqual(css.light, css.dark);
  const { page, close } = await openPage({ prepare: (p) => p.emulateMedia({ colorScheme: "light" }) });
  try {
    await openNoteDirect(page, "Alpha.md");
    // The diagram library's default theme paints nodes #ECECFF, its dark theme #1f2020; chart labels are #727272 in light, #8c8c8c in dark.
    const looks = (dark) =>
      page.waitForFunction(
        ([sheet, dark]) => {
          const svg = document.querySelector("#preview .mermaid.mermaid-rendered svg")?.outerHTML.toLowerCase() ?? "";
          const label = document.querySelector("#preview .chart-block-rendered svg text[fill='#727272'], #preview .chart-block-rendered svg text[fill='#8c8c8c']");
          return (
            document.getElementById("highlight-css")?.textContent === sheet &&
            svg.includes(dark ? "#1f2020" : "#ececff") &&
            !svg.includes(dark ? "#ececff" : "#1f2020") &&
            label?.getAttribute("fill") === (dark ? "#8c8c8c" : "#727272")
          );
        },
        [dark ? css.dark : css.light, dark],
        { timeout: 60000 },
      );
    await looks(false);
    // Following the system while it changes.
    await page.emulateMedia({ colorScheme: "dark" });
    await looks(true);
    await page.emulateMedia({ colorScheme: "light" });
    await looks(false);
    // Chosen in the app on a light system, and back.
    await page.click("#btn-theme");
    await waitToast(page, "Appearance set to dark");
    await looks(true);
    await page.click("#btn-theme");
    await waitToast(page, "Appearance set to light");
    await looks(false);
  } finally {
    await close();
  }
});

test("a diagram library that does not load turns the diagram into an error and the next diagram tries again", async () => {
  const { page, close } = await openPage({ prepare: (p) => p.route("**/vendor/mermaid.min.js", (route) => route.abort()) });
  try {
    await openNoteDirect(page, "Alpha.md");
    await page.waitForSelector("#preview .mermaid.mermaid-error");
    assert.equal(await page.textContent("#preview .mermaid.mermaid-error"), "Mermaid error: the diagram library did not load");
    await page.unroute("**/vendor/mermaid.min.js");
    await openNoteDirect(page, "Beta.md");
    await openNoteDirect(page, "Alpha.md");
    await page.waitForSelector("#preview .mermaid.mermaid-rendered svg", { timeout: 60000 });
  } finally {
    await close();
  }
});
test("typing beside a diagram and a chart keeps both drawings; a changed source is drawn again", async () => {
  const { page, close } = await openPage();
  try {
    await openNoteDirect(page, "Drawn.md");
    await page.waitForSelector("#preview .mermaid.mermaid-rendered svg", { timeout: 60000 });
    await page.evaluate(() => {
      globalThis.drawnDiagram = document.querySelector("#preview .mermaid");
      globalThis.drawnChart = document.querySelector("#preview .chart-block");
    });
    await page.click("#editor");
    await page.keyboard.press("Control+End");
    await page.keyboard.type("zebra words");
    await page.waitForFunction(() => document.getElementById("preview").textContent.includes("zebra words"));
    assert.deepEqual(
      await page.evaluate(() => [globalThis.drawnDiagram === document.querySelector("#preview .mermaid"), globalThis.drawnChart === document.querySelector("#preview .chart-block")]),
      [true, true],
    );
    const editor = page.locator("#editor");
    await editor.fill((await editor.inputValue()).replace("P-->Q", "P-->R").replace("values: [1, 3]", "values: [2, 2]"));
    await page.waitForFunction(() => document.querySelector("#preview .mermaid.mermaid-rendered")?.textContent.includes("R") && globalThis.drawnDiagram !== document.querySelector("#preview .mermaid"), null, { timeout: 60000 });
    assert.equal(await page.evaluate(() => globalThis.drawnChart === document.querySelector("#preview .chart-block")), false);
    assert.equal(await page.locator("#preview .chart-block.chart-block-rendered svg").count(), 1);
  } finally {
    await close();
  }
});

test("the outline follows the preview's scroll", async () => {
  const { page, close } = await openPage();
  try {
    await openNoteDirect(page, "Long.md");
    await page.click("#btn-outline");
    const active = () => page.$eval("#outline-list .outline-item.active", (i) => i.textContent);
    assert.equal(await active(), "Part 0");
    await page.evaluate(() => document.getElementById("preview").querySelectorAll("h1")[5].scrollIntoView());
    await page.waitForFunction(() => document.querySelector("#outline-list .outline-item.active")?.textContent === "Part 5");
  } finally {
    await close();
  }
});

test("find and replace with regex groups, and replace all", async () => {
  const { page, close } = await openPage();
  try {
    await openNoteDirect(page, "Swap.md");
    await page.click("#editor");
    await page.keyboard.press("Control+f");
    await page.check("#find-regex");
    await page.fill("#find-input", "(\\d+)-(\\d+)");
    assert.equal(await page.textContent("#find-match-count"), "1 / 2");
    await page.fill("#replace-input", "$2-$1");
    await page.click("#find-replace-one");
    assert.match(await page.inputValue("#editor"), /34-12 and 56-78/);
    await page.fill("#find-input", "(");
    assert.equal(await page.textContent("#find-match-count"), "invalid regex");
    await page.fill("#find-input", "a*");
    assert.match(await page.textContent("#find-match-count"), /^1 \/ \d+$/);
    await page.uncheck("#find-regex");
    await page.fill("#find-input", "");
    assert.equal(await page.textContent("#find-match-count"), "");
    await page.evaluate(() => {
      const editor = document.getElementById("editor");
      editor.focus();
      editor.select();
      document.execCommand("insertText", false, "aaa");
    });
    await page.fill("#find-input", "a");
    await page.fill("#replace-input", "aa");
    await page.click("#find-replace-all");
    assert.equal(await page.inputValue("#editor"), "aaaaaa");
    await waitToast(page, "Replaced 3 matches");
    assert.equal(await page.isEnabled("#btn-save"), true);
    // The matches follow text typed while the bar is open.
    await page.focus("#editor");
    await page.keyboard.press("Control+End");
    await page.keyboard.type("a");
    assert.match(await page.textContent("#find-match-count"), /^\d+ \/ 7$/);
  } finally {
    await close();
  }
});

test("wikilink completion offers notes and creates a missing one", async () => {
  const { page, close } = await openPage();
  try {
    await openNoteDirect(page, "Beta.md");
    await page.click("#editor");
    await page.keyboard.press("Control+End");
    await page.keyboard.type("\n[[alp");
    const items = await page.$$eval(".wikilink-autocomplete .dropdown-item", (n) => n.map((i) => i.textContent));
    assert.deepEqual(items, ["Alpha", 'Create note: "alp"']);
    await page.keyboard.press("Enter");
    assert.match(await page.inputValue("#editor"), /\[\[Alpha\]\]$/);
    await page.keyboard.type(" [[Gamma Ray");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Escape");
    assert.equal(await page.$(".wikilink-autocomplete"), null);
    await page.keyboard.type("s");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => /\[\[Gamma Rays\]\]$/.test(document.getElementById("editor").value));
    assert.ok(readdirSync(ws).some((f) => /gamma/i.test(f)));
  } finally {
    await close();
  }
});

test("a pasted PNG lands in _attachements/ and its link is inserted", async () => {
  const { page, close } = await openPage();
  try {
    await openNoteDirect(page, "Beta.md");
    await page.click("#editor");
    await page.keyboard.press("Control+End");
    const png = [...readFileSync(join(root, "ui", "logo.png"))];
    await page.evaluate((bytes) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array(bytes)], "shot.png", { type: "image/png" }));
      document.getElementById("editor").dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    }, png);
    await waitToast(page, "Image saved to _attachements/");
    const link = (await page.inputValue("#editor")).match(/!\[\]\((_attachements\/[^)]+\.png)\)$/);
    assert.ok(link);
    assert.deepEqual([...readFileSync(join(ws, link[1]))], png);
    // Nothing on the clipboard at all: the web mode cannot read the system clipboard.
    await page.evaluate(() => {
      document.getElementById("editor").dispatchEvent(new ClipboardEvent("paste", { clipboardData: new DataTransfer(), bubbles: true, cancelable: true }));
    });
    await page.waitForFunction(() => [...document.querySelectorAll(".toast")].some((n) => n.textContent.startsWith("Clipboard image save failed: ")));
    assert.ok((await toasts(page)).includes("unsupported command in web mode: clipboard_image_save"));
  } finally {
    await close();
  }
});

test("typing a burst within 100 ms renders the preview once", async () => {
  const { page, close } = await openPage();
  try {
    await openNoteDirect(page, "Beta.md");
    // An installed clock still follows real time until it is paused: on a
    // busy machine 100 ms pass between two keys.
    await page.clock.install();
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
    const renders = [];
    page.on("request", (req) => req.url().includes("/api/invoke") && JSON.parse(req.postData()).cmd === "render_markdown" && renders.push(req));
    await page.click("#editor");
    await page.keyboard.press("Control+End");
    for (const ch of "hello") {
      await page.keyboard.type(ch);
      await page.clock.runFor(20);
    }
    assert.equal(renders.length, 0);
    await page.clock.runFor(100);
    await page.waitForFunction(() => document.getElementById("preview").textContent.includes("hello"));
    assert.equal(renders.length, 1);
  } finally {
    await close();
  }
});

test("a big note: the coloured layer holds the same text and covers the view wherever it scrolls", async () => {
  const { page, close } = await openPage();
  try {
    await openNoteDirect(page, "Beta.md");
    assert.equal(await page.$eval("#editor-scrollbar", (n) => n.classList.contains("hidden")), true);
    await openNoteDirect(page, "Big.md");
    const check = () =>
      page.evaluate(() => {
        const editor = document.getElementById("editor");
        const layer = document.getElementById("editor-highlight");
        const [above, middle] = layer.querySelectorAll(".hl-chunk");
        const y = editor.scrollTop - 20;
        return {
          same: [editor.value, editor.value + "\n"].includes(layer.textContent),
          covered: above.offsetHeight <= Math.max(0, y) && above.offsetHeight + middle.offsetHeight >= y + editor.clientHeight,
          aligned: layer.scrollTop === editor.scrollTop,
          coloured: middle.querySelectorAll(".hl-md-bold").length > 0,
        };
      });
    for (const share of [0.5, 0.9, 0.1]) {
      await page.evaluate((f) => {
        const editor = document.getElementById("editor");
        editor.scrollTop = (editor.scrollHeight - editor.clientHeight) * f;
      }, share);
      await page.waitForTimeout(100);
      assert.deepEqual(await check(), { same: true, covered: true, aligned: true, coloured: true }, String(share));
    }
    await page.evaluate(() => {
      const editor = document.getElementById("editor");
      editor.focus();
      const at = editor.value.indexOf("Line 150 ");
      editor.setSelectionRange(at, at);
      document.execCommand("insertText", false, "typed\n");
    });
    assert.deepEqual(await check(), { same: true, covered: true, aligned: true, coloured: true });
    assert.equal(await page.$eval("#editor-scrollbar", (n) => n.classList.contains("hidden")), false);
  } finally {
    await close();
  }
});

test("a big note: after each kind of edit the coloured lines are those of a full highlight", async () => {
  const { page, errors, close } = await openPage();
  try {
    await openNoteDirect(page, "Big.md");
    await page.evaluate(() => {
      const editor = document.getElementById("editor");
      editor.focus();
      editor.scrollTop = editor.scrollHeight / 3;
      const at = editor.value.indexOf("Line 500 ");
      editor.setSelectionRange(at, at);
    });
    await page.waitForTimeout(100);
    // Per raw character of the coloured window, the highlight classes around
    // it, in the layer and in the whole-text highlight laid into a scratch node.
    const compare = (whole) =>
      page.evaluate((html) => {
        const editor = document.getElementById("editor");
        const [above, middle, below] = document.querySelectorAll("#editor-highlight .hl-chunk");
        const classesOf = (root) => {
          const out = [];
          const walk = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
          for (let node = walk.nextNode(); node; node = walk.nextNode()) {
            const names = [];
            for (let p = node.parentElement; p && p !== root; p = p.parentElement) names.push(...[...p.classList].filter((c) => c.startsWith("hl-") && c !== "hl-piece" && c !== "hl-chunk"));
            const key = names.sort().join(" ");
            for (let i = 0; i < node.data.length; i++) out.push(key);
          }
          return out;
        };
        const scratch = document.createElement("code");
        scratch.innerHTML = html;
        const from = above.textContent.length;
        const layer = classesOf(middle);
        const full = classesOf(scratch).slice(from, from + layer.length);
        const firstDiff = layer.findIndex((k, i) => k !== full[i]);
        return {
          text: above.textContent + middle.textContent + below.textContent === editor.value + "\n",
          plainEdges: above.children.length + below.children.length === 0,
          // Blocks of lines must not add or lose a line against the text area.
          sameHeight: document.getElementById("editor-highlight").scrollHeight === editor.scrollHeight,
          coloured: layer.some((k) => k),
          firstDiff: firstDiff < 0 ? null : [from + firstDiff, layer[firstDiff], full[firstDiff]],
        };
      }, whole);
    const edit = (action) => page.evaluate(action);
    const steps = [
      ["typing", () => document.execCommand("insertText", false, "more **words** ")],
      ["deleting a line", () => {
        const editor = document.getElementById("editor");
        const start = editor.value.lastIndexOf("\n", editor.selectionStart - 1) + 1;
        editor.setSelectionRange(start, editor.value.indexOf("\n", start) + 1);
        document.execCommand("delete");
      }],
      ["opening a fence", () => document.execCommand("insertText", false, "```\n")],
      ["pasting many lines", () => document.execCommand("insertText", false, Array.from({ length: 40 }, (_, i) => (i % 7 ? `pasted ${i} _it_` : "# Head " + i)).join("\n") + "\n")],
      ["undo", () => document.execCommand("undo")],
      ["undo again", () => document.execCommand("undo")],
    ];
    for (const [name, action] of steps) {
      await edit(action);
      const text = await page.$eval("#editor", (n) => n.value);
      assert.deepEqual(await compare(highlightMarkdown(text) + "\n"), { text: true, plainEdges: true, sameHeight: true, coloured: true, firstDiff: null }, name);
    }
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
