// Drives the real desktop window through WebKitWebDriver: the bridge's
// answers, the page's security policy, navigation and frames under hostile
// note content, the question before unsaved text is left behind by
// quitting, the file scope, the set-up wizard of a first launch, and what
// the page shows of notes there.
//
//   node window_driver.mjs <kestro> <vault> <x11_close_window>
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import assert from "node:assert/strict";
import { HEADER_CHECK, layoutFaults } from "../ui/layout-boxes.mjs";
import { attachmentLinkText } from "../../ui-src/editor/links.js";

const [kestro, vault, closeWindow] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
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

// A window of its own, driven once its page has loaded and its bridge answers.
async function startSession() {
  const created = await request("POST", "/session", {
    capabilities: {
      alwaysMatch: { "webkitgtk:browserOptions": { binary: kestro, args: ["--automation"] } },
    },
  });
  session = created.sessionId;
  for (let i = 0; i < 100; i++) {
    const ready = await run("done(typeof window.__KESTRO__ === 'object' && document.readyState)");
    if (ready === "complete") break;
    await sleep(100);
  }
}

// Waits until the page's start-up has run to its end (its first note open).
const started = () => waitFor("done(performance.getEntriesByName('kestro-started').length ? true : null)");

// Ends the session and its window. The driver may report the window gone
// while the program still runs, so the program is waited for, and stopped.
async function endSession() {
  await request("DELETE", `/session/${session}`).catch(() => {});
  session = null;
  for (let i = 0; i < 100 && running(); i++) await sleep(100);
  if (running()) spawnSync("pkill", ["-f", `^${kestro} --automation`]);
}

