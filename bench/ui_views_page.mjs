// Times the views in headless Chromium on a served vault: a sidebar filter keystroke, a search, the dashboard and graph frames, each beside the bare command it waits for.
//   node bench/ui_views_page.mjs <server address> <runs> <common search term>
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const { chromium } = createRequire(join(root, "tests", "ui", "package.json"))("playwright-core");
const [base, runsText = "5", term = "note"] = process.argv.slice(2);
const runs = Number(runsText);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const row = (label, ms, extra = "") => console.log(`${label.padEnd(34)}${ms.toFixed(1).padStart(8)} ms${extra}`);

const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"] });
try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 820 } })).newPage();
  await page.goto(base + "/");
  await page.waitForFunction(() => performance.getEntriesByName("kestro-sidebar-filled").length > 0, null, { timeout: 120000 });
  const bare = (cmd, args = {}) =>
    page.evaluate(async ([cmd, args]) => {
      const t0 = performance.now();
      const res = await fetch("/api/invoke", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ cmd, args }) });
      JSON.parse(await res.text());
      return performance.now() - t0;
    }, [cmd, args]);

  // One keystroke in the filter re-renders the whole tree synchronously; the
  // time runs to the next frame, so layout and paint count too.
  const keystroke = [];
  for (let i = 0; i < runs; i++) {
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
  row("sidebar filter keystroke", median(keystroke), "  (target under 100 ms)");

  // The search view: from the end of the 180 ms wait to the results shown.
  const search = [];
  const searchFloor = [];
  for (let i = 0; i < runs; i++) {
    search.push(
      await page.evaluate(async (q) => {
        const input = document.getElementById("search-input");
        const summary = document.getElementById("search-summary");
        summary.textContent = "";
        input.value = q;
        const t0 = performance.now();
        input.dispatchEvent(new Event("input"));
        while (!summary.textContent) await new Promise((r) => setTimeout(r, 1));
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        return performance.now() - t0 - 180;
      }, term),
    );
    searchFloor.push(await bare("search_query", { q: term }));
  }
  row(`search view for "${term}"`, median(search), "  (target under 100 ms)");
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

  // Graph frames: the page's own measure of one step and one drawing, with the
  // node filter narrowing the graph to about 1,000 nodes, then all of it.
  await page.evaluate(() => globalThis.kestroMenu("view_graph"));
  await page.waitForFunction(() => /node\(s\)/.test(document.getElementById("graph-summary").textContent), null, { timeout: 120000 });
  const frames = async () => {
    await page.waitForTimeout(1500);
    return page.evaluate(async () => {
      const times = [];
      for (let i = 0; i < 30; i++) {
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        times.push(globalThis.kestroGraphFrameMs());
      }
      return times.sort((a, b) => a - b)[15];
    });
  };
  const summary = () => page.textContent("#graph-summary");
  const all = await frames();
  const allText = await summary();
  await page.fill("#graph-search", "1");
  let narrowed = await summary();
  for (const q of ["10", "100", "12", "1"]) {
    await page.fill("#graph-search", q);
    narrowed = await summary();
    if (parseInt(narrowed, 10) <= 2000) break;
  }
  const some = await frames();
  row(`graph frame, ${narrowed.split(",")[0]}`, some, "  (target under 16 ms at 1,000)");
  row(`graph frame, ${allText.split(",")[0]}`, all);
} finally {
  await browser.close();
}
