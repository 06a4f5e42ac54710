// Headless Chromium: script time per editor keystroke at three note sizes against a bare text area, and click-to-preview against a bare note_read and render.
//   node ui_editor_page.mjs <notes server> <vault server> <runs>
import { createRequire } from "node:module";

// The interface's test tools live in tests/ui/node_modules.
const { chromium } = createRequire(new URL("../tests/ui/package.json", import.meta.url))("playwright-core");

const [notesUrl, vaultUrl, runsArg] = process.argv.slice(2);
const runs = Number(runsArg ?? 5);
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-gpu"] });
const ready = (page) => page.waitForFunction(() => performance.getEntriesByName("kestro-started").length > 0, null, { timeout: 120000 });

try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await page.goto(notesUrl + "/");
  await ready(page);
  console.log("-- keystroke: insertText in the middle of the note, input handlers and layout; reference: a bare text area");
  for (const [label, path] of [["10 KB", "size-10k.md"], ["100 KB", "size-100k.md"], ["2 MB", "size-2m.md"]]) {
    await page.click(`#note-tree [data-path="${path}"]`);
    await page.waitForFunction((p) => document.querySelector("#note-title").textContent === p.replace(/\.md$/, ""), path, { timeout: 60000 });
    const [ours, bare] = await page.evaluate(async (n) => {
      const editor = document.getElementById("editor");
      const bare = document.createElement("textarea");
      bare.style.cssText = getComputedStyle(editor).cssText;
      Object.assign(bare.style, { position: "fixed", left: "0", top: "0", width: editor.clientWidth + "px", height: editor.clientHeight + "px", opacity: "0" });
      bare.value = editor.value;
      document.body.append(bare);
      const type = (area, probe) => {
        area.focus();
        const mid = area.value.indexOf("\n", area.value.length >> 1) + 1;
        area.setSelectionRange(mid, mid);
        area.scrollTop = area.scrollHeight / 2;
        const times = [];
        for (let i = 0; i < n; i++) {
          const t0 = performance.now();
          document.execCommand("insertText", false, "x");
          void probe().offsetHeight;
          times.push(performance.now() - t0);
        }
        return times.sort((a, b) => a - b)[n >> 1];
      };
      const ours = type(editor, () => document.getElementById("editor-highlight"));
      const ref = type(bare, () => bare);
      bare.remove();
      return [ours, ref];
    }, runs * 4);
    console.log(`${label.padEnd(8)} ours ${ours.toFixed(2).padStart(8)} ms   bare ${bare.toFixed(2).padStart(8)} ms   ratio ${(ours / bare).toFixed(2)}`);
    // Leave the note unchanged for the next run.
    await page.reload();
    await ready(page);
  }

  // A burst of keys typed one by one at a typist's pace, each pause long
  // enough for the preview to be refreshed, in a line between a diagram and
  // a chart: from the first key until the preview shows the last one with
  // both drawn, and a frame has gone by. The reference: the same keys in a
  // bare text area of the same page, until it holds them and a frame has
  // gone by.
  console.log("-- typing beside a diagram and a chart: 80 keys 120 ms apart, first key to the preview caught up; reference: a bare text area");
  const KEYS = 80;
  const burst = { ours: [], bare: [] };
  for (let run = 0; run < Math.max(3, runs); run++) {
    await page.click('#note-tree [data-path="diagram.md"]');
    await page.waitForFunction(() => document.querySelector("#preview .mermaid.mermaid-rendered") && document.querySelector("#preview .chart-block-rendered"), null, { timeout: 60000 });
    await page.evaluate(() => {
      const editor = document.getElementById("editor");
      const at = editor.value.indexOf("Type here.") + "Type here.".length;
      editor.focus();
      editor.setSelectionRange(at, at);
    });
    const marker = "q".repeat(KEYS);
    let t0 = performance.now();
    await page.keyboard.type(marker, { delay: 120 });
    await page.waitForFunction(
      (m) => {
        const preview = document.getElementById("preview");
        const drawn = [...preview.querySelectorAll(".mermaid")].every((b) => b.classList.contains("mermaid-rendered")) && [...preview.querySelectorAll(".chart-block")].every((b) => b.classList.contains("chart-block-rendered"));
        return preview.textContent.includes(m) && drawn;
      },
      marker,
      { timeout: 120000, polling: "raf" },
    );
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
    burst.ours.push(performance.now() - t0);
    await page.evaluate(() => {
      const bare = document.createElement("textarea");
      bare.id = "bench-bare";
      Object.assign(bare.style, { position: "fixed", left: "0", top: "0", width: "400px", height: "200px", zIndex: "9999" });
      document.body.append(bare);
      bare.focus();
    });
    t0 = performance.now();
    await page.keyboard.type(marker, { delay: 120 });
    await page.waitForFunction((m) => document.getElementById("bench-bare").value.includes(m), marker, { timeout: 120000, polling: "raf" });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
    burst.bare.push(performance.now() - t0);
    await page.evaluate(() => document.getElementById("bench-bare").remove());
    // Leave the note unchanged for the next run.
    await page.reload();
    await ready(page);
  }
  const med = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
  const [bo, bb] = [med(burst.ours), med(burst.bare)];
  console.log(`burst    ours ${bo.toFixed(0).padStart(8)} ms   bare ${bb.toFixed(0).padStart(8)} ms   ratio ${(bo / bb).toFixed(2)} (target: within 1.2)`);
  await page.close();

  const big = await browser.newPage({ viewport: { width: 1400, height: 900 } });
  await big.goto(vaultUrl + "/");
  await ready(big);
  const result = await big.evaluate(async (n) => {
    // Look each entry up afresh: the tree may have been rebuilt since.
    const paths = [...document.querySelectorAll("#note-tree [data-path]")].slice(100, 100 + n).map((item) => item.dataset.path);
    const ours = [];
    const ref = [];
    for (const path of paths) {
      const item = document.querySelector(`#note-tree [data-path="${CSS.escape(path)}"]`);
      const t0 = performance.now();
      item.click();
      const title = item.textContent;
      while (document.getElementById("note-title").textContent !== title) await new Promise((r) => setTimeout(r, 0));
      await new Promise((r) => requestAnimationFrame(r));
      ours.push(performance.now() - t0);
      const t1 = performance.now();
      const answer = await (await fetch("/api/invoke", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ cmd: "note_read", args: { path } }) })).json();
      const scratch = document.createElement("div");
      scratch.innerHTML = answer.html;
      document.body.append(scratch);
      void scratch.offsetHeight;
      await new Promise((r) => requestAnimationFrame(r));
      scratch.remove();
      ref.push(performance.now() - t1);
    }
    const med = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
    return [med(ours), med(ref)];
  }, Math.max(5, runs * 2));
  console.log("-- click in the sidebar to the preview shown, 10,000-note vault; reference: note_read and its HTML laid out");
  console.log(`open     ours ${result[0].toFixed(2).padStart(8)} ms   bare ${result[1].toFixed(2).padStart(8)} ms   ratio ${(result[0] / result[1]).toFixed(2)}`);
} finally {
  await browser.close();
}
