// Bundles ui-src/ into the one readable ui/app.js (not minified, no source map).
//   node tests/ui/build-app.mjs [output file]   (default: ui/app.js)
import { build } from "esbuild";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const outfile = process.argv[2] ?? join(root, "ui", "app.js");

await build({
  absWorkingDir: root,
  entryPoints: [join(root, "ui-src", "main.js")],
  outfile,
  bundle: true,
  format: "esm",
  target: "es2022",
  minify: false,
  sourcemap: false,
  legalComments: "none",
  charset: "utf8",
  banner: { js: "// Generated from ui-src/ by tests/ui/build-app.mjs (esbuild); edit ui-src/, then rebuild with `node tests/ui/build-app.mjs`." },
  logLevel: "warning",
});
