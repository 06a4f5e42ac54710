// Starts the real window through WebKitWebDriver, several times, each run
// followed by one of the bare window (bench/bare_window.c) started the same
// way: the time from the session's request (the driver starts the program)
// to the page's "kestro-sidebar-filled" mark, and each program's resident
// memory once idle, alone and with the web and network processes it
// started. After the program's first start, it times saves: the
// editor's text changed, Ctrl+S, until the "Saved" notice is shown and the
// next frame is painted, against the note_save command alone.
//
//   node window_page.mjs <kestro> <bare_window> <bare page> <runs> <label> <notes> [starts-only]
//
// With starts-only, only the starts and the memory are timed.
//
// Each figure is held to its budget (the start within 1.5 times the bare
// window up to 10,000 notes and under 3 s beyond; the program's idle memory
// under 400 MiB at 100,000; a save under 100 ms) and a line says whether it
// met it.
import { spawn, execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { createServer } from "node:net";

const [kestro, bare, barePage, runsText, label = "", notesText = "0", only = ""] = process.argv.slice(2);
const startsOnly = only === "starts-only";
const notes = Number(notesText);
const runs = Number(runsText) || 3;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const port = await new Promise((resolve) => {
  const server = createServer();
  server.listen(0, "127.0.0.1", () => {
    const { port } = server.address();
    server.close(() => resolve(port));
  });
});
const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], { stdio: "ignore" });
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
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The program's own process: the newest one started with these arguments;
// its resident memory alone, and that of it and every process it started
// (the page's web process and the network process) together.
function rssOf(pid) {
  try {
    return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] ?? 0);
  } catch {
    return 0;
  }
}
function residentKiB(binary) {
  const pid = execFileSync("pgrep", ["-n", "-f", `${binary} --automation`]).toString().trim().split("\n")[0];
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(entry, stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
    } catch {}
  }
  const tree = new Set([pid]);
  for (let grown = true; grown; ) {
    grown = false;
    for (const [child, parent] of parents) {
      if (tree.has(parent) && !tree.has(child)) {
        tree.add(child);
        grown = true;
      }
    }
  }
  return { own: rssOf(pid), tree: [...tree].reduce((sum, p) => sum + rssOf(p), 0) };
}

