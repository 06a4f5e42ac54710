// Times the interface in headless Chromium: from navigation to the page's "kestro-sidebar-filled" mark, against the floor of one note_list fetch and parse from a blank page of the same server.
//   node bench/ui_page.mjs <server address> <runs>
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const { chromium } = createRequire(join(root, "tests", "ui", "package.json"))("playwright-core");
const [base, runsText = "5"] = process.argv.slice(2);
const runs = Number(runsText);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking"],
});
const page_ms = [];
const floor_ms = [];
try {
  for (let i = 0; i < runs; i++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
    const page = await context.newPage();
    await page.goto(base + "/", { waitUntil: "commit" });
    await page.waitForFunction(() => performance.getEntriesByName("kestro-sidebar-filled").length > 0, null, { timeout: 180000, polling: 10 });
    page_ms.push(await page.evaluate(() => performance.getEntriesByName("kestro-sidebar-filled")[0].startTime));
    const count = await page.evaluate(() => document.querySelectorAll("#note-tree .note-item").length);
    if (i === 0) console.log(`sidebar entries: ${count}`);

    // The floor: what any page must wait for, the note list itself.
    const blank = await context.newPage();
    await blank.goto(base + "/release-notes.json");
    floor_ms.push(
      await blank.evaluate(async () => {
        const t0 = performance.now();
        const res = await fetch("/api/invoke", { method: "POST", headers: { "Content-Type": "application/json" }, body: '{"cmd":"note_list","args":{}}' });
        JSON.parse(await res.text());
        return performance.now() - t0;
      }),
    );
    await context.close();
  }
} finally {
  await browser.close();
}
const p = median(page_ms);
const f = median(floor_ms);
console.log(`navigation to sidebar filled   ${p.toFixed(0).padStart(6)} ms (median of ${runs}; target under 1000 ms)`);
console.log(`note_list fetch alone (floor)  ${f.toFixed(0).padStart(6)} ms`);
console.log(`ratio page / floor             ${(p / f).toFixed(2).padStart(6)}`);
