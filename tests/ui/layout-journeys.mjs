// The page's layout in headless Chromium against `kestro serve`, judged on element boxes: the header at 400, 700, 900 and 1280 px, text in the views that must keep apart and inside its box, and the views' own styles in both themes.
//   node --test layout-journeys.mjs   (env: KESTRO_BIN, the executable; KESTRO_ARTIFACTS, where the screenshots go)
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { contrast, HEADER_CHECK, layoutFaults } from "./layout-boxes.mjs";
import { startServe, stopServers } from "./serve.mjs";

const kestro = process.env.KESTRO_BIN;
const artifacts = process.env.KESTRO_ARTIFACTS ?? join(process.cwd(), "ui-artifacts");
const work = mkdtempSync(join(tmpdir(), "kestro-layout-"));
let browser;
let page;

const note = (title, body, extra = "") => `---\ntitle: ${title}\n${extra}---\n\n${body}\n`;
const LONG_TITLE = "Quarterly planning for the platform team, with a title long enough to be cut";
const LONG_PLUGIN = "ThisPluginNameIsOneVeryLongUnbrokenWordThatDoesNotFitItsCard";
const plugin = (name) => JSON.stringify({ name, description: "Counts things.", version: "1.0.0", entrypoint: "main.js", args: [] });
const FILES = {
  "Workspaces/Default/Projects/Plan.md": note(LONG_TITLE, "```js\nconst a = 1;\n```\n\n" + "A paragraph of text about zebra plans. ".repeat(40) + "\n\n" + "More text.\n\n".repeat(40), "tags: [dev, plan]\n"),
  "Workspaces/Default/Graph.md": note("Averyveryverylongunbrokengraphlabelthatneverendsatall", "zebra, see [[Plan]]"),
  "Workspaces/Work/Alpha.md": note("Alpha", "zebra at work"),
  // created today, and listed first of the day in the calendar
  "Workspaces/Default/Archive/Word.md": note("Onelongunbrokenwordasthetitleofanoteinthecalendar", "Body."),
  "_plugins/long/plugin.json": plugin(LONG_PLUGIN),
  "_plugins/long/main.js": "kestro.log('long');\n",
  "_plugins/short/plugin.json": plugin("Short"),
  "_plugins/short/main.js": "kestro.log('short');\n",
};

before(async () => {
  const vault = join(work, "vault");
  const config = join(work, "config");
  mkdirSync(config, { recursive: true });
  mkdirSync(artifacts, { recursive: true });
  for (const [rel, text] of Object.entries(FILES)) {
    mkdirSync(join(vault, rel, ".."), { recursive: true });
    writeFileSync(join(vault, rel), text);
  }
  writeFileSync(join(config, "profile.json"), JSON.stringify({ vaultPath: vault, theme: "fluent-blue", editorFontSize: 14, logLevel: "info", themeMode: "light" }));
  const url = await startServe(kestro, [], { ...process.env, KESTRO_CONFIG_DIR: config });
  browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-sync"], timeout: 60000 });
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
  // A busy machine may take a minute or more to load the page.
  context.setDefaultTimeout(120000);
  context.setDefaultNavigationTimeout(120000);
  page = await context.newPage();
  // The web mode keeps no log history: the History view is fed these entries.
  const entry = (message, ts) => ({ ts, level: "info", source: "history", message });
  const history = [entry("create note: A.md", "10:00:00"), entry("update note: A.md", "10:01:00"), entry("delete note: B.md", "10:02:00"), entry("restore note: A.md <- 1.md", "10:03:00")];
  await page.route("**/api/invoke", (route) =>
    JSON.parse(route.request().postData() ?? "{}").cmd === "log_history" ? route.fulfill({ contentType: "application/json", body: JSON.stringify(history) }) : route.continue(),
  );
  await page.goto(url + "/");
  await page.waitForFunction(() => performance.getEntriesByName("kestro-started").length > 0, null, { timeout: 120000 });
});

after(async () => {
  await browser?.close();
  stopServers();
  rmSync(work, { recursive: true, force: true });
});

