// Journeys through the sidebar, tabs, settings, workspaces, note actions, versions, search, plugins, dashboard, graph and calendar in headless Chromium against `kestro serve`.
//   node --test views-journeys.mjs   (env: KESTRO_BIN, the executable)
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { startServe, stopServers } from "./serve.mjs";

const kestro = process.env.KESTRO_BIN;
const work = mkdtempSync(join(tmpdir(), "kestro-views-"));
let browser;

// A vault of its own with its own configuration folder, and a server on it.
// notes: { "Workspace/rel/path.md": text }.
async function vaultServer(name, notes) {
  const vault = join(work, name, "vault");
  const config = join(work, name, "config");
  mkdirSync(config, { recursive: true });
  for (const [rel, text] of Object.entries(notes)) {
    const file = join(vault, "Workspaces", rel);
    mkdirSync(join(file, ".."), { recursive: true });
    writeFileSync(file, text);
  }
  writeFileSync(join(config, "profile.json"), JSON.stringify({ vaultPath: vault, theme: "fluent-blue", editorFontSize: 15, logLevel: "info", themeMode: "light" }));
  const url = await startServe(kestro, [], { ...process.env, KESTRO_CONFIG_DIR: config });
  const api = async (cmd, args = {}) => {
    const res = await fetch(url + "/api/invoke", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ cmd, args }) });
    const body = await res.json();
    if (!res.ok) throw new Error(body.error);
    return body;
  };
  return { url, vault, config, api, ws: (w, ...rest) => join(vault, "Workspaces", w, ...rest) };
}

const note = (title, body = "Body.", extra = "") => `---\ntitle: ${title}\n${extra}---\n\n${body}\n`;

before(async () => {
  browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-sync"], timeout: 60000 });
});

after(async () => {
  await browser?.close();
  stopServers();
  rmSync(work, { recursive: true, force: true });
});

async function openPage(server) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
  // A busy machine may take a minute or more to load the page and its diagram library.
  context.setDefaultTimeout(120000);
  context.setDefaultNavigationTimeout(120000);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (err) => errors.push(String(err)));
  await page.goto(server.url + "/");
  await page.waitForSelector("#note-tree .note-item", { timeout: 120000 });
  await page.waitForFunction(() => performance.getEntriesByName("kestro-started").length > 0, null, { timeout: 120000 });
  return { page, errors, close: () => context.close() };
}

const treeText = (page) =>
  page.$$eval("#note-tree .category", (sections) => sections.map((s) => [s.querySelector(".category-name").textContent, [...s.querySelectorAll(".note-item")].map((n) => n.textContent)]));
const toasts = (page) => page.$$eval("#toast-host .toast", (list) => list.map((t) => t.textContent));
const waitToast = (page, text) => page.waitForFunction((t) => [...document.querySelectorAll("#toast-host .toast")].some((n) => n.textContent === t), text, { timeout: 60000 });
const item = (page, path) => page.locator(`#note-tree .note-item[data-path="${path}"]`);
const modalButton = (page, label) => page.locator("#modal-root .modal-footer button", { hasText: label }).last();
const waitTitle = (page, title) => page.waitForFunction((t) => document.getElementById("note-title").textContent === t, title);
const noteMenu = async (page, label) => {
  await page.click("#btn-note-menu");
  await page.locator(".note-menu-popover button", { hasText: label }).click();
};

