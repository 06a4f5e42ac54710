// Starts real `kestro serve` processes on free ports of 127.0.0.1 for the browser journeys, and stops them all at the end.
import { spawn } from "node:child_process";
import { createServer } from "node:net";

const started = [];

export function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Answers the server's address once it says it listens; rejects with its
// output when it ends before. `env` is the whole environment of the process.
export async function startServe(kestro, args = [], env = process.env) {
  const port = await freePort();
  const child = spawn(kestro, ["serve", "--port", String(port), ...args], { stdio: ["ignore", "pipe", "pipe"], env });
  started.push(child);
  await new Promise((resolve, reject) => {
    let out = "";
    child.stderr.on("data", (chunk) => (out += chunk));
    child.stdout.on("data", (chunk) => {
      out += chunk;
      if (out.includes("listening on")) resolve();
    });
    child.on("exit", (code) => reject(new Error("kestro serve ended with " + code + ": " + out)));
  });
  return "http://127.0.0.1:" + port;
}

export function stopServers() {
  for (const child of started.splice(0)) child.kill();
}