// Two frames: the layout of the last change is done and painted.
// Two frames after every finite animation (a dialog's or notice's opening) has
// ended: boxes are measured at rest, not part-way through a scale.
const settle = () =>
  page.evaluate(async () => {
    const finite = document.getAnimations().filter((a) => a.effect?.getComputedTiming().endTime !== Infinity);
    await Promise.all(finite.map((a) => a.finished.catch(() => {})));
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  });
const menu = (id) => page.evaluate((i) => globalThis.kestroMenu(i), id);
const shot = (name) => page.screenshot({ path: join(artifacts, `layout-${name}.png`) });

// The window at `width`, the sidebar shown where the screen is wide enough for it.
async function atWidth(width) {
  await page.setViewportSize({ width, height: 820 });
  const collapsed = await page.evaluate(() => document.getElementById("app").classList.contains("sidebar-collapsed"));
  if (width > 768 && collapsed) await page.click("#btn-toggle-sidebar");
  await settle();
}

async function openPlan() {
  await page.keyboard.press("Escape");
  await page.evaluate(() => document.querySelector('#note-tree [data-path="Projects/Plan.md"]').click());
  await page.waitForFunction((t) => document.getElementById("note-title").textContent === t, LONG_TITLE);
  await settle();
}

test("the header at 400, 700, 900 and 1280 px: the title shows, cut with an ellipsis, and every control has its own place and takes its click", { timeout: 300000 }, async () => {
  const rows = [{ width: 400 }, { width: 700 }, { width: 900 }, { width: 1280 }, { width: 900, sidebar: "wide" }];
  const faults = [];
  for (const row of rows) {
    const name = `header-${row.width}${row.sidebar ? "-" + row.sidebar + "-sidebar" : ""}`;
    await atWidth(row.width);
    if (row.sidebar) {
      // dragged as far as it goes: 40 % of the window
      const grip = await page.locator("#splitter-sidebar").boundingBox();
      await page.mouse.move(grip.x + 2, grip.y + 200);
      await page.mouse.down();
      await page.mouse.move(row.width * 0.6, grip.y + 200, { steps: 4 });
      await page.mouse.up();
    }
    await openPlan();
    await shot(name);
    const found = await page.evaluate(layoutFaults, [HEADER_CHECK]);
    const title = await page.$eval("#note-title", (n) => ({ cut: n.scrollWidth > n.clientWidth, overflow: getComputedStyle(n).textOverflow }));
    if (title.cut && title.overflow !== "ellipsis") found.push("the cut title shows no ellipsis");
    // The search box, a round button where room is short, opens its field on a click.
    await page.click("#search-box");
    const field = await page.$eval("#search-input", (n) => ({ focused: document.activeElement === n, width: n.getBoundingClientRect().width }));
    if (!field.focused || field.width < 60) found.push(`a click on the search box leaves the field ${field.focused ? "" : "unfocused and "}${Math.round(field.width)}px wide`);
    await page.keyboard.press("Escape");
    await page.evaluate(() => document.activeElement?.blur());
    faults.push(...found.map((f) => `${name}: ${f}`));
  }
  await page.evaluate(() => {
    localStorage.removeItem("sidebarW");
    document.documentElement.style.removeProperty("--sidebar-w");
  });
  assert.deepEqual(faults, []);
});