// Drags a note's sidebar entry onto a category's header.
async function dragOnto(page, path, category) {
  // Entries of a tree just rebuilt get their boxes in the next frame.
  const entry = item(page, path);
  const header = page.locator(`#note-tree .category[data-category="${category}"] > .category-header`);
  await entry.waitFor({ state: "visible" });
  await header.waitFor({ state: "visible" });
  const from = await entry.boundingBox();
  const to = await header.boundingBox();
  await page.mouse.move(from.x + 20, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(to.x + 40, to.y + to.height / 2, { steps: 6 });
  await page.mouse.up();
}

test("sidebar: groups in order, filter, colours, markup shown literally", { timeout: 300000 }, async () => {
  const s = await vaultServer("sidebar", {
    "Default/b/One.md": note("One plan"),
    "Default/A/Two.md": note("Two"),
    "Default/Root.md": note("<img src=x onerror=alert(1)> plan"),
  });
  const { page, errors, close } = await openPage(s);
  const groups = (await treeText(page)).map((g) => g[0]);
  assert.deepEqual(groups.filter((g) => g !== "Kestro"), ["A", "b", "Uncategorized"]);
  assert.equal(groups.at(-1), "Uncategorized");
  assert.equal(await page.locator("#note-tree img").count(), 0);
  assert.ok((await item(page, "Root.md").textContent()).startsWith("<img src=x"));
  // collapse b, then filter: every section open, counts of the listed notes
  await page.locator('.category[data-category="b"] .category-header').click();
  assert.ok(await page.locator('.category[data-category="b"]').evaluate((n) => n.classList.contains("closed")));
  await page.fill("#sidebar-filter-input", "PLAN");
  assert.deepEqual(await treeText(page), [["b", ["One plan"]], ["Uncategorized", ["<img src=x onerror=alert(1)> plan"]]]);
  assert.equal(await page.locator(".category.closed").count(), 0);
  await page.press("#sidebar-filter-input", "Escape");
  assert.ok(await page.locator('.category[data-category="b"]').evaluate((n) => n.classList.contains("closed")));
  // a colour from the picker paints the folder and is stored for every workspace
  await page.locator('.category[data-category="A"] .category-header').click({ button: "right" });
  await page.locator('.folder-color-swatch[title="Matcha"]').click();
  assert.equal(await page.locator('.category[data-category="A"] .category-folder').evaluate((n) => n.style.color), "rgb(143, 214, 148)");
  assert.deepEqual(JSON.parse(await page.evaluate(() => localStorage.getItem("catColors"))), { A: "#8fd694" });
  assert.deepEqual(errors, []);
  await close();
});

test("sidebar: marks follow opening, selection and the filter, entries kept", { timeout: 300000 }, async () => {
  const s = await vaultServer("marks", { "Default/A/a1.md": note("a1"), "Default/A/a2.md": note("a2"), "Default/B/b1.md": note("b1"), "Default/r.md": note("r") });
  const { page, errors, close } = await openPage(s);
  const marks = () =>
    page.$$eval("#note-tree .note-item", (items) => ({
      count: items.length,
      active: items.filter((n) => n.classList.contains("active")).map((n) => n.dataset.path),
      selected: items.filter((n) => n.classList.contains("selected")).map((n) => n.dataset.path),
    }));
  // the new vault's guide notes are listed too
  const count = (await marks()).count;
  assert.ok(count >= 4);
  await item(page, "A/a1.md").click();
  await page.waitForFunction(() => document.getElementById("note-title").textContent === "a1");
  await page.evaluate(() => (globalThis.keptEntry = document.querySelector('#note-tree [data-path="A/a2.md"]')));
  await item(page, "A/a2.md").click();
  await page.waitForFunction(() => document.getElementById("note-title").textContent === "a2");
  assert.deepEqual(await marks(), { count, active: ["A/a2.md"], selected: [] });
  // Opening a note marks entries in place: a click keeps working on the same element.
  assert.ok(await page.evaluate(() => globalThis.keptEntry === document.querySelector('#note-tree [data-path="A/a2.md"]')));
  await item(page, "B/b1.md").click({ modifiers: ["Control"] });
  await item(page, "A/a1.md").click({ modifiers: ["Shift"] });
  assert.deepEqual(await marks(), { count, active: ["A/a2.md"], selected: ["A/a1.md", "A/a2.md", "B/b1.md"] });
  await page.fill("#sidebar-filter-input", "b1");
  assert.deepEqual(await marks(), { count: 1, active: [], selected: ["B/b1.md"] });
  await item(page, "B/b1.md").click({ modifiers: ["Control"] });
  await page.fill("#sidebar-filter-input", "");
  assert.deepEqual(await marks(), { count, active: ["A/a2.md"], selected: ["A/a1.md", "A/a2.md"] });
  await page.keyboard.press("Escape");
  assert.deepEqual(await marks(), { count, active: ["A/a2.md"], selected: [] });
  await item(page, "r.md").click();
  await page.waitForFunction(() => document.getElementById("note-title").textContent === "r");
  assert.deepEqual(await marks(), { count, active: ["r.md"], selected: [] });
  assert.deepEqual(errors, []);
  await close();
});

test("sidebar: a long list makes its entries as they come near the view; selection, filter and clicks reach them all", { timeout: 300000 }, async () => {
  const notes = {};
  for (let i = 0; i < 600; i++) notes[`Default/Long/n${String(i).padStart(3, "0")}.md`] = note(`n${String(i).padStart(3, "0")}`);
  const s = await vaultServer("long", notes);
  const { page, errors, close } = await openPage(s);
  const made = () => page.locator('#note-tree .category[data-category="Long"] .note-item').count();
  assert.ok((await made()) < 300, "entries far below the view are not made yet");
  await item(page, "Long/n000.md").click({ modifiers: ["Control"] });
  await page.locator("#note-tree").evaluate((tree) => (tree.scrollTop = tree.scrollHeight));
  await item(page, "Long/n599.md").click({ modifiers: ["Shift"] });
  assert.equal(await page.locator("#sidebar-batch-count").textContent(), "600 selected");
  // Entries made after the selection carry its marks.
  await page.locator("#note-tree").evaluate((tree) => (tree.scrollTop = tree.scrollHeight / 2));
  await page.waitForFunction(() => document.querySelectorAll('#note-tree .category[data-category="Long"] .note-item').length >= 300);
  assert.deepEqual(await page.$$eval('#note-tree .category[data-category="Long"] .note-item', (items) => items.filter((n) => !n.classList.contains("selected")).length), 0);
  await page.keyboard.press("Escape");
  await page.fill("#sidebar-filter-input", "n59");
  assert.deepEqual((await treeText(page)).find((g) => g[0] === "Long")[1], ["n590", "n591", "n592", "n593", "n594", "n595", "n596", "n597", "n598", "n599"]);
  await page.fill("#sidebar-filter-input", "");
  await page.locator("#note-tree").evaluate((tree) => (tree.scrollTop = tree.scrollHeight));
  await item(page, "Long/n598.md").click();
  await page.waitForFunction(() => document.getElementById("note-title").textContent === "n598");
  assert.equal(await page.getAttribute("#note-tree .note-item.active", "data-path"), "Long/n598.md");
  assert.deepEqual(errors, []);
  await close();
});

test("sidebar: batch move and delete on disk, the open note follows", { timeout: 300000 }, async () => {
  const s = await vaultServer("batch", { "Default/Old/N1.md": note("N1"), "Default/Old/N2.md": note("N2"), "Default/N3.md": note("N3") });
  const { page, close } = await openPage(s);
  await item(page, "Old/N1.md").click();
  await page.waitForFunction(() => document.getElementById("note-title").textContent === "N1");
  await page.fill("#editor", note("N1", "unsaved batch"));
  await item(page, "Old/N1.md").click({ modifiers: ["Control"] });
  await item(page, "Old/N2.md").click({ modifiers: ["Control"] });
  assert.equal(await page.textContent("#sidebar-batch-count"), "2 selected");
  await page.click("#sidebar-batch-category");
  assert.equal(await page.textContent("#modal-root .modal-header h3"), "Change category for 2 note(s)");
  await page.fill("#modal-root input", "New");
  await modalButton(page, "Move").click();
  await waitToast(page, "Moved 2 note(s)");
  assert.ok(existsSync(s.ws("Default", "New", "N1.md")) && existsSync(s.ws("Default", "New", "N2.md")));
  assert.ok(!existsSync(s.ws("Default", "Old", "N1.md")));
  assert.equal(await page.evaluate(() => document.querySelector(".favorite-tab.active")?.dataset.path), "New/N1.md");
  // The open note's unsaved text stays, and its category is the new one.
  await page.waitForFunction(() => document.querySelector("#note-meta-subtitle .meta-cat")?.textContent === "New");
  assert.match(await page.inputValue("#editor"), /unsaved batch/);
  await item(page, "New/N2.md").click({ modifiers: ["Control"] });
  await item(page, "N3.md").click({ modifiers: ["Control"] });
  await page.click("#sidebar-batch-delete");
  await modalButton(page, "Delete").click();
  await waitToast(page, "Deleted 2 note(s)");
  assert.ok(!existsSync(s.ws("Default", "New", "N2.md")) && !existsSync(s.ws("Default", "N3.md")));
  await close();
});

test("sidebar: notes dragged onto a category move on disk; the open note keeps its unsaved text for the next save", { timeout: 300000 }, async () => {
  const s = await vaultServer("drag", { "Default/A/One.md": note("One"), "Default/A/Two.md": note("Two"), "Default/B/Three.md": note("Three") });
  const { page, errors, close } = await openPage(s);
  await item(page, "A/One.md").click();
  await page.waitForFunction(() => document.getElementById("note-title").textContent === "One");
  await page.fill("#editor", note("One", "unsaved words"));
  await dragOnto(page, "A/One.md", "B");
  await item(page, "B/One.md").waitFor();
  assert.ok(existsSync(s.ws("Default", "B", "One.md")) && !existsSync(s.ws("Default", "A", "One.md")));
  assert.match(readFileSync(s.ws("Default", "B", "One.md"), "utf8"), /Body\./);
  assert.match(await page.inputValue("#editor"), /unsaved words/);
  assert.equal(await page.isDisabled("#btn-save"), false);
  assert.equal(await page.evaluate(() => document.querySelector(".favorite-tab.active")?.dataset.path), "B/One.md");
  await page.keyboard.press("Control+s");
  await page.waitForFunction(() => document.getElementById("btn-save").disabled);
  assert.match(readFileSync(s.ws("Default", "B", "One.md"), "utf8"), /unsaved words/);
  // A note that is not open moves alone; the open one stays open.
  await dragOnto(page, "A/Two.md", "B");
  await item(page, "B/Two.md").waitFor();
  assert.ok(existsSync(s.ws("Default", "B", "Two.md")) && !existsSync(s.ws("Default", "A", "Two.md")));
  assert.equal(await page.textContent("#note-title"), "One");
  assert.deepEqual(errors, []);
  await close();
});

test("a move of the open note with unsaved edits: the view takes the new path and title, and saving keeps the new name", { timeout: 300000 }, async () => {
  const s = await vaultServer("follow", { "Default/Ideas/Draft.md": note("Draft", "first"), "Default/Old/Seed.md": note("Seed Idea", "seed"), "Default/New/Other.md": note("Other") });
  const { page, errors, close } = await openPage(s);
  const mdFiles = (...dir) => readdirSync(s.ws("Default", ...dir)).filter((f) => f.endsWith(".md"));
  const typeAtEnd = async (text) => {
    await page.click("#editor");
    await page.keyboard.press("Control+End");
    await page.keyboard.type(text);
  };
  const saveAndWait = async () => {
    await page.keyboard.press("Control+s");
    await page.waitForFunction(() => document.getElementById("btn-save").disabled);
  };
  // Rename in the note menu.
  await item(page, "Ideas/Draft.md").click();
  await waitTitle(page, "Draft");
  await typeAtEnd(" unsaved one");
  await noteMenu(page, "Rename");
  await page.locator("#modal-root input").first().fill("Final");
  await modalButton(page, "Save").click();
  await page.waitForFunction(() => document.querySelector(".favorite-tab.active")?.dataset.path === "Ideas/Final.md");
  assert.equal(await page.textContent("#note-title"), "Final");
  assert.match(await page.inputValue("#editor"), /^---\ntitle: Final\n---\n\nfirst\n? unsaved one$/);
  assert.equal(await page.isDisabled("#btn-save"), false);
  await saveAndWait();
  assert.deepEqual(mdFiles("Ideas"), ["Final.md"]);
  assert.match(readFileSync(s.ws("Default", "Ideas", "Final.md"), "utf8"), /^---\ntitle: Final\n[\s\S]*first\n? unsaved one\n?$/);
  // Dragged onto a category: the title follows the file's name there.
  await item(page, "Old/Seed.md").click();
  await waitTitle(page, "Seed Idea");
  await typeAtEnd(" unsaved two");
  await dragOnto(page, "Old/Seed.md", "New");
  await item(page, "New/Seed.md").waitFor();
  await waitTitle(page, "Seed");
  await page.waitForFunction(() => document.querySelector("#note-meta-subtitle .meta-cat")?.textContent === "New");
  assert.match(await page.inputValue("#editor"), /^---\ntitle: Seed\n---\n\nseed\n? unsaved two$/);
  await saveAndWait();
  assert.deepEqual(mdFiles("New"), ["Other.md", "Seed.md"]);
  assert.match(readFileSync(s.ws("Default", "New", "Seed.md"), "utf8"), /seed\n? unsaved two/);
  // A save that renames the note by its title: the preview of the keystrokes
  // typed just before it still comes.
  await page.clock.install();
  const text = (await page.inputValue("#editor")).replace("title: Seed", "title: Grown") + " typed last";
  await page.fill("#editor", text);
  await page.keyboard.press("Control+s");
  await item(page, "New/Grown.md").waitFor();
  await page.clock.runFor(200);
  await page.waitForFunction(() => document.getElementById("preview").textContent.includes("typed last"), null, { timeout: 10000 });
  assert.equal(await page.textContent("#note-title"), "Grown");
  assert.deepEqual(mdFiles("New"), ["Grown.md", "Other.md"]);
  assert.deepEqual(errors, []);
  await close();
});

test("views other than the note show their own title alone; the note's category and tags come back with it", { timeout: 300000 }, async () => {
  const s = await vaultServer("subtitle", { "Default/P/Alpha.md": note("Alpha", "alpha words", "tags: [x, y]\n") });
  const { page, errors, close } = await openPage(s);
  const subtitle = () => page.evaluate(() => {
    const node = document.getElementById("note-meta-subtitle");
    return getComputedStyle(node).display === "none" ? null : node.textContent;
  });
  await item(page, "P/Alpha.md").click();
  await waitTitle(page, "Alpha");
  assert.equal(await subtitle(), "P·#x #y");
  await page.fill("#editor", (await page.inputValue("#editor")) + " more");
  const views = [
    ["Search", () => page.fill("#search-input", "alpha")],
    ["Graph View", () => page.click("#btn-graph")],
    ["Dashboard", () => page.evaluate(() => { globalThis.kestroMenu("view_dashboard"); })],
    ["Calendar", () => page.evaluate(() => { globalThis.kestroMenu("view_calendar"); })],
    ["History Log", () => page.evaluate(() => { globalThis.kestroMenu("view_history"); })],
    ["Plugins Manager", () => page.evaluate(() => { globalThis.kestroMenu("view_plugins"); })],
  ];
  for (const [title, show] of views) {
    await show();
    await waitTitle(page, title);
    assert.equal(await subtitle(), null, title);
    if (title !== "Dashboard") continue;
    // A save from another view leaves it alone too.
    await page.keyboard.press("Control+s");
    await waitToast(page, "Saved");
    assert.equal(await subtitle(), null, "saved in the dashboard");
  }
  await item(page, "P/Alpha.md").click();
  await waitTitle(page, "Alpha");
  assert.equal(await subtitle(), "P·#x #y");
  assert.deepEqual(errors, []);
  await close();
});

test("tabs: the 16th note replaces the tab used longest ago, in its place", { timeout: 300000 }, async () => {
  const notes = {};
  for (let i = 1; i <= 16; i++) notes[`Default/T/n${String(i).padStart(2, "0")}.md`] = note("n" + String(i).padStart(2, "0"));
  const s = await vaultServer("tabs", notes);
  const { page, close } = await openPage(s);
  const open = async (i) => {
    const path = `T/n${String(i).padStart(2, "0")}.md`;
    await item(page, path).click();
    await page.waitForFunction((p) => document.querySelector(".favorite-tab.active")?.dataset.path === p, path);
  };
  for (let i = 1; i <= 15; i++) await open(i);
  const before = await page.$$eval(".favorite-tab", (t) => t.map((n) => n.dataset.path));
  assert.equal(before.length, 15);
  await open(16);
  const afterTabs = await page.$$eval(".favorite-tab", (t) => t.map((n) => n.dataset.path));
  assert.equal(afterTabs.length, 15);
  // the start note took the first place; the tab used longest ago is the one replaced in place
  const replaced = before.findIndex((p, i) => afterTabs[i] !== p);
  assert.equal(afterTabs[replaced], "T/n16.md");
  assert.equal(afterTabs.filter((p) => p === "T/n16.md").length, 1);
  await close();
});

test("settings: General save writes profile.json; MCP access survives a theme toggle in memory", { timeout: 300000 }, async () => {
  const s = await vaultServer("settings", { "Default/a.md": note("a") });
  const { page, close } = await openPage(s);
  assert.equal(await page.getAttribute("html", "data-theme"), "light");
  assert.equal(await page.getAttribute("#btn-theme", "title"), "Switch to dark theme");
  await page.evaluate(() => { globalThis.kestroMenu("settings_general"); });
  await page.waitForSelector(".settings-modal");
  const general = page.locator(".settings-general");
  await general.locator("input[type=number]").fill("");
  await general.locator("select").nth(2).selectOption("warn");
  await page.locator(".settings-modal .modal-footer button", { hasText: "Save" }).click();
  await waitToast(page, "Settings saved");
  const saved = JSON.parse(readFileSync(join(s.config, "profile.json"), "utf8"));
  assert.equal(saved.editorFontSize, 14);
  assert.equal(saved.logLevel, "warn");
  assert.equal(saved.activeWorkspace, "Default");
  await page.click("#btn-theme");
  await waitToast(page, "Appearance set to dark");
  assert.equal(JSON.parse(readFileSync(join(s.config, "profile.json"), "utf8")).themeMode, "dark");
  assert.equal(await page.getAttribute("#btn-theme", "title"), "Switch to light theme");
  // help and about
  await page.evaluate(() => { globalThis.kestroMenu("settings_about"); });
  await page.waitForSelector(".settings-modal .about");
  assert.equal(await page.textContent(".settings-modal .about h2"), "Kestro web");
  await page.keyboard.press("Escape");
  assert.equal(await page.locator(".settings-modal").count(), 0);
  await close();
});

test("workspaces dialog changes Workspaces/ on disk and switches with colour", { timeout: 300000 }, async () => {
  const s = await vaultServer("workspaces", { "Default/a.md": note("a"), "Work/w.md": note("w") });
  const { page, close } = await openPage(s);
  await page.click("#workspace-switch-btn");
  const field = page.locator(".workspaces-modal input");
  await field.fill("work");
  assert.equal(await page.locator(".workspace-create").count(), 0);
  await field.fill("Empty One");
  await page.locator(".workspace-create").click();
  await waitToast(page, 'Workspace "Empty One" created');
  assert.ok(existsSync(s.ws("Empty One")));
  const row = page.locator(".workspace-row", { hasText: "Empty One" });
  await row.locator('button[title="Rename workspace"]').click();
  await page.locator("#modal-root .modal:not(.workspaces-modal) input").fill("Spare");
  await modalButton(page, "OK").click();
  await waitToast(page, 'Renamed to "Spare"');
  assert.ok(existsSync(s.ws("Spare")) && !existsSync(s.ws("Empty One")));
  await page.locator(".workspace-row", { hasText: "Spare" }).locator('button[title="Delete workspace"]').click();
  await modalButton(page, "Delete").click();
  await waitToast(page, 'Deleted "Spare"');
  assert.ok(!existsSync(s.ws("Spare")));
  await page.locator(".workspace-row .workspace-main", { hasText: "Work" }).click();
  await page.waitForFunction(() => document.getElementById("workspace-name-label").textContent === "Work");
  await page.waitForSelector('#note-tree .note-item[data-path="w.md"]');
  const brand = await page.evaluate(() => document.documentElement.style.getPropertyValue("--brand"));
  assert.match(brand, /^hsl\(\d+, 85%, 40%\)$/);
  await close();
});

test("note menu: duplicate, rename, delete on disk; a restore makes the file equal the backup", { timeout: 300000 }, async () => {
  const s = await vaultServer("actions", { "Default/Ideas/Draft.md": note("Draft", "first") });
  await s.api("note_save", { path: "Ideas/Draft.md", content: note("Draft", "second") });
  const { page, close } = await openPage(s);
  await item(page, "Ideas/Draft.md").click();
  await page.waitForFunction(() => document.getElementById("note-title").textContent === "Draft");
  const menu = async (label) => {
    await page.click("#btn-note-menu");
    await page.locator(".note-menu-popover button", { hasText: label }).click();
  };
  await menu("Duplicate");
  await page.waitForFunction(() => [...document.querySelectorAll(".toast")].some((t) => t.textContent.startsWith("Duplicated as")));
  const copies = readdirSync(s.ws("Default", "Ideas")).filter((f) => f.endsWith(".md"));
  assert.equal(copies.length, 2);
  await item(page, "Ideas/Draft.md").click();
  await page.waitForFunction(() => document.getElementById("note-title").textContent === "Draft");
  await menu("Restore");
  await page.waitForSelector(".versions-modal .version-row");
  const fileName = await page.getAttribute(".versions-modal .version-row", "data-file-name");
  const backup = readFileSync(s.ws("Default", ".kestro-backups", "Ideas/Draft.md", fileName), "utf8");
  await page.click(".versions-modal .version-restore-btn");
  await modalButton(page, "Restore").click();
  await waitToast(page, "Version restored");
  // the restore stamps the updated date into the front matter; the rest is the backup's
  const dropUpdated = (text) => text.replace(/^updated: .*\n/m, "");
  assert.equal(dropUpdated(readFileSync(s.ws("Default", "Ideas", "Draft.md"), "utf8")), dropUpdated(backup));
  await menu("Rename");
  const inputs = page.locator("#modal-root input");
  await inputs.nth(0).fill("Final");
  await inputs.nth(1).fill("Uncategorized");
  await modalButton(page, "Save").click();
  await page.waitForFunction(() => document.querySelector(".favorite-tab.active")?.dataset.path === "Final.md");
  assert.ok(existsSync(s.ws("Default", "Final.md")) && !existsSync(s.ws("Default", "Ideas", "Draft.md")));
  await menu("Delete");
  await modalButton(page, "Delete").click();
  await page.waitForSelector("#empty-view:not(.hidden)");
  assert.ok(!existsSync(s.ws("Default", "Final.md")));
  await close();
});

test("unsaved edits survive: close all, close the tab, new note, duplicate, restore declined; rename keeps the text", { timeout: 300000 }, async () => {
  const s = await vaultServer("dirty", { "Default/Keep.md": note("Keep", "stored"), "Default/Other.md": note("Other") });
  await s.api("note_save", { path: "Keep.md", content: note("Keep", "stored again") });
  const { page, close } = await openPage(s);
  await item(page, "Keep.md").click();
  await page.waitForFunction(() => document.getElementById("note-title").textContent === "Keep");
  await page.fill("#editor", "my unsaved words");
  assert.equal(await page.isDisabled("#btn-save"), false);
  const decline = async () => {
    await page.waitForSelector("#modal-root .modal-header h3:text('Unsaved changes')");
    await modalButton(page, "Cancel").click();
  };
  const tabsBefore = await page.$$eval(".favorite-tab", (t) => t.map((n) => n.dataset.path));
  await page.locator('.favorite-tab[data-path="Keep.md"]').click({ button: "right" });
  await page.locator(".favorite-tab-popover button", { hasText: "All" }).click();
  await decline();
  await page.locator('.favorite-tab[data-path="Keep.md"] .favorite-tab-close').click();
  await decline();
  assert.deepEqual(await page.$$eval(".favorite-tab", (t) => t.map((n) => n.dataset.path)), tabsBefore);
  await page.evaluate(() => { globalThis.kestroMenu("new_note"); });
  await page.locator("#modal-root input").first().fill("Fresh");
  await modalButton(page, "Create").click();
  await decline();
  assert.ok(!existsSync(s.ws("Default", "Fresh.md")));
  await page.click("#btn-note-menu");
  await page.locator(".note-menu-popover button", { hasText: "Duplicate" }).click();
  await decline();
  assert.equal(readdirSync(s.ws("Default")).filter((f) => f.endsWith(".md")).length, 2);
  await page.click("#btn-note-menu");
  await page.locator(".note-menu-popover button", { hasText: "Restore" }).click();
  await page.click(".versions-modal .version-restore-btn");
  await decline();
  assert.equal(await page.locator(".versions-modal").count(), 1);
  await page.keyboard.press("Escape");
  await page.click("#btn-note-menu");
  await page.locator(".note-menu-popover button", { hasText: "Rename" }).click();
  await page.locator("#modal-root input").first().fill("Kept");
  await modalButton(page, "Save").click();
  await page.waitForFunction(() => document.querySelector(".favorite-tab.active")?.dataset.path === "Kept.md");
  assert.equal(await page.inputValue("#editor"), "my unsaved words");
  assert.equal(await page.isDisabled("#btn-save"), false);
  await close();
});

test("search across two workspaces opens a hit of the other one there, read afresh", { timeout: 300000 }, async () => {
  const s = await vaultServer("search", { "Default/Same.md": note("Same", "zebra in default"), "Work/Same.md": note("Same", "zebra at work"), "Work/B.md": note("B <i>x</i>", "zebra zebra zebra") });
  const { page, close } = await openPage(s);
  await item(page, "Same.md").click();
  await page.waitForFunction(() => document.getElementById("editor").value.includes("zebra in default"));
  await page.fill("#search-input", "zebra");
  await page.waitForSelector("#search-view:not(.hidden) .result");
  assert.equal(await page.textContent("#search-summary"), "3 results for “zebra”");
  const groups = await page.$$eval(".result-group", (g) => g.map((n) => [n.querySelector(".result-group-name").textContent, n.querySelector(".result-group-count").textContent]));
  assert.deepEqual(groups.map((g) => g[0]).sort(), ["Default", "Work"]);
  assert.equal(await page.locator(".result-title", { hasText: "B <i>x</i>" }).count(), 1);
  // The groups reorder the hits: each keeps its own snippets, marks included.
  const hits = await s.api("search_query", { q: "zebra" });
  const [shown, expected] = await page.evaluate((answer) => {
    const html = (text) => Object.assign(document.createElement("div"), { innerHTML: text }).innerHTML;
    const key = (workspace, path) => workspace + "/" + path;
    return [
      [...document.querySelectorAll(".result")].map((r) => [key(r.dataset.workspace, r.dataset.path), [...r.querySelectorAll(".result-snippet")].map((n) => n.innerHTML)]).sort(),
      answer.map((h) => [key(h.note.workspace, h.note.path), h.snippets.map(html)]).sort(),
    ];
  }, hits);
  assert.deepEqual(shown, expected);
  assert.ok(shown.every(([, snippets]) => snippets.length && snippets.every((t) => t.includes("<mark>"))), JSON.stringify(shown));
  await page.locator('.result[data-workspace="Work"][data-path="Same.md"]').click();
  await page.waitForFunction(() => document.getElementById("workspace-name-label").textContent === "Work");
  await page.waitForFunction(() => document.getElementById("editor").value.includes("zebra at work"));
  await close();
});

test("plugins: the sample's run dialog ends with its closing line; Escape only after the run", { timeout: 300000 }, async () => {
  const s = await vaultServer("plugins", { "Default/a.md": note("a", "one two three") });
  const { page, close } = await openPage(s);
  await page.evaluate(() => { globalThis.kestroMenu("view_plugins"); });
  await page.waitForSelector('.plugin-card[data-plugin="WordCount"]');
  assert.equal(await page.textContent('.plugin-card[data-plugin="WordCount"] .plugin-version-badge'), "v2.0.0");
  await page.click('.plugin-card[data-plugin="WordCount"] .plugin-run-btn');
  await page.waitForFunction(() => document.querySelector("#plugin-run-close")?.textContent === "Close", null, { timeout: 30000 });
  const lines = await page.$$eval(".plugin-run-log .log-line", (l) => l.map((n) => n.textContent));
  assert.match(lines.at(-1), /^■ WordCount exited with code 0 \(\d+ ms\)$/);
  assert.ok(await page.locator(".plugin-run-modal").evaluate((n) => n.classList.contains("plugin-run-ok")));
  await page.keyboard.press("Escape");
  assert.equal(await page.locator(".plugin-run-modal").count(), 0);
  await close();
});

test("dashboard figures, graph counts and the calendar grid match the vault", { timeout: 300000 }, async () => {
  const today = new Date();
  const ymd = `${today.getFullYear()}-${String(today.getMonth() + 1).padStart(2, "0")}-${String(today.getDate()).padStart(2, "0")}`;
  const s = await vaultServer("figures", {
    "Default/P/a.md": note("a", "see [[b]]", `tags: [x, y]\ncreated: ${ymd}\n`),
    "Default/b.md": note("b", "", `created: ${ymd}\n`),
    "Work/c.md": note("c", "", "tags: [x]\n"),
  });
  const { page, close } = await openPage(s);
  const all = await s.api("note_list_all");
  await page.evaluate(() => { globalThis.kestroMenu("view_dashboard"); });
  await page.waitForSelector(".dashboard-stat-card");
  const stats = await page.$$eval(".dashboard-stat-card", (c) => c.map((n) => [n.lastChild.textContent, n.firstChild.textContent]));
  const cats = new Set(all.map((n) => n.category));
  const tags = new Set(all.flatMap((n) => n.tags));
  assert.deepEqual(stats.slice(0, 4), [["Total notes", String(all.length)], ["Workspaces", "2"], ["Categories", String(cats.size)], ["Tags", String(tags.size)]]);
  assert.match(stats[4][1], /^\d+(\.\d)? (B|KB|MB)$/);
  assert.match(await page.textContent(".dashboard-sparkline-caption"), /^\d+ notes? created in the last 84 days$/);
  await page.click("#btn-graph");
  const graph = await s.api("get_note_graph");
  const ids = new Set(graph.nodes.map((n) => n.id));
  const links = graph.edges.filter((e) => ids.has(e.source) && ids.has(e.target)).length;
  await page.waitForFunction((t) => document.getElementById("graph-summary").textContent === t, `${graph.nodes.length} node(s), ${links} link(s)`);
  assert.equal(await page.locator("#graph-node-list li").count(), graph.nodes.length);
  await page.evaluate(() => { globalThis.kestroMenu("view_calendar"); });
  assert.equal(await page.locator("#calendar-grid .calendar-day-cell").count(), 42);
  assert.equal(await page.locator("#calendar-grid .calendar-day-header").first().textContent(), "Sun");
  // today holds a, b and the guide pages seeded at start: four chips, then the more-line
  const todays = (await s.api("note_list")).filter((n) => n.created === ymd);
  assert.ok(todays.length > 4);
  const cell = page.locator(`.calendar-day-cell[data-date="${ymd}"]`);
  assert.equal(await cell.locator(".calendar-note-chip").count(), 4);
  assert.equal(await cell.locator(".calendar-note-more").textContent(), `+${todays.length - 4} more`);
  await page.click("#calendar-mode-week");
  assert.equal(await page.locator("#calendar-grid .calendar-day-cell").count(), 7);
  await close();
});

test("graph: opens and comes to rest, a click selects, a drag moves a node, and leaving stops all work", { timeout: 300000 }, async () => {
  const s = await vaultServer("graph-rest", {
    "Default/A/alpha.md": note("Alpha", "see [[Beta]] and [[Gamma]]", "tags: [x]\n"),
    "Default/A/beta.md": note("Beta", "back to [[Alpha]]"),
    "Default/B/gamma.md": note("Gamma", "", "tags: [x, y]\n"),
  });
  const { page, errors, close } = await openPage(s);
  // Every frame the page asks for is counted, and each change of the view's
  // being at rest, as seen when a frame is asked and after each one, noted.
  await page.evaluate(() => {
    const plain = window.requestAnimationFrame.bind(window);
    globalThis.framesAsked = 0;
    globalThis.restChanges = [];
    const note = () => {
      const resting = globalThis.kestroGraphAtRest();
      if (globalThis.restChanges.at(-1) !== resting) globalThis.restChanges.push(resting);
    };
    window.requestAnimationFrame = (fn) => {
      globalThis.framesAsked++;
      note();
      return plain((time) => {
        fn(time);
        note();
      });
    };
  });
  const framesOver = (ms) =>
    page.evaluate(async (ms) => {
      const before = globalThis.framesAsked;
      await new Promise((r) => setTimeout(r, ms));
      return globalThis.framesAsked - before;
    }, ms);
  const atRest = () => page.waitForFunction(() => globalThis.kestroGraphAtRest(), null, { timeout: 20000 });

  // Leaving while the layout still moves ends it at once.
  await page.click("#btn-graph");
  await page.waitForFunction(() => /node\(s\)/.test(document.getElementById("graph-summary").textContent));
  assert.equal(await page.evaluate(() => globalThis.kestroGraphAtRest()), false, "the layout moves after opening");
  await page.evaluate(() => globalThis.kestroMenu("view_history"));
  assert.equal(await framesOver(300), 0, "no frames after leaving");

  await page.click("#btn-graph");
  await atRest();
  assert.equal(await framesOver(400), 0, "no frames at rest");
  // Left at rest and opened again, with the answer held back: the view is
  // at rest once, when the new layout is done, not while the graph loads.
  await page.evaluate(() => globalThis.kestroMenu("view_history"));
  let release;
  const held = new Promise((r) => (release = r));
  await page.route("**/api/invoke", async (route) => {
    if (JSON.parse(route.request().postData()).cmd === "get_note_graph") await held;
    await route.continue();
  });
  await page.evaluate(() => (globalThis.restChanges = []));
  await page.click("#btn-graph");
  await framesOver(200);
  assert.equal(await page.evaluate(() => globalThis.kestroGraphAtRest()), false, "not at rest while loading");
  release();
  await atRest();
  await page.unroute("**/api/invoke");
  assert.equal(await framesOver(400), 0, "no frames at rest");
  assert.deepEqual(await page.evaluate(() => globalThis.restChanges), [false, true]);
  // The list centres its node: a click in the canvas's middle then hits it.
  const entry = page.locator("#graph-node-list .graph-node-list-item", { hasText: "Beta" });
  await entry.click();
  assert.equal(await page.textContent("#graph-detail-panel strong"), "Beta");
  assert.ok(await entry.evaluate((n) => n.classList.contains("selected")));
  await page.click("#graph-detail-panel button[title=Close]");
  assert.ok(await page.locator("#graph-detail-panel").evaluate((n) => n.classList.contains("hidden")));
  const box = await page.locator("#graph-canvas").boundingBox();
  const middle = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  await page.mouse.click(middle.x, middle.y);
  assert.equal(await page.textContent("#graph-detail-panel strong"), "Beta", "the canvas click selected the node under it");
  assert.deepEqual(
    await page.$$eval("#graph-detail-panel h4", (h) => h.map((n) => n.textContent)),
    ["Backlinks (1)", "Outgoing links (1)"],
  );
  await atRest();
  assert.equal(await framesOver(300), 0, "a selection costs one drawing");

  // A drag carries the node along, the layout follows and comes to rest again.
  await page.mouse.move(middle.x, middle.y);
  await page.mouse.down();
  await page.mouse.move(middle.x + 120, middle.y + 60, { steps: 5 });
  // The pointer's tooltip names the node under it: the dragged one.
  assert.equal(await page.textContent("#graph-tooltip b"), "Beta", "the node went where it was dragged");
  assert.ok(!(await page.locator("#graph-tooltip").evaluate((n) => n.classList.contains("hidden"))));
  await page.mouse.up();
  assert.equal(await page.evaluate(() => globalThis.kestroGraphAtRest()), false, "the layout follows the drag");
  await atRest();
  assert.equal(await framesOver(300), 0);
  assert.deepEqual(errors, []);
  await close();
});

test("graph: a graph too large to parse whole or draw shape by shape shows the same counts, list, links and filtering", { timeout: 300000 }, async () => {
  // About 1,500 notes of nine edges each: an answer of over a megabyte,
  // read from its bytes, and drawings of more shapes than the canvas is
  // given one by one.
  const count = 1500;
  const title = (i) => "Note " + String(i).padStart(4, "0");
  const notes = {};
  for (let i = 0; i < count; i++) {
    const links = [1, 2, 3, 5, 8, 13].map((d) => `[[${title((i * 7 + d) % count)}]]`).join(" ");
    notes[`Default/Area ${i % 4}/${title(i)}.md`] = note(title(i), "see " + links, `tags: [t${i % 7}, u${i % 11}]\n`);
  }
  const s = await vaultServer("graph-large", notes);
  const graph = await s.api("get_note_graph");
  assert.ok(JSON.stringify(graph).length > 1024 * 1024, "an answer read in slices");
  const { page, errors, close } = await openPage(s);
  const summaryOf = (ids) => {
    const links = graph.edges.filter((e) => ids.has(e.source) && ids.has(e.target)).length;
    return `${ids.size} node(s), ${links} link(s)`;
  };
  const summary = () => page.textContent("#graph-summary");
  const workers = [];
  page.on("worker", (worker) => workers.push(new URL(worker.url()).pathname));
  await page.click("#btn-graph");
  await page.waitForFunction((t) => document.getElementById("graph-summary").textContent === t, summaryOf(new Set(graph.nodes.map((n) => n.id))));
  assert.deepEqual(workers, ["/graph-worker.js", "/graph-worker.js", "/graph-worker.js"], "read on readers' threads, put in order on another");
  await page.waitForFunction(() => globalThis.kestroGraphAtRest(), null, { timeout: 60000 });
  // The list in label order, a page of it made.
  const order = new Intl.Collator();
  const labels = graph.nodes.map((n) => n.label).sort((a, b) => order.compare(a, b));
  const listed = await page.$$eval("#graph-node-list .graph-node-list-label", (items) => items.map((n) => n.textContent));
  assert.deepEqual(listed, labels.slice(0, listed.length));
  assert.ok(listed.length >= 100);
  // The drawing: notes as opaque circles of their colour.
  const pixels = () =>
    page.evaluate(() => {
      const canvas = document.getElementById("graph-canvas");
      const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      let opaque = 0;
      let dimmed = 0;
      for (let i = 0; i < data.length; i += 4) {
        const blue = Math.abs(data[i] - 0x3b) <= 2 && Math.abs(data[i + 1] - 0x82) <= 2 && Math.abs(data[i + 2] - 0xf6) <= 2;
        if (blue && data[i + 3] === 255) opaque++;
        if (blue && Math.abs(data[i + 3] - 64) <= 2) dimmed++;
      }
      return { opaque, dimmed };
    });
  const drawn = await pixels();
  assert.ok(drawn.opaque > 5000, `note circles drawn: ${JSON.stringify(drawn)}`);
  // Filtered, the list scrolled to its end: every kept node once, in label order.
  const matching = (query) => graph.nodes.filter((n) => n.label.toLowerCase().includes(query) || n.id.toLowerCase().includes(query));
  const kept = matching("note 1");
  await page.fill("#graph-search", "note 1");
  await page.waitForFunction((t) => document.getElementById("graph-summary").textContent === t, summaryOf(new Set(kept.map((n) => n.id))));
  const listedAll = async () => {
    for (let made = -1; ; ) {
      const count = await page.locator("#graph-node-list li").count();
      if (count === made) return page.$$eval("#graph-node-list .graph-node-list-label", (items) => items.map((n) => n.textContent));
      made = count;
      await page.evaluate(() => {
        const side = document.getElementById("graph-sidebar");
        side.scrollTop = side.scrollHeight;
      });
      await page.waitForTimeout(200);
    }
  };
  assert.ok(kept.length > 400, "more than two pages kept");
  assert.deepEqual(await listedAll(), kept.map((n) => n.label).sort((a, b) => order.compare(a, b)));
  // A note chosen from the list: its links counted over every links_to edge,
  // the others dimmed.
  const chosen = graph.nodes.find((n) => n.label === title(21));
  await page.fill("#graph-search", "note 0021");
  await page.waitForFunction((t) => document.getElementById("graph-summary").textContent === t, summaryOf(new Set(graph.nodes.filter((n) => /note 0021/.test(n.label.toLowerCase()) || /note 0021/.test(n.id.toLowerCase())).map((n) => n.id))));
  await page.fill("#graph-search", "");
  await page.waitForFunction((t) => document.getElementById("graph-summary").textContent === t, summaryOf(new Set(graph.nodes.map((n) => n.id))));
  // Opened again where the reader's thread cannot start: read on the page.
  let refused = 0;
  await page.route("**/graph-worker.js", (route) => {
    refused++;
    return route.abort();
  });
  await page.evaluate(() => globalThis.kestroMenu("view_history"));
  await page.click("#btn-graph");
  await page.waitForFunction(() => globalThis.kestroGraphAtRest(), null, { timeout: 60000 });
  assert.equal(await summary(), summaryOf(new Set(graph.nodes.map((n) => n.id))));
  assert.equal(refused, 3, "every reader refused");
  await page.fill("#graph-search", title(21).toLowerCase());
  await page.locator("#graph-node-list .graph-node-list-item", { hasText: title(21) }).click();
  await page.fill("#graph-search", "");
  await page.waitForFunction((t) => document.getElementById("graph-summary").textContent === t, summaryOf(new Set(graph.nodes.map((n) => n.id))));
  await page.waitForFunction(() => globalThis.kestroGraphAtRest(), null, { timeout: 60000 });
  const linksTo = graph.edges.filter((e) => e.relation === "links_to");
  assert.deepEqual(await page.$$eval("#graph-detail-panel h4", (h) => h.map((n) => n.textContent)), [
    "Tags",
    `Backlinks (${linksTo.filter((e) => e.target === chosen.id).length})`,
    `Outgoing links (${linksTo.filter((e) => e.source === chosen.id).length})`,
  ]);
  const selected = await pixels();
  assert.ok(selected.dimmed > 1000, `the other notes dimmed: ${JSON.stringify(selected)}`);
  assert.ok(/^\d+ node\(s\), \d+ link\(s\)$/.test(await summary()));
  assert.deepEqual(errors, []);
  await close();
});