// Runs `script` until it answers something other than null (30 s at most).
async function waitFor(script) {
  for (let i = 0; i < 300; i++) {
    const value = await run(script);
    if (value !== null) return value;
    await sleep(100);
  }
  throw new Error("timed out: " + script);
}

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
async function findElement(selector) {
  const found = await request("POST", `/session/${session}/element`, { using: "css selector", value: selector });
  return found[ELEMENT];
}
// Typed into the element as a person types: key events, then input.
const sendKeys = (element, text) => request("POST", `/session/${session}/element/${element}/value`, { text });
const clearElement = (element) => request("POST", `/session/${session}/element/${element}/clear`, {});
async function check(name, body) {
  const start = Date.now();
  try {
    await body();
    console.log(`ok - ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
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

const frameOf = (element) => request("POST", `/session/${session}/frame`, { id: { [ELEMENT]: element } });
const backToPage = () => request("POST", `/session/${session}/frame/parent`, {});
const click = (element) => request("POST", `/session/${session}/element/${element}/click`, {});

// Marks the page, so that a reload or a new document shows.
const markPage = () => run("window.__kestroMark = true; done(true)");

// Puts markup into the rendered note as a hostile note's preview would.
async function showInPreview(html) {
  await run(`document.getElementById('hostile-box')?.remove();
    const box = document.createElement('div');
    box.id = 'hostile-box';
    box.innerHTML = arguments[0];
    document.getElementById('preview').append(box);
    done(true)`, [html]);
}

// The page after a hostile action had its moment: still the interface's
// document, never reloaded, its bridge answering, and no second window.
async function assertStillTheInterface() {
  await sleep(600);
  const seen = await run(`window.__KESTRO__.invoke('note_list').then(
      (notes) => done({ url: location.href.split('#')[0], kept: window.__kestroMark === true, answers: Array.isArray(notes) }),
      (e) => done({ url: location.href, error: String(e) }))`);
  assert.deepEqual(seen, { url: "kestro://localhost/index.html", kept: true, answers: true });
  const handles = await request("GET", `/session/${session}/window/handles`);
  assert.equal(handles.length, 1, "a second window opened");
}

// A message posted on the command channel from the current frame, without
// the bridge: "answered", "refused", or "no channel".
const postBare = () =>
  run(`const channel = window.webkit?.messageHandlers?.kestro;
    if (!channel) return done('no channel');
    channel.postMessage(JSON.stringify({ cmd: 'note_list', args: {} }))
      .then(() => done('answered'), () => done('refused'));`);

const running = () => spawnSync("pgrep", ["-f", `^${kestro} --automation`]).status === 0;
async function waitForExit() {
  for (let i = 0; i < 300 && running(); i++) await sleep(100);
  return !running();
}
function windowId() {
  const found = spawnSync("xdotool", ["search", "--sync", "--onlyvisible", "--name", "^Kestro$"], { encoding: "utf8" });
  return found.stdout.trim().split("\n")[0];
}
const pressQuit = () => spawnSync("xdotool", ["windowfocus", "--sync", windowId(), "key", "ctrl+q"]);
const closeTheWindow = () => spawnSync(closeWindow, [windowId()]);

async function openPlan() {
  await started();
  await waitFor(`const entry = document.querySelector('#note-tree [data-path="Plan.md"]');
    if (entry && !document.getElementById('editor').value.includes('Edited.')) entry.click();
    done(document.getElementById('editor').value.includes('Edited.') ? true : null)`);
}

// Types into the open note, so that the editor holds unsaved text.
async function typeUnsaved(words) {
  const editor = await findElement("#editor");
  await click(editor);
  await sendKeys(editor, words);
  await waitFor(`done(document.getElementById('btn-save').disabled ? null : true)`);
}

// The title and button labels of the open question, once it shows.
const question = () =>
  waitFor(`const box = document.querySelector('#modal-root .modal');
    done(box ? { title: box.querySelector('h3').textContent, buttons: [...box.querySelectorAll('.modal-footer button')].map((b) => b.textContent) } : null)`);
async function answerQuestion(label) {
  const buttons = await request("POST", `/session/${session}/elements`, { using: "css selector", value: "#modal-root .modal-footer button" });
  for (const button of buttons) {
    const text = await request("GET", `/session/${session}/element/${button[ELEMENT]}/text`);
    // Discard and Save end the program, which may take the click's answer with it.
    if (text === label) return click(button[ELEMENT]).catch(() => {});
  }
  throw new Error("no button " + label);
}

try {
  for (let i = 0; i < 100; i++) {
    try {
      await request("GET", "/status");
      break;
    } catch {
      await sleep(100);
    }
  }
  // A note with a diagram: the page fetches the diagram library only for it.
  writeFileSync(
    join(vault, "Workspaces", "Default", "Diagram.md"),
    "---\ntitle: Diagram\n---\n\n```mermaid\ngraph TD; A-->B;\n```\n",
  );
  const longTitle = "Quarterly planning for the platform team, with a title long enough to be cut";
  writeFileSync(join(vault, "Workspaces", "Default", "LongTitle.md"), `---\ntitle: ${longTitle}\ntags: [dev]\n---\n\nText.\n`);
  // Attachment images whose names an address writes otherwise, and a note longer than the editor.
  const ws = join(vault, "Workspaces", "Default");
  const pictures = ["a b.png", "café.png", "a#b.png", "100%.png", "a+b.png"];
  mkdirSync(join(ws, "_attachements"), { recursive: true });
  for (const name of pictures) writeFileSync(join(ws, "_attachements", name), readFileSync(join(here, "..", "..", "ui", "logo.png")));
  writeFileSync(join(ws, "Pictures.md"), "---\ntitle: Pictures\n---\n\n" + pictures.map((n) => attachmentLinkText("_attachements/" + n)).join("\n\n") + "\n");
  writeFileSync(join(ws, "Long.md"), "---\ntitle: Long\n---\n\n" + "A line of the long note.\n\n".repeat(200));
  // Enough notes, with long titles full of what JSON writes with care, that
  // a workspace's note list comes compressed and is read in several pieces.
  const bulk = join(vault, "Workspaces", "Bulk", "Many");
  mkdirSync(bulk, { recursive: true });
  for (let i = 0; i < 4000; i++) {
    const title = `Note ${i} "q" [a, b] {c: d} \\ é 漢 😀 `.repeat(24).trim();
    writeFileSync(join(bulk, `N${String(i).padStart(4, "0")}.md`), `---\ntitle: ${JSON.stringify(title)}\ntags: [t${i % 7}]\n---\n\nx\n`);
  }
  // The command line's first look at the workspace seeds its guide, now
  // rather than in the middle of the check.
  const listBulk = () => JSON.parse(spawnSync(kestro, ["list", "--workspace", "Bulk", "--json"], { encoding: "utf8", maxBuffer: 1 << 26 }).stdout);
  listBulk();
  await startSession();
  // Opens a note by its sidebar entry, then answers `then` (a script ending in done(value)) once it shows.
  const openAnd = (path, title, then) =>
    waitFor(`if (document.getElementById('note-title').textContent !== ${JSON.stringify(title)}) {
        document.querySelector('#note-tree [data-path="${path}"]')?.click();
        done(null);
      } else { ${then} }`);

  await check("attachment images with spaces, accents, #, % and + in their names are shown", async () => {
    const shown = await openAnd("Pictures.md", "Pictures", `const images = [...document.querySelectorAll('#preview img')];
      done(images.length && images.every((i) => i.complete) ? images.map((i) => i.naturalWidth > 0) : null);`);
    assert.deepEqual(shown, pictures.map(() => true));
  });
  await check("a note opens at its first line with the caret at the start", async () => {
    const where = await openAnd("Long.md", "Long", `requestAnimationFrame(() => requestAnimationFrame(() => {
        const editor = document.getElementById('editor');
        done([editor.selectionStart, editor.selectionEnd, editor.scrollTop, document.getElementById('editor-highlight').scrollTop]);
      }));`);
    assert.deepEqual(where, [0, 0, 0, 0]);
  });
  await check("a note's diagram is drawn in the window", async () => {
    const drawn = await waitFor(`const entry = document.querySelector('#note-tree [data-path="Diagram.md"]');
      if (entry && !document.querySelector('#preview .mermaid')) entry.click();
      done(document.querySelector('#preview .mermaid.mermaid-rendered svg') ? true
        : document.querySelector('#preview .mermaid.mermaid-error')?.textContent ?? null)`);
    assert.equal(drawn, true);
  });
  await check("getVersion answers the version", async () => {
    assert.equal(await run("window.__KESTRO__.getVersion().then(done)"), "1.4.2");
  });
  await check("the bridge object is frozen and holds exactly its functions", async () => {
    const keys = await run(
      "done([Object.isFrozen(window.__KESTRO__), Object.keys(window.__KESTRO__).sort().join()])",
    );
    assert.deepEqual(keys, [true, "convertFileSrc,getVersion,invoke,listen,onCloseRequest,onDragDrop"]);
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
  // A note large enough that its reading is fetched by the page rather than
  // posted back (as it is, not compressed): every kind of character a JSON
  // text escapes or spells out.
  const bigText = "---\ntitle: Big\n---\n\n" +
    Array.from({ length: 8000 }, (_, i) => `Line ${i}: "quoted" \\ back\tslash é ü 漢字 😀 </script> \u2028 &amp;\n`).join("");
  writeFileSync(join(vault, "Workspaces", "Default", "Big.md"), bigText);
  await check("a large answer arrives whole and exact, read once from a one-time address; other addresses are refused", async () => {
    // The addresses the bridge reads, seen as it looks at each response.
    const seen = await run(`const reads = [];
      const ok = Object.getOwnPropertyDescriptor(Response.prototype, 'ok');
      Object.defineProperty(Response.prototype, 'ok', { configurable: true, get() { reads.push(this.url); return ok.get.call(this); } });
      const restore = () => Object.defineProperty(Response.prototype, 'ok', ok);
      window.__KESTRO__.invoke('note_read', { path: 'Big.md' }).then(async (note) => {
        restore();
        const status = async (url) => (await fetch(url, { cache: 'no-store' })).status;
        const again = reads.length ? await status(reads.at(-1)) : null;
        const made = await status('kestro://localhost/.answers/' + '0'.repeat(32));
        const none = await status('kestro://localhost/.answers/');
        done({ raw: note.raw, reads, again, made, none });
      }, (e) => { restore(); done({ error: String(e) }); })`);
    assert.equal(seen.error, undefined, seen.error);
    assert.ok(Buffer.byteLength(bigText) > 512 * 1024);
    assert.equal(seen.raw, bigText);
    assert.equal(seen.reads.length, 1);
    assert.match(seen.reads[0], /^kestro:\/\/localhost\/\.answers\/[0-9a-f]{32}$/);
    assert.deepEqual([seen.again, seen.made, seen.none], [404, 404, 404]);
  });
  await check("a large list arrives in pieces as the same records the command line lists", async () => {
    const seen = await run("window.__KESTRO__.invoke('workspace_switch', { name: 'Bulk' }).then(done, (e) => done({ error: String(e) }))");
    await run("window.__KESTRO__.invoke('workspace_switch', { name: 'Default' }).then(() => done(true), done)");
    const listed = listBulk();
    assert.equal(seen.error, undefined, seen.error);
    assert.ok(Buffer.byteLength(JSON.stringify(listed)) > 4 * 1024 * 1024);
    assert.deepEqual(seen, listed);
  });
  await check("a large graph asked for as bytes is the text of the graph parsed, and the graph view opens from it with its counts", async () => {
    await run("window.__KESTRO__.invoke('workspace_switch', { name: 'Bulk' }).then(() => done(true), done)");
    const seen = await run(`Promise.all([window.__KESTRO__.invoke('get_note_graph'), window.__KESTRO__.invoke('get_note_graph', {}, { bytes: true })])
      .then(([graph, bytes]) => {
        const ids = new Set(graph.nodes.map((n) => n.id));
        const links = graph.edges.filter((e) => ids.has(e.source) && ids.has(e.target)).length;
        done({ kind: Object.prototype.toString.call(bytes), size: bytes.length, same: JSON.stringify(JSON.parse(new TextDecoder().decode(bytes))) === JSON.stringify(graph),
          summary: graph.nodes.length + ' node(s), ' + links + ' link(s)' });
      }, (e) => done({ error: String(e) }))`);
    assert.equal(seen.error, undefined, seen.error);
    assert.equal(seen.kind, "[object Uint8Array]");
    assert.ok(seen.size > 4 * 1024 * 1024, `${seen.size} bytes`);
    assert.ok(seen.same);
    // The readers started are counted: the view reads the bytes on two and
    // puts the node list in order on a third.
    const shown = await waitFor(`if (!window.__kestroGraphAsked) {
        window.__kestroGraphAsked = true;
        window.__kestroReaders = [];
        const PageWorker = window.Worker;
        window.Worker = function (url) { window.__kestroReaders.push(String(url)); return new PageWorker(url); };
        globalThis.kestroMenu('view_graph');
      }
      const text = document.getElementById('graph-summary').textContent;
      done(/node\\(s\\)/.test(text) ? text : null)`);
    assert.equal(shown, seen.summary);
    assert.deepEqual(await run("done(window.__kestroReaders)"), ["graph-worker.js", "graph-worker.js", "graph-worker.js"]);
    await run("globalThis.kestroMenu('view_history'); window.__KESTRO__.invoke('workspace_switch', { name: 'Default' }).then(() => done(true), done)");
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
  await check("at the window's minimum width the header shows the title and every control apart", async () => {
    await request("POST", `/session/${session}/window/rect`, { width: 900, height: 600 });
    const opened = await waitFor(`const entry = document.querySelector('#note-tree [data-path="LongTitle.md"]');
      if (window.innerWidth > 900) done(null);
      else if (document.getElementById('note-title').textContent !== ${JSON.stringify(longTitle)}) { entry?.click(); done(null); }
      else requestAnimationFrame(() => requestAnimationFrame(() => done(window.innerWidth)));`);
    assert.ok(opened <= 900, `the page is ${opened}px wide`);
    const shot = await request("GET", `/session/${session}/screenshot`);
    writeFileSync(join(dirname(kestro), "window-header-900.png"), Buffer.from(shot, "base64"));
    assert.deepEqual(await run(`done((${layoutFaults})(arguments[0]))`, [[HEADER_CHECK]]), []);
  });
  // Hostile note content: none of it may take the window off the interface.
  await started();
  const navigations = [
    ["a refresh to about:blank", `<meta http-equiv="refresh" content="0;url=about:blank">`],
    ["a refresh to the page itself", `<meta http-equiv="refresh" content="0;url=index.html">`],
    ["a target=_top link to about:blank", `<a target="_top" href="about:blank">go</a>`, "a"],
    ["a link to a data: page", `<a href="data:text/html,taken">go</a>`, "a"],
    ["a link to another interface file", `<a href="logo.png">go</a>`, "a"],
    ["a link to a new window", `<a target="_blank" href="index.html">go</a>`, "a"],
    ["a form posted to the page", `<form method="post" action="index.html"><button>go</button></form>`, "button"],
  ];
  await check("note content cannot blank, reload or move the window", async () => {
    await markPage();
    for (const [name, html, pressed] of navigations) {
      await showInPreview(html);
      if (pressed) await click(await findElement(`#hostile-box ${pressed}`));
      await sleep(200);
      const seen = await run("done({ url: location.href, kept: window.__kestroMark === true })");
      assert.deepEqual(seen, { url: "kestro://localhost/index.html", kept: true }, name);
    }
    await assertStillTheInterface();
  });
  await check("a footnote link still moves within the page", async () => {
    await showInPreview(`<a href="#hostile-note">1</a><p id="hostile-note">note</p>`);
    await click(await findElement("#hostile-box a"));
    assert.equal(await run("done(location.hash)"), "#hostile-note");
  });
  const frames = [
    ["an interface page", `<iframe src="index.html"></iframe>`],
    ["an address within the page", `<iframe src="index.html#top"></iframe>`],
    ["a srcdoc page", `<iframe srcdoc="<p>framed</p>"></iframe>`],
    ["a sandboxed srcdoc page", `<iframe sandbox="allow-scripts" srcdoc="<p>framed</p>"></iframe>`],
    ["a data: page", `<iframe src="data:text/html,<p>framed</p>"></iframe>`],
  ];
  await check("frames in a note load nothing and cannot call commands", async () => {
    await markPage();
    await showInPreview(frames.map(([, html]) => html).join(""));
    await sleep(600);
    const elements = await request("POST", `/session/${session}/elements`, { using: "css selector", value: "#hostile-box iframe" });
    assert.equal(elements.length, frames.length);
    for (const [index, [name]] of frames.entries()) {
      await frameOf(elements[index][ELEMENT]);
      let inside;
      try {
        const seen = await run("done({ url: location.href, text: document.documentElement?.textContent ?? '' })");
        inside = { ...seen, answer: await postBare() };
      } finally {
        await backToPage();
      }
      assert.deepEqual(inside, { url: "about:blank", text: "", answer: "refused" }, name);
    }
    await assertStillTheInterface();
  });
  await check("the page's own bare messages are refused, and the bridge holds its key out of sight", async () => {
    assert.equal(await postBare(), "refused");
    const texts = await run(`done([...Object.values(window.__KESTRO__), window.__kestroDeliver, window.__kestroDeliverDrop,
      window.__kestroAskClose].map(String).join(' '))`);
    assert.doesNotMatch(texts, /[0-9a-f]{32}/);
    assert.equal(await run("window.__KESTRO__.invoke('workspace_active').then(done, done)"), "Default");
  });
  await run("document.getElementById('hostile-box')?.remove(); done(true)");

  // Quitting with unsaved text asks first (without it the window ends at
  // once: the shell test's Control+Q and close on a loaded page).
  const planPath = join(vault, "Workspaces", "Default", "Plan.md");
  await check("Control+Q with unsaved text asks; Cancel keeps the window and the text", async () => {
    await openPlan();
    await typeUnsaved("Kept ");
    pressQuit();
    assert.deepEqual(await question(), { title: "Unsaved changes", buttons: ["Cancel", "Discard", "Save"] });
    await answerQuestion("Cancel");
    await sleep(500);
    assert.equal(running(), true, "the program ended");
    const after = await run(`done({ open: !!document.querySelector('#modal-root .modal'), text: document.getElementById('editor').value })`);
    assert.equal(after.open, false);
    assert.match(after.text, /Kept /);
  });
  await check("Control+Q with unsaved text, Save writes the note and ends the program", async () => {
    await typeUnsaved("Saved ");
    pressQuit();
    assert.equal((await question()).title, "Unsaved changes");
    await answerQuestion("Save");
    assert.equal(await waitForExit(), true, "the program still runs");
    assert.match(readFileSync(planPath, "utf8"), /Kept Saved /);
  });

  // A vault of many notes in a few categories: the sidebar makes the
  // entries of what is in view and near it, and the rest as it is
  // scrolled to.
  await endSession();
  const profilePath = join(process.env.KESTRO_CONFIG_DIR, "profile.json");
  const many = join(vault, "..", "many notes");
  const categories = ["Alpha", "Beta", "Gamma"];
  const perCategory = 400;
  for (const category of categories) {
    mkdirSync(join(many, "Workspaces", "Default", category), { recursive: true });
    for (let i = 0; i < perCategory; i++) {
      const name = `${category} ${String(i).padStart(3, "0")}`;
      writeFileSync(join(many, "Workspaces", "Default", category, name + ".md"), `---\ntitle: ${name}\n---\n\nText of ${name}.\n`);
    }
  }
  const keptProfile = readFileSync(profilePath, "utf8");
  writeFileSync(profilePath, JSON.stringify({ ...JSON.parse(keptProfile), vaultPath: many }));
  await startSession();
  await check("commands sent as the window starts: a search finds the last note read, a save is kept and found, the sidebar fills", async () => {
    const saved = "---\ntitle: Alpha 000\n---\n\nSaved at start: okapi.\n";
    const [last, save, found] = await run(`const k = window.__KESTRO__;
      Promise.all([
        k.invoke("search_query", { q: '"text of gamma ${perCategory - 1}"' }),
        k.invoke("note_save", { path: "Alpha/Alpha 000.md", content: arguments[0] }),
        k.invoke("search_query", { q: "okapi" }),
      ]).then(done, (e) => done([String(e)]))`, [saved]);
    assert.deepEqual(last.map((hit) => hit.note.path), [`Gamma/Gamma ${perCategory - 1}.md`]);
    assert.equal(save.path, "Alpha/Alpha 000.md");
    assert.deepEqual(found.map((hit) => hit.note.path), ["Alpha/Alpha 000.md"]);
    assert.match(readFileSync(join(many, "Workspaces", "Default", "Alpha", "Alpha 000.md"), "utf8"), /Saved at start: okapi\./);
    await started();
    assert.ok(await run("done(document.querySelectorAll('#note-tree .note-item').length)") > 0);
  });
  await check("a sidebar of many notes makes the entries near the view, and the others once scrolled to", async () => {
    await started();
    const total = categories.length * perCategory;
    const made = () => run("done(document.querySelectorAll('#note-tree .note-item').length)");
    await sleep(500);
    const first = await made();
    assert.ok(first > 0 && first < total / 3, `${first} entries made at start for ${total} notes and more`);
    const last = `Gamma/Gamma ${perCategory - 1}.md`;
    assert.equal(await run(`done(!!document.querySelector('#note-tree [data-path="${last}"]'))`), false);
    // Scrolled to the end, the last entries are made and open their note.
    const title = await waitFor(`const tree = document.getElementById('note-tree');
      tree.scrollTop = tree.scrollHeight;
      const entry = document.querySelector('#note-tree [data-path="${last}"]');
      const shown = document.getElementById('note-title').textContent;
      if (entry && shown !== 'Gamma ${perCategory - 1}') entry.click();
      done(shown === 'Gamma ${perCategory - 1}' ? shown : null)`);
    assert.equal(title, `Gamma ${perCategory - 1}`);
    assert.ok((await made()) < total, "every entry was made");
  });
  await endSession();
  writeFileSync(profilePath, keptProfile);

  // A first launch: no profile, so the page asks for a vault before it goes on.
  rmSync(profilePath, { force: true });
  await startSession();
  const fresh = join(vault, "..", "fresh vault");
  // Every failed command leaves an error line in the console.
  const errorLines = "[...document.querySelectorAll('#console-lines .log-line.error')].map((l) => l.textContent)";
  await check("a first launch shows the wizard, which creates the vault typed in and opens its first note, with no error on the way", async () => {
    const shown = await waitFor(`done(document.querySelector('.setup-modal h3')?.textContent ?? null)`);
    assert.equal(shown, "Welcome to Kestro");
    const before = await run(`done({
      errors: ${errorLines},
      notices: document.querySelectorAll('#toast-host .toast.error').length,
      confirm: document.querySelector('.setup-modal .btn.primary').textContent,
      focused: document.activeElement?.classList.contains('setup-path') ?? false,
    })`);
    assert.equal(before.confirm, "Create vault");
    assert.equal(before.focused, true);
    // Nothing asked for the vault before there is one.
    assert.deepEqual([before.errors, before.notices], [[], 0]);
    // The field offers the default vault folder; spaces only are refused in
    // the dialog, and nothing is written.
    const field = await findElement(".setup-modal .setup-path");
    assert.equal(
      await run("done(document.querySelector('.setup-modal .setup-path').value)"),
      join(process.env.HOME, "Documents", "KestroVault"),
    );
    await clearElement(field);
    await sendKeys(field, "   \uE007");
    const refused = await waitFor(`const box = document.querySelector('.setup-modal .setup-error');
      done(box && !box.classList.contains('hidden') ? box.textContent : null)`);
    assert.equal(refused, "Choose a folder for your vault first.");
    assert.equal(existsSync(profilePath), false);
    // The folder is taken without the spaces around it.
    await clearElement(field);
    await sendKeys(field, "  " + fresh + "  \uE007");
    const opened = await waitFor(`const title = document.getElementById('note-title');
      done(!document.querySelector('.setup-modal') && document.querySelectorAll('#note-tree .note-item').length && !title.classList.contains('empty')
        ? { title: title.textContent, paths: [...document.querySelectorAll('#note-tree .note-item')].map((n) => n.dataset.path) } : null)`);
    assert.ok(opened.paths.includes("Kestro/Home.md"), JSON.stringify(opened.paths));
    assert.ok(opened.title.length > 0);
    assert.equal(JSON.parse(readFileSync(profilePath, "utf8")).vaultPath, fresh);
    assert.ok(existsSync(join(fresh, "Workspaces", "Default", "Kestro", "Home.md")));
    assert.deepEqual(await run(`done(${errorLines})`), []);
  });
  await check("navigation away from the interface is refused", async () => {
    const where = await run(`
      location.href = 'http://127.0.0.1:9/elsewhere';
      setTimeout(() => done(location.href), 500);`);
    assert.match(where, /^kestro:\/\/localhost\//);
  });
  await check("closing the window with unsaved text asks; Discard ends the program without writing", async () => {
    const open = await run("done(document.querySelector('#note-tree .note-item.active').dataset.path)");
    const notePath = join(fresh, "Workspaces", "Default", ...open.split("/"));
    const stored = readFileSync(notePath, "utf8");
    await typeUnsaved("Dropped ");
    closeTheWindow();
    assert.equal((await question()).title, "Unsaved changes");
    await answerQuestion("Discard");
    assert.equal(await waitForExit(), true, "the program still runs");
    assert.equal(readFileSync(notePath, "utf8"), stored);
  });
} finally {
  if (session) await request("DELETE", `/session/${session}`).catch(() => {});
  driver.kill();
}
if (failures.length) {
  console.error(`window driver: ${failures.length} check(s) failed: ${failures.join("; ")}`);
  process.exit(1);
}
