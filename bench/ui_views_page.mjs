// Times the views in headless Chromium on a served vault: a sidebar filter keystroke, a search, the dashboard and graph frames, each beside the bare command it waits for.
//   node bench/ui_views_page.mjs <server address> <runs> <common search term> [server of a 1,000-note vault]
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const { chromium } = createRequire(join(root, "tests", "ui", "package.json"))("playwright-core");
const [base, runsText = "5", term = "note", smallBase = ""] = process.argv.slice(2);
const runs = Number(runsText);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const row = (label, ms, extra = "") => console.log(`${label.padEnd(34)}${ms.toFixed(1).padStart(8)} ms${extra}`);

async function graphRows(page, where, target = "") {
  await page.waitForTimeout(1500);
  const [script, interval] = await page.evaluate(async () => {
    const times = [];
    const gaps = [];
    let last = await new Promise((r) => requestAnimationFrame(r));
    for (let i = 0; i < 30; i++) {
      const now = await new Promise((r) => requestAnimationFrame(r));
      gaps.push(now - last);
      last = now;
      times.push(globalThis.kestroGraphFrameMs());
    }
    const mid = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
    return [mid(times), mid(gaps)];
  });
  const counts = (await page.textContent("#graph-summary")).replace(/ node\(s\), /, " nodes, ").replace(/ link\(s\)/, " links");
  row(`graph frame, ${counts}${where}`, script, "  (step and drawing" + target + ")");
  row("  time between frames", interval);
}

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"] });
try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 820 } })).newPage();
  await page.goto(base + "/");
  // Timed once the start-up has run to its end (the first note open), so
  // no keystroke shares its frame with the start-up's work.
  await page.waitForFunction(() => performance.getEntriesByName("kestro-started").length > 0, null, { timeout: 120000 });
  const bare = (cmd, args = {}) =>
    page.evaluate(async ([cmd, args]) => {
      const t0 = performance.now();
      const res = await fetch("/api/invoke", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ cmd, args }) });
      JSON.parse(await res.text());
      return performance.now() - t0;
    }, [cmd, args]);

  // One keystroke in the filter, timed to the next frame, so layout and
  // paint count too.
  const keystroke = [];
  for (let i = 0; i < 2 * runs; i++) {
    keystroke.push(
      await page.evaluate(async (text) => {
        const input = document.getElementById("sidebar-filter-input");
        const t0 = performance.now();
        input.value = text;
        input.dispatchEvent(new Event("input"));
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        return performance.now() - t0;
      }, i % 2 ? "" : "a"),
    );
  }
  // Even runs narrow the tree to the entries holding "a", odd ones clear the
  // filter and bring all of them back: two figures, as they differ in kind.
  row("sidebar filter keystroke, narrowing", median(keystroke.filter((_, i) => i % 2 === 0)), "  (target under 100 ms)");
  row("sidebar filter keystroke, clearing", median(keystroke.filter((_, i) => i % 2 === 1)), "  (target under 100 ms)");

  // The search view: from the moment the 180 ms wait runs out (the page's
  // timer is watched) to the results laid out in the next frame; the time
  // from the keystroke, wait included, is shown beside it.
  const search = [];
  const searchTyped = [];
  const searchPage = [];
  const searchFloor = [];
  for (let i = 0; i < runs; i++) {
    const [afterWait, fromKey, afterAnswer] = await page.evaluate(async (q) => {
      const input = document.getElementById("search-input");
      const summary = document.getElementById("search-summary");
      const plain = window.setTimeout;
      const plainFetch = window.fetch;
      let fired = 0;
      let answered = 0;
      window.fetch = async (url, init) => {
        const response = await plainFetch(url, init);
        if (!String(init?.body ?? "").includes('"search_query"')) return response;
        const text = await response.text();
        answered = performance.now();
        return new Response(text, { status: response.status, headers: response.headers });
      };
      window.setTimeout = (fn, ms, ...rest) =>
        plain(
          (...args) => {
            if (ms === 180) fired = performance.now();
            return fn(...args);
          },
          ms,
          ...rest,
        );
      try {
        summary.textContent = "";
        input.value = q;
        const t0 = performance.now();
        input.dispatchEvent(new Event("input"));
        while (!summary.textContent) await new Promise((r) => plain(r, 1));
        await new Promise((r) => requestAnimationFrame(() => plain(r, 0)));
        const done = performance.now();
        return [done - fired, done - t0, done - answered];
      } finally {
        window.setTimeout = plain;
        window.fetch = plainFetch;
      }
    }, term);
    search.push(afterWait);
    searchTyped.push(fromKey);
    searchPage.push(afterAnswer);
    searchFloor.push(await bare("search_query", { q: term }));
  }
  row(`search view for "${term}"`, median(search), "  (after the 180 ms wait; target under 100 ms)");
  row("  from the keystroke", median(searchTyped), "  (wait included)");
  row("  from the answer", median(searchPage), "  (the page's own share)");
  row("search_query fetch alone", median(searchFloor), `  ratio ${(median(search) / median(searchFloor)).toFixed(2)}`);

  const dashboard = [];
  const dashFloor = [];
  for (let i = 0; i < runs; i++) {
    dashboard.push(
      await page.evaluate(async () => {
        document.getElementById("dashboard-body").replaceChildren();
        const t0 = performance.now();
        globalThis.kestroMenu("view_dashboard");
        while (!document.querySelector(".dashboard-stat-card")) await new Promise((r) => setTimeout(r, 1));
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        return performance.now() - t0;
      }),
    );
    dashFloor.push((await bare("vault_stats")) + (await bare("workspace_list")) + (await bare("note_list_all")));
  }
  row("dashboard", median(dashboard));
  row("its three fetches alone", median(dashFloor), `  ratio ${(median(dashboard) / median(dashFloor)).toFixed(2)}`);

  // Graph frames: the page's own measure of one step and one drawing, and the
  // time between frames (the canvas raster included). The node filter keeps
  // the 1,000 notes "Note 01…" at their first places, then all of the graph.
  await page.evaluate(() => globalThis.kestroMenu("view_graph"));
  await page.waitForFunction(() => /node\(s\)/.test(document.getElementById("graph-summary").textContent), null, { timeout: 300000 });
  await page.fill("#graph-search", "Note 01");
  await graphRows(page, "", "; target under 16 ms");
  await page.fill("#graph-search", "");
  await graphRows(page, "");
  if (smallBase) {
    // The whole graph of a generated 1,000-note vault: its categories, tags
    // and links pack the notes closer than the filtered 10,000. The first
    // page goes first: its graph of all 10,000 notes would go on taking the
    // processor, a second a frame.
    await page.context().close();
    const small = await (await browser.newContext({ viewport: { width: 1280, height: 820 } })).newPage();
    await small.goto(smallBase + "/");
    // The start-up's last step opens a note, which would leave a graph
    // opened before it.
    await small.waitForFunction(() => performance.getEntriesByName("kestro-started").length > 0, null, { timeout: 120000 });
    await small.evaluate(() => globalThis.kestroMenu("view_graph"));
    await small.waitForFunction(() => /node\(s\)/.test(document.getElementById("graph-summary").textContent), null, { timeout: 120000 });
    await graphRows(small, " (1,000-note vault)", "; target under 16 ms");
  }
} finally {
  await browser.close();
}
