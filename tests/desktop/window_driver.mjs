// Drives the real desktop window through WebKitWebDriver: the bridge's
// answers, the page's security policy, navigation and the file scope.
//
//   node window_driver.mjs <kestro> <vault>
import { spawn } from "node:child_process";
import { writeFileSync, mkdirSync } from "node:fs";
import { createServer } from "node:net";
import { join } from "node:path";
import assert from "node:assert/strict";

const [kestro, vault] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const port = await freePort();
const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
  stdio: ["ignore", "inherit", "inherit"],
  env: { ...process.env, KESTRO_ALLOW_AUTOMATION: "1" },
});
const base = `http://127.0.0.1:${port}`;

async function request(method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer)}`);
  return answer.value;
}

let session;
const failures = [];
async function check(name, body) {
  try {
    await body();
    console.log(`ok - ${name}`);
  } catch (error) {
    failures.push(name);
    console.log(`not ok - ${name}: ${error.message}`);
  }
}
// Runs `script` in the page; it ends by calling done(value).
const run = (script, args = []) =>
  request("POST", `/session/${session}/execute/async`, {
    script: `const done = arguments[arguments.length - 1]; ${script}`,
    args,
  });

try {
  for (let i = 0; i < 100; i++) {
    try {
      await request("GET", "/status");
      break;
    } catch {
      await sleep(100);
    }
  }
  const created = await request("POST", "/session", {
    capabilities: {
      alwaysMatch: { "webkitgtk:browserOptions": { binary: kestro, args: ["--automation"] } },
    },
  });
  session = created.sessionId;
  // The page has loaded once the bridge answers.
  for (let i = 0; i < 100; i++) {
    const ready = await run("done(typeof window.__KESTRO__ === 'object' && document.readyState)");
    if (ready === "complete") break;
    await sleep(100);
  }

  await check("getVersion answers the version", async () => {
    assert.equal(await run("window.__KESTRO__.getVersion().then(done)"), "1.4.2");
  });
  await check("the bridge object is frozen and holds exactly its five functions", async () => {
    const keys = await run(
      "done([Object.isFrozen(window.__KESTRO__), Object.keys(window.__KESTRO__).sort().join()])",
    );
    assert.deepEqual(keys, [true, "convertFileSrc,getVersion,invoke,listen,onDragDrop"]);
  });
  await check("an unknown command rejects with a plain text", async () => {
    const answer = await run(
      "window.__KESTRO__.invoke('nope').then(() => done('resolved'), (e) => done([typeof e, e]))",
    );
    assert.deepEqual(answer, ["string", "Command nope not found"]);
  });
  await check("missing arguments reject with the invalid-args text", async () => {
    const answer = await run(
      "window.__KESTRO__.invoke('note_read', {}).then(() => done('resolved'), (e) => done(e))",
    );
    assert.equal(
      answer,
      "invalid args `path` for command `note_read`: command note_read missing required key path",
    );
  });
  await check("a command answers its value", async () => {
    const notes = await run("window.__KESTRO__.invoke('note_list').then(done, (e) => done(e))");
    assert.ok(Array.isArray(notes), JSON.stringify(notes));
    assert.ok(notes.some((note) => note.path === "Plan.md"), JSON.stringify(notes));
  });
  await check("an outside edit arrives as file-changed-on-disk", async () => {
    await run(`window.__kestroSeen = [];
      window.__KESTRO__.listen('file-changed-on-disk', (e) => window.__kestroSeen.push(e))
        .then(() => done(true));`);
    await sleep(300);
    writeFileSync(join(vault, "Workspaces", "Default", "Plan.md"), "---\ntitle: Plan\n---\n\nEdited.\n");
    let seen = [];
    for (let i = 0; i < 50 && seen.length === 0; i++) {
      await sleep(100);
      seen = await run("done(window.__kestroSeen)");
    }
    assert.ok(seen.length > 0, "no event");
    assert.equal(seen[0].event, "file-changed-on-disk");
    assert.equal(seen[0].payload.relPath, "Plan.md");
    assert.equal(seen[0].payload.workspace, "Default");
  });
  await check("convertFileSrc makes an asset address", async () => {
    assert.equal(
      await run("done(window.__KESTRO__.convertFileSrc('/a b/c.png'))"),
      "asset://localhost/%2Fa%20b%2Fc.png",
    );
  });
  await check("an inline script does not run", async () => {
    const ran = await run(`
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true';
      document.body.appendChild(s);
      setTimeout(() => done(window.__inlineRan === true), 200);`);
    assert.equal(ran, false);
  });
  await check("inline styles apply", async () => {
    const color = await run(`
      const d = document.createElement('div');
      d.setAttribute('style', 'color: rgb(1, 2, 3)');
      document.body.appendChild(d);
      done(getComputedStyle(d).color);`);
    assert.equal(color, "rgb(1, 2, 3)");
  });
  const outside = join(vault, "..", "outside.png");
  const png = Buffer.from(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==",
    "base64",
  );
  writeFileSync(outside, png);
  const home = process.env.HOME;
  mkdirSync(join(home, "pics"), { recursive: true });
  writeFileSync(join(home, "pics", "in home.png"), png);
  const loads = (path) =>
    run(
      `const img = new Image();
       img.onload = () => done('loaded'); img.onerror = () => done('refused');
       img.src = window.__KESTRO__.convertFileSrc(arguments[0]);`,
      [path],
    );
  await check("an image under the home folder shows", async () => {
    assert.equal(await loads(join(home, "pics", "in home.png")), "loaded");
  });
  await check("an image of a vault outside the home folder shows once granted", async () => {
    writeFileSync(join(vault, "Workspaces", "Default", "pic.png"), png);
    assert.equal(await loads(join(vault, "Workspaces", "Default", "pic.png")), "loaded");
  });
  await check("an image outside the home folder and the vault is refused", async () => {
    assert.equal(await loads(outside), "refused");
  });
  await check("a path climbing out of the home folder is refused", async () => {
    assert.equal(await loads(join(home, "pics", "..", "..", "outside.png")), "refused");
  });
  await check("navigation away from the interface is refused", async () => {
    const where = await run(`
      location.href = 'http://127.0.0.1:9/elsewhere';
      setTimeout(() => done(location.href), 500);`);
    assert.match(where, /^kestro:\/\/localhost\//);
  });
} finally {
  if (session) await request("DELETE", `/session/${session}`).catch(() => {});
  driver.kill();
}
if (failures.length) {
  console.error(`window driver: ${failures.length} check(s) failed: ${failures.join("; ")}`);
  process.exit(1);
}
