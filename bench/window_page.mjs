// Starts the real window through WebKitWebDriver, several times: the time
// from the session's request (the driver starts the program) to the page's
// "kestro-sidebar-filled" mark, and the program's resident memory once idle.
//
//   node window_page.mjs <kestro> <runs>
import { spawn, execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createServer } from "node:net";

const [kestro, runsText] = process.argv.slice(2);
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

function residentKiB() {
  const pids = execFileSync("pgrep", ["-f", `${kestro} --automation`]).toString().trim().split("\n");
  const status = readFileSync(`/proc/${pids[0]}/status`, "utf8");
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

try {
  for (let i = 0; i < 100; i++) {
    try { await request("GET", "/status"); break; } catch { await sleep(100); }
  }
  const times = [];
  const memory = [];
  for (let run = 0; run < runs; run++) {
    const started = performance.now();
    const { sessionId } = await request("POST", "/session", {
      capabilities: {
        alwaysMatch: { "webkitgtk:browserOptions": { binary: kestro, args: ["--automation"] } },
      },
    });
    const script = (body) =>
      request("POST", `/session/${sessionId}/execute/sync`, { script: body, args: [] });
    for (;;) {
      const filled = await script(
        "return performance.getEntriesByName('kestro-sidebar-filled').length > 0",
      ).catch(() => false);
      if (filled) break;
      if (performance.now() - started > 180000) throw new Error("the sidebar was not filled");
      await sleep(20);
    }
    times.push(performance.now() - started);
    await sleep(3000);
    memory.push(residentKiB());
    await request("DELETE", `/session/${sessionId}`).catch(() => {});
    await sleep(500);
  }
  console.log(`window: start to sidebar filled, median of ${runs}: ${median(times).toFixed(0)} ms ` +
    `(min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)})`);
  console.log(`window: resident memory of kestro once idle, median: ${(median(memory) / 1024).toFixed(1)} MiB`);
} finally {
  driver.kill();
}