// [what, window width, how to get there, the boxes to judge]
const TEXT_ROWS = [
  ["the workspace banner", 1280, openPlan, [{ scope: "#sidebar-workspace-banner", items: ["#workspace-name-label", "#btn-toggle-all-categories"], gap: 4, whole: ["#workspace-name-label"] }]],
  [
    "search group names and counts",
    1280,
    async () => {
      await page.fill("#search-input", "zebra");
      await page.waitForFunction(() => document.querySelectorAll("#search-view:not(.hidden) .result-group").length === 2);
    },
    [{ scope: ".result-group-header", items: [".result-group-name", ".result-group-count"], gap: 6 }],
  ],
  [
    "dashboard categories and their counts",
    1280,
    async () => {
      await menu("view_dashboard");
      await page.waitForSelector(".dashboard-categories li");
    },
    [{ scope: ".dashboard-categories li", items: [".dashboard-cat-name", ".dashboard-cat-count"], gap: 6 }],
  ],
  [
    "the graph panel's tag chips and list labels",
    900,
    async () => {
      await menu("view_graph");
      await page.waitForSelector('.graph-node-list-item[title="Graph.md"]');
      await page.click('.graph-node-list-item[title="Projects/Plan.md"]');
      await page.waitForSelector("#graph-detail-panel:not(.hidden) .tag-chip");
    },
    [
      { scope: "#graph-detail-panel .graph-detail-section", items: [".tag-chip"], gap: 4, mayHide: [".tag-chip"] },
      { scope: "#graph-node-list", items: [".dot", ".graph-node-list-label"], gap: 2, minWidth: { ".dot": 7 } },
    ],
  ],
  ...[900, 400].map((width) => [
    "the calendar's cells",
    width,
    async () => {
      await menu("view_calendar");
      await page.waitForSelector(".calendar-note-more");
    },
    [
      { scope: "#calendar-grid", items: [".calendar-day-cell"] },
      { scope: ".calendar-day-cell", items: [".calendar-day-number", ".calendar-today-badge", ".calendar-note-chip", ".calendar-note-more"], inset: true, mayHide: [".calendar-today-badge", ".calendar-note-chip", ".calendar-note-more"] },
    ],
  ]),
  [
    "plugin cards with a long unbroken name",
    900,
    async () => {
      await menu("view_plugins");
      await page.waitForSelector(`.plugin-card[data-plugin="${LONG_PLUGIN}"]`);
    },
    [{ scope: ".plugin-card", items: [".plugin-name", ".plugin-version-badge", ".plugin-run-btn", '[title="More Actions"]'], gap: 2, hit: true }],
  ],
  [
    "the preview's zoom bar and a code block's copy button",
    1280,
    async () => {
      await openPlan();
      await page.waitForSelector("#preview .btn-copy-code");
    },
    [{ scope: "#preview-pane", items: ["#preview-zoom-bar", "#preview > :nth-child(-n+3)"], frame: false }, { scope: "#preview pre", items: [".btn-copy-code"], hit: true }],
  ],
];

