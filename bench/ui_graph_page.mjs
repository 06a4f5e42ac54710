// Times the graph view in headless Chromium on a served vault: opening, the longest tasks while it is open, frames while the layout moves, when it comes to rest, and what a selection, the idle view and leaving cost.
//   node bench/ui_graph_page.mjs <server address> [label]
// Each figure is printed beside its budget; the opening also as a ratio
// over the bare command it waits for.
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const { chromium } = createRequire(join(root, "tests", "ui", "package.json"))("playwright-core");
const [base, label = ""] = process.argv.slice(2);
const OPEN_LIMIT_MS = Number(process.env.KESTRO_GRAPH_OPEN_LIMIT_MS ?? 60000);
const row = (name, value, unit, budget) => {
  const shown = typeof value === "number" ? value.toFixed(1) : String(value);
  const verdict = budget === undefined || typeof value !== "number" ? "" : `  (budget ${budget} ${unit}: ${value <= budget ? "met" : "MISSED"})`;
  console.log(`${name.padEnd(46)}${shown.padStart(9)} ${unit}${verdict}`);
};

// Resolves with the page's answer, or with null when the page stays busy.
const within = (promise, ms) => Promise.race([promise, new Promise((r) => setTimeout(() => r(null), ms))]);

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"] });
try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 820 } })).newPage();
  await page.goto(base + "/");
  await page.waitForFunction(() => performance.getEntriesByName("kestro-started").length > 0, null, { timeout: 300000 });
  await page.evaluate(() => {
    globalThis.benchLongTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) globalThis.benchLongTasks.push({ at: entry.startTime, ms: entry.duration });
    }).observe({ type: "longtask" });
    // Counts the frames the graph draws or steps: its frame time changes
    // with each of them.
    globalThis.benchGraphFrames = () =>
      new Promise((resolve) => {
        let last = globalThis.kestroGraphFrameMs();
        let changes = 0;
        const times = [];
        const gaps = [];
        const started = performance.now();
        let previous = started;
        const tick = (now) => {
          const ms = globalThis.kestroGraphFrameMs();
          if (ms !== last) {
            changes++;
            times.push(ms);
            last = ms;
          }
          gaps.push(now - previous);
          previous = now;
          if (now - started < 1000) requestAnimationFrame(tick);
          else resolve({ changes, times, gaps });
        };
        requestAnimationFrame(tick);
      });
  });
  const opened = await within(
    page.evaluate(async () => {
      const t0 = performance.now();
      globalThis.benchOpenedAt = t0;
      globalThis.kestroMenu("view_graph");
      const summary = document.getElementById("graph-summary");
      while (!/node\(s\)/.test(summary.textContent)) await new Promise((r) => setTimeout(r, 5));
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return { ms: performance.now() - t0, summary: summary.textContent };
    }),
    OPEN_LIMIT_MS,
  );
  if (!opened) {
    row("graph open", `not within ${OPEN_LIMIT_MS / 1000} s`, "");
    process.exit(0);
  }
  console.log(`graph of ${opened.summary}${label}`);
  row("graph open (to its first drawing)", opened.ms, "ms", 10000);
  // While the layout moves: a call into the page, and the frames.
  const t0 = Date.now();
  await page.evaluate(() => 1);
  row("  a script call while the layout moves", Date.now() - t0, "ms", 50);
  const moving = await page.evaluate(() => globalThis.benchGraphFrames());
  const sorted = (xs) => [...xs].sort((a, b) => a - b);
  const mid = (xs) => (xs.length ? sorted(xs)[xs.length >> 1] : 0);
  const top = (xs) => (xs.length ? sorted(xs).at(-1) : 0);
  row("  frame script while moving, median", mid(moving.times), "ms");
  row("  time between frames while moving, median", mid(moving.gaps), "ms");
  row("  time between frames while moving, longest", top(moving.gaps), "ms");
  // From the opening, and from the graph's arrival (the server's share
  // left out).
  const rest = await within(
    page.evaluate(async (openMs) => {
      while (!(globalThis.kestroGraphAtRest?.() ?? false) && performance.now() - globalThis.benchOpenedAt < openMs + 20000) await new Promise((r) => setTimeout(r, 20));
      return globalThis.kestroGraphAtRest?.() ? performance.now() - globalThis.benchOpenedAt : -1;
    }, opened.ms),
    40000,
  );
  row("  at rest after opening", rest === null || rest < 0 ? "never" : rest, "ms", 5000);
  if (rest > 0) row("  at rest after the first drawing", rest - opened.ms, "ms", 5000);
  const idle = await page.evaluate(() => globalThis.benchGraphFrames());
  row("  graph frames in a second at rest", idle.changes, "", 0);
  // A click on the first listed node: selected, centred, drawn once.
  const clicked = await page.evaluate(async () => {
    const t = performance.now();
    document.querySelector("#graph-node-list li").click();
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    return performance.now() - t;
  });
  row("  selection from the list, to its frame", clicked, "ms", 100);
  // Once its drawing (in parts, for a large graph) is done, nothing runs.
  const drawn = await page.evaluate(async () => {
    const t = performance.now();
    while (!globalThis.kestroGraphAtRest()) await new Promise((r) => setTimeout(r, 5));
    return performance.now() - t;
  });
  row("  its drawing complete after", drawn, "ms", 1000);
  const after = await page.evaluate(() => globalThis.benchGraphFrames());
  row("  graph frames in the second after it", after.changes, "", 0);
  const long = await page.evaluate(() =>
    globalThis.benchLongTasks.filter((t) => t.at >= globalThis.benchOpenedAt).map((t) => ({ at: t.at - globalThis.benchOpenedAt, ms: t.ms })),
  );
  row("  longest task while open", top(long.map((t) => t.ms)), "ms", 50);
  row("  tasks over 50 ms while open", long.length, "", 0);
  // When they came, from the opening (the first drawing was at the open
  // time above), and how long each took.
  if (long.length) console.log(`    at ${long.map((t) => `${t.at.toFixed(0)} ms: ${t.ms.toFixed(0)} ms`).join(", ")}`);
  // Leaving: to the graph hidden and the next frame, whatever the view
  // shown next goes on to fetch.
  const left = await page.evaluate(async () => {
    const t = performance.now();
    globalThis.kestroMenu("view_history");
    const view = document.getElementById("graph-view");
    while (!view.classList.contains("hidden")) await new Promise((r) => setTimeout(r, 1));
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    return performance.now() - t;
  });
  row("  leaving the view", left, "ms", 50);
  const gone = await page.evaluate(() => globalThis.benchGraphFrames());
  row("  graph frames in the second after leaving", gone.changes, "", 0);
  // The reference: the bare command as the view asks for it (its edges by
  // place), fetched and parsed, in the same run.
  const bare = await page.evaluate(async () => {
    const t = performance.now();
    const res = await fetch("/api/invoke", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ cmd: "get_note_graph", args: { edges: "places" } }) });
    JSON.parse(await res.text());
    return performance.now() - t;
  });
  row("get_note_graph fetched and parsed alone", bare, "ms");
  console.log(`  graph open over the bare command: ratio ${(opened.ms / bare).toFixed(2)}`);
} finally {
  await browser.close();
}