// One start: milliseconds to the mark, then the session for more.
async function start(binary, args) {
  const started = performance.now();
  const { sessionId } = await request("POST", "/session", {
    capabilities: {
      alwaysMatch: { timeouts: { script: 600000 }, "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] } },
    },
  });
  const script = (body, args = []) => request("POST", `/session/${sessionId}/execute/sync`, { script: body, args });
  const asyncScript = (body, args = []) => request("POST", `/session/${sessionId}/execute/async`, { script: body, args });
  for (;;) {
    const filled = await script("return performance.getEntriesByName('kestro-sidebar-filled').length > 0").catch(() => false);
    if (filled) break;
    if (performance.now() - started > 180000) throw new Error("the sidebar was not filled");
    await sleep(20);
  }
  return { ms: performance.now() - started, sessionId, script, asyncScript };
}

// Saves of the open note through the page's own shortcut: each adds one
// character at the end of the editor's text, then Ctrl+S; timed to the
// "Saved" notice and the frame after it. The reference is the note_save
// command of the same text alone, through the same bridge.
const SAVE_SCRIPT = `
const done = arguments[arguments.length - 1];
(async () => {
  const editor = document.getElementById("editor");
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const notice = () => new Promise((resolve) => {
    const seen = () => [...document.querySelectorAll(".toast")].some((t) => t.textContent.includes("Saved"));
    const observer = new MutationObserver(() => { if (seen()) { observer.disconnect(); resolve(); } });
    observer.observe(document.body, { childList: true, subtree: true, characterData: true });
  });
  const ours = [], alone = [];
  for (let i = 0; i < arguments[0]; i++) {
    for (const t of document.querySelectorAll(".toast")) t.remove();
    editor.focus();
    editor.setSelectionRange(editor.value.length, editor.value.length);
    document.execCommand("insertText", false, "x");
    await frame();
    const shown = notice();
    const t0 = performance.now();
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "s", ctrlKey: true, bubbles: true }));
    await shown;
    await frame();
    ours.push(performance.now() - t0);
    const path = document.querySelector("#note-tree .note-item.active")?.dataset.path;
    const t1 = performance.now();
    await window.__KESTRO__.invoke("note_save", { path, content: editor.value });
    alone.push(performance.now() - t1);
    await frame();
  }
  const med = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
  done([med(ours), med(alone)]);
})().catch((e) => done(String(e)));`;

// The graph view in the window: opening to its first drawing, then for a
// second the page's script time of each frame and the time between frames
// while the layout moves, and the time to rest from the opening.
const GRAPH_SCRIPT = `
const done = arguments[arguments.length - 1];
(async () => {
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const t0 = performance.now();
  globalThis.kestroMenu("view_graph");
  const summary = document.getElementById("graph-summary");
  while (!/node\\(s\\)/.test(summary.textContent)) await new Promise((r) => setTimeout(r, 5));
  await frame();
  await frame();
  const open = performance.now() - t0;
  const times = [], gaps = [];
  let last = await frame();
  let lastMs = globalThis.kestroGraphFrameMs();
  while (performance.now() - t0 < open + 1000) {
    const now = await frame();
    gaps.push(now - last);
    last = now;
    const ms = globalThis.kestroGraphFrameMs();
    if (ms !== lastMs) times.push((lastMs = ms));
  }
  while (!globalThis.kestroGraphAtRest?.() && performance.now() - t0 < open + 30000) await new Promise((r) => setTimeout(r, 20));
  const rest = globalThis.kestroGraphAtRest?.() ? performance.now() - t0 : -1;
  // The reference: the bare command through the same bridge, as the view
  // asks for it (its edges by place).
  const t1 = performance.now();
  await window.__KESTRO__.invoke("get_note_graph", { edges: "places" });
  const bare = performance.now() - t1;
  const sorted = (xs) => [...xs].sort((a, b) => a - b);
  const med = (xs) => (xs.length ? sorted(xs)[xs.length >> 1] : 0);
  done([open, med(times), sorted(times).at(-1) ?? 0, med(gaps), sorted(gaps).at(-1) ?? 0, rest, bare]);
})().catch((e) => done(String(e)));`;

try {
  for (let i = 0; i < 100; i++) {
    try {
      await request("GET", "/status");
      break;
    } catch {
      await sleep(100);
    }
  }
  const times = { kestro: [], bare: [] };
  const memory = { kestro: [], bare: [] };
  let saves = null;
  let graph = null;
  for (let run = 0; run < runs; run++) {
    for (const which of ["kestro", "bare"]) {
      const binary = which === "kestro" ? kestro : bare;
      const session = await start(binary, which === "kestro" ? [] : [barePage]);
      times[which].push(session.ms);
      await sleep(3000);
      memory[which].push(residentKiB(binary));
      if (which === "kestro" && run === 0 && !startsOnly) {
        await session.script("return null");
        saves = await session.asyncScript(SAVE_SCRIPT, [5]);
        graph = await session.asyncScript(GRAPH_SCRIPT);
      }
      await request("DELETE", `/session/${session.sessionId}`).catch(() => {});
      await sleep(500);
    }
  }
  const ours = median(times.kestro);
  const ref = median(times.bare);
  const mib = (kib) => (kib / 1024).toFixed(1);
  console.log(`window ${label}: start to sidebar filled, median of ${runs}: ${ours.toFixed(0)} ms ` +
    `(min ${Math.min(...times.kestro).toFixed(0)}, max ${Math.max(...times.kestro).toFixed(0)})`);
  console.log(`window ${label}: bare window to its page shown, median: ${ref.toFixed(0)} ms`);
  console.log(`window ${label}: ratio start / bare window: ${(ours / ref).toFixed(2)}`);
  const own = (list) => median(list.map((m) => m.own));
  const tree = (list) => median(list.map((m) => m.tree));
  console.log(`window ${label}: resident memory once idle, median: ${mib(own(memory.kestro))} MiB ` +
    `(bare window ${mib(own(memory.bare))} MiB); with the processes it started: ` +
    `${mib(tree(memory.kestro))} MiB (bare window ${mib(tree(memory.bare))} MiB)`);
  const verdict = (what, ok) => console.log(`window ${label}: ${what}: ${ok ? "within budget" : "OVER BUDGET"}`);
  if (notes <= 10000) verdict("start within 1.5x the bare window", ours <= 1.5 * ref);
  else verdict("start under 3000 ms", ours < 3000);
  if (notes >= 100000) verdict("idle memory under 400 MiB", own(memory.kestro) < 400 * 1024);
  if (Array.isArray(saves)) verdict("save under 100 ms", saves[0] < 100);
  if (Array.isArray(saves)) {
    console.log(`window ${label}: save to "Saved" shown and painted, median: ${saves[0].toFixed(1)} ms ` +
      `(note_save alone ${saves[1].toFixed(1)} ms, ratio ${(saves[0] / saves[1]).toFixed(2)}; budget 100 ms)`);
  } else if (!startsOnly) {
    console.log(`window ${label}: saves not timed: ${saves}`);
  }
  if (Array.isArray(graph)) {
    const [open, script, scriptMax, gap, gapMax, rest, bare] = graph.map((ms) => ms.toFixed(1));
    console.log(`window ${label}: graph view open to its first drawing: ${open} ms (budget 10000 ms; ` +
      `get_note_graph alone ${bare} ms, ratio ${(graph[0] / graph[6]).toFixed(2)})`);
    console.log(`window ${label}: graph frame while the layout moves, script median ${script} ms, longest ${scriptMax} ms; ` +
      `between frames median ${gap} ms, longest ${gapMax} ms (budget 16 ms at 1,000 nodes, 100 ms at 10,000)`);
    console.log(`window ${label}: graph layout at rest after opening: ${graph[5] < 0 ? "not within 30 s" : rest + " ms"} (budget 5000 ms)`);
  } else if (!startsOnly) {
    console.log(`window ${label}: graph not timed: ${graph}`);
  }
} finally {
  driver.kill();
}
