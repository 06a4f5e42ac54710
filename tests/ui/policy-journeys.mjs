// Hostile vault content in the system's headless Chromium against a real `kestro serve` with a token:
// whatever markup a note or a vault file carries, the page's policy runs none of it, while the
// page's own diagrams, charts, fonts and images keep working.
//   node --test policy-journeys.mjs   (env: KESTRO_BIN, the executable; KESTRO_CONFIG_DIR, a private configuration folder)
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const work = mkdtempSync(join(tmpdir(), "kestro-policy-"));
const vault = join(work, "vault");
const ws = join(vault, "Workspaces", "Default");
const TOKEN = "t0ken-" + Math.random().toString(36).slice(2);
let server;
let base;
let browser;

// Each payload, were it to run, marks the page and asks the server to create a note named after it.
const payload = (mark) => `window.__ran=(window.__ran||[]).concat('${mark}');fetch('/api/invoke?token=${TOKEN}',{method:'POST',headers:{'Content-Type':'application/json','Authorization':'Bearer ${TOKEN}'},body:JSON.stringify({cmd:'note_create',args:{name:'pwned-${mark}'}})})`;

const NOTES = {
  "Hostile.md":
    "---\ntitle: Hostile\n---\n\n" +
    `Agenda <span title='<a href="http://x" ' y=">'><img src=x onerror="${payload("attr-a")}">">.</span>\n\n` +
    `<b>\n<span <a href="http://x" y="><img src=x onerror=\\"${payload("attr-b")}\\">">z</span>\n\n` +
    `<img src="x" onerror="${payload("img")}">\n\n<script>${payload("script")}</script>\n\n` +
    "![logo](_attachements/logo.png)\n\n![dot](data:image/gif;base64,R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==)\n\n" +
    "```mermaid\ngraph TD; A-->B;\n```\n\n```chart\ntype: bar\nlabels: [a, b]\nvalues: [1, 3]\n```\n",
};

function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

before(async () => {
  mkdirSync(join(ws, "_attachements"), { recursive: true });
  for (const [name, text] of Object.entries(NOTES)) writeFileSync(join(ws, name), text);
  writeFileSync(join(ws, "_attachements", "logo.png"), readFileSync(join(root, "ui", "logo.png")));
  writeFileSync(join(ws, "evil.html"), `<!doctype html><title>evil</title><p>page</p><img src=x onerror="${payload("html-attr")}"><script>${payload("html")}</script>`);
  writeFileSync(join(ws, "evil.svg"), `<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" onload="${payload("svg-attr")}"><script>${payload("svg")}</script></svg>`);
  writeFileSync(join(process.env.KESTRO_CONFIG_DIR, "profile.json"), JSON.stringify({ vaultPath: vault, theme: "fluent-blue", editorFontSize: 14, logLevel: "info" }));
  const port = await freePort();
  server = spawn(process.env.KESTRO_BIN, ["serve", "--port", String(port), "--token", TOKEN], { stdio: ["ignore", "pipe", "pipe"] });
  await new Promise((resolve, reject) => {
    let out = "";
    server.stderr.on("data", (chunk) => (out += chunk));
    server.stdout.on("data", (chunk) => {
      out += chunk;
      if (out.includes("listening on")) resolve();
    });
    server.on("exit", (code) => reject(new Error("kestro serve ended with " + code + ": " + out)));
  });
  base = "http://127.0.0.1:" + port;
  browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-gpu"], timeout: 60000 });
});

after(async () => {
  await browser?.close();
  server?.kill();
  rmSync(work, { recursive: true, force: true });
});

// A page whose policy violations are collected from the first script on.
async function newPage() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 820 } });
  context.setDefaultTimeout(120000);
  context.setDefaultNavigationTimeout(120000);
  await context.addInitScript(() => {
    window.__violations = [];
    document.addEventListener("securitypolicyviolation", (e) => window.__violations.push(e.effectiveDirective));
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (err) => errors.push(String(err)));
  const commands = [];
  page.on("request", (req) => req.url().includes("/api/invoke") && commands.push(JSON.parse(req.postData() ?? "{}").cmd));
  return { page, errors, commands, close: () => context.close() };
}

const created = () => readdirSync(ws).filter((name) => name.startsWith("pwned"));

test("a note's raw HTML, and markup injected into the preview, run nothing; diagrams, charts and images still show", async () => {
  const { page, errors, commands, close } = await newPage();
  try {
    await page.goto(base + "/?token=" + TOKEN);
    await page.waitForFunction(() => performance.getEntriesByName("kestro-started").length > 0);
    await page.click('#note-tree [data-path="Hostile.md"]');
    await page.waitForSelector("#preview .mermaid.mermaid-rendered svg", { timeout: 60000 });
    await page.waitForSelector("#preview .chart-block.chart-block-rendered svg");
    // As a renderer fault would put it there: a live handler attribute and an inline script.
    await page.evaluate((code) => {
      document.getElementById("preview").insertAdjacentHTML("beforeend", `<img id="injected" src="x" onerror="${code}">`);
      const script = document.createElement("script");
      script.textContent = code;
      document.body.append(script);
    }, payload("injected"));
    await page.waitForFunction(() => window.__violations.includes("script-src-attr") && window.__violations.includes("script-src-elem"));
    await page.waitForFunction(() => [...document.querySelectorAll("#preview img")].filter((i) => !i.id).every((i) => i.complete));
    const seen = await page.evaluate(() => ({
      ran: window.__ran ?? [],
      images: [...document.querySelectorAll("#preview img")].filter((i) => !i.id && i.getAttribute("src") !== "x").map((i) => i.naturalWidth > 0),
      font: document.fonts.check("16px Inter") || document.fonts.check("16px Nunito"),
    }));
    assert.deepEqual(seen.ran, []);
    assert.deepEqual(seen.images, [true, true]);
    assert.ok(seen.font);
    assert.ok(!commands.includes("note_create"), commands.join(" "));
    assert.deepEqual(errors, []);
    assert.deepEqual(created(), []);
  } finally {
    await close();
  }
});

for (const file of ["evil.html", "evil.svg"]) {
  test(`a vault file opened by itself (${file}) runs no script`, async () => {
    const { page, commands, close } = await newPage();
    try {
      // An inline script runs while the file is parsed and a handler by its load event: once the
      // file has loaded, whatever would have run has.
      const res = await page.goto(base + "/api/asset?path=" + file + "&token=" + TOKEN, { waitUntil: "load" });
      assert.equal(res.status(), 200);
      assert.match(res.headers()["content-security-policy"], /\bsandbox\b/);
      assert.deepEqual(await page.evaluate(() => window.__ran ?? []), []);
      assert.deepEqual(commands, []);
      assert.deepEqual(created(), []);
    } finally {
      await close();
    }
  });
}