test("text in the views keeps apart from its neighbours and inside its box", { timeout: 300000 }, async () => {
  const faults = [];
  for (const [what, width, open, specs] of TEXT_ROWS) {
    await atWidth(width);
    await page.keyboard.press("Escape");
    await open();
    await settle();
    await shot(`${what.replace(/\W+/g, "-")}-${width}`);
    faults.push(...(await page.evaluate(layoutFaults, specs)).map((f) => `${what} at ${width}px: ${f}`));
  }
  // Scrolled, the note passes under the zoom bar, which hides it rather than letting it show through.
  await page.evaluate(() => (document.getElementById("preview-pane").scrollTop = 300));
  const bar = await page.$eval("#preview-zoom-bar", (n) => getComputedStyle(n).backgroundColor);
  if (!/^rgb\(/.test(bar)) faults.push(`the zoom bar's background is ${bar}, not opaque`);
  await page.evaluate(() => (document.getElementById("preview-pane").scrollTop = 0));
  assert.deepEqual(faults, []);
});

// The colours of the four history actions, the page behind and the note column.
const historyColours = () =>
  page.evaluate(() => {
    const colour = (action) => getComputedStyle(document.querySelector(`.history-row.action-${action} .hist-col-action`)).color;
    const icon = (action) => getComputedStyle(document.querySelector(`.history-row.action-${action} .history-icon`)).backgroundColor;
    const actions = ["create", "update", "delete", "restore"];
    return { words: actions.map(colour), icons: actions.map(icon), plain: getComputedStyle(document.querySelector(".history-row .hist-col-message")).color };
  });

test("the views' own styles: history actions in colour, Help icons, the last updated notes, notices in the dark theme, the narrow settings dialog", { timeout: 300000 }, async () => {
  const faults = [];
  // Settings at 700 px: most of the window, the sections a strip above the content.
  await atWidth(700);
  await menu("settings_general");
  await page.waitForSelector(".settings-modal .settings-nav-item");
  await settle();
  await shot("settings-700");
  const dialog = await page.evaluate(() => {
    const box = document.querySelector(".settings-modal").getBoundingClientRect();
    const tops = [...document.querySelectorAll(".settings-nav-item")].map((n) => Math.round(n.getBoundingClientRect().top));
    const nav = document.querySelector(".settings-nav").getBoundingClientRect();
    const content = document.querySelector(".settings-content").getBoundingClientRect();
    return { width: box.width, height: box.height, tops, navAbove: nav.bottom <= content.top + 0.5 };
  });
  if (Math.abs(dialog.width - 0.95 * 700) > 2 || Math.abs(dialog.height - 0.85 * 820) > 2) faults.push(`settings at 700px: ${Math.round(dialog.width)}x${Math.round(dialog.height)}, not 665x697`);
  if (new Set(dialog.tops).size !== 1 || !dialog.navAbove) faults.push(`settings at 700px: the sections are no strip above the content (${dialog.tops})`);
  await page.keyboard.press("Escape");

  // Help: every section's heading has an icon before its text, on its line.
  await atWidth(1280);
  await menu("settings_help");
  await page.waitForSelector(".help-section h4");
  await settle();
  await shot("help-1280");
  faults.push(...(await page.evaluate(layoutFaults, [{ scope: ".help-section h4", items: ["svg", "span"], gap: 4, minWidth: { svg: 14 } }])).map((f) => "help: " + f));
  const icons = await page.locator(".help-section h4 svg").count();
  if (icons !== 7) faults.push(`help: ${icons} of the 7 section headings have an icon`);
  await page.keyboard.press("Escape");

  // The last updated notes: list entries, their name, workspace and date apart, not bare buttons.
  await menu("view_dashboard");
  await page.waitForSelector(".dashboard-recent li");
  await settle();
  faults.push(...(await page.evaluate(layoutFaults, [{ scope: ".dashboard-recent li", items: [".dashboard-note", ".dashboard-workspace-badge", ".dashboard-note-date"], gap: 6 }])).map((f) => "last updated: " + f));
  const entry = await page.$eval(".dashboard-recent .dashboard-note", (n) => {
    const s = getComputedStyle(n);
    return { border: s.borderTopStyle, background: s.backgroundColor, bullet: getComputedStyle(n.closest("ul")).listStyleType };
  });
  if (entry.border !== "none" || entry.background !== "rgba(0, 0, 0, 0)" || entry.bullet !== "none") faults.push(`last updated: entries look like bare buttons ${JSON.stringify(entry)}`);

  // Notices and history, light and then dark (the theme button's own notice).
  for (const theme of ["light", "dark"]) {
    const said = theme === "light" ? "Vault refreshed" : "Appearance set to dark";
    if (theme === "light") await menu("refresh");
    else await page.click("#btn-theme");
    await page.locator("#toast-host .toast", { hasText: said }).last().waitFor();
    await shot(`notice-${theme}`);
    const [notice, canvas, surface] = await page.evaluate((text) => {
      const shown = [...document.querySelectorAll("#toast-host .toast")].filter((n) => n.textContent === text).at(-1);
      return [shown, document.body, document.getElementById("main-header")].map((n) => getComputedStyle(n).backgroundColor);
    }, said);
    for (const [behind, name] of [[canvas, "page"], [surface, "header"]])
      if (contrast(notice, behind) < 1.5) faults.push(`a notice in the ${theme} theme (${notice}) melts into the ${name} (${behind})`);
    await menu("view_history");
    await page.waitForSelector(".history-row.action-restore");
    await settle();
    await shot(`history-${theme}`);
    const colours = await historyColours();
    if (new Set(colours.words).size !== 4 || colours.words.includes(colours.plain)) faults.push(`history (${theme}): action colours ${colours.words} beside ${colours.plain}`);
    if (colours.icons.some((c) => c === "rgba(0, 0, 0, 0)")) faults.push(`history (${theme}): an icon without its tint`);
  }
  assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), "dark");
  assert.deepEqual(faults, []);
});
