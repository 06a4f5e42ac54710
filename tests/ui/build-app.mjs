// Bundles ui-src/ into the readable ui/app.js and the graph reader's
// ui/graph-worker.js (not minified, no source map).
//   node tests/ui/build-app.mjs [output folder]   (default: ui/)
import { build } from "esbuild";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const outdir = process.argv[2] ?? join(root, "ui");

// The page's module, and the script of the thread that reads a large graph.
const bundles = [
  { entry: "main.js", outfile: "app.js", format: "esm" },
  { entry: "graph/graph-worker.js", outfile: "graph-worker.js", format: "iife" },
];

for (const { entry, outfile, format } of bundles) await bundle(join(root, "ui-src", entry), join(outdir, outfile), format);

async function bundle(entry, outfile, format) {
  await build({
    absWorkingDir: root,
    entryPoints: [entry],
    outfile,
    bundle: true,
    format,
    target: "es2022",
    minify: false,
    sourcemap: false,
    legalComments: "none",
    charset: "utf8",
    banner: { js: "// Generated from ui-src/ by tests/ui/build-app.mjs (esbuild); edit ui-src/, then rebuild with `node tests/ui/build-app.mjs`." },
    logLevel: "warning",
  });
}
