// Loads the web mode's page in the system's headless Chromium and checks
// that it shows the notes it fetched from the server.
//   node page_test.mjs <page address> <expected title>...
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const [address, ...expected] = process.argv.slice(2);
const profileDir = mkdtempSync(join(tmpdir(), "kestro-chromium-"));
let failed = 0;

function check(ok, what) {
  if (!ok) {
    failed += 1;
    console.error("FAIL: " + what);
  }
}

// A fresh profile folder: Playwright passes it as --user-data-dir.
const context = await chromium.launchPersistentContext(profileDir, {
  headless: true,
  executablePath: "/usr/bin/chromium",
  args: [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ],
  timeout: 60000,
});
try {
  const page = await context.newPage();
  const consoleErrors = [];
  page.on("pageerror", (err) => consoleErrors.push(String(err)));
  await page.goto(address, { waitUntil: "load", timeout: 30000 });
  await page.waitForFunction(
    (count) => document.querySelectorAll("#note-list .note-item").length >= count,
    expected.length,
    { timeout: 30000 },
  );
  const titles = await page.$$eval("#note-list .note-title", (els) => els.map((e) => e.textContent));
  for (const title of expected) check(titles.includes(title), "the page lists " + JSON.stringify(title));
  const status = await page.textContent("#status");
  check(/note\(s\)$/.test(status), "the status line counts the notes: " + status);
  const vaultPath = await page.textContent("#vault-path");
  check(vaultPath.length > 0, "the page shows the vault path from setup_status");
  // Text from the vault is shown as text, never as markup.
  check((await page.$$("#note-list b")).length === 0, "titles are inserted as text");
  check(consoleErrors.length === 0, "no script error: " + consoleErrors.join("; "));
} finally {
  await context.close();
  rmSync(profileDir, { recursive: true, force: true });
}
console.log(failed ? "0 passed, 1 failed" : "1 passed, 0 failed");
process.exit(failed ? 1 : 0);
