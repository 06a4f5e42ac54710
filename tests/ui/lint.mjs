// Runs eslint over ui-src/ and the window's bridge script with tests/ui/eslint.config.mjs, from the repository's root so the config's file patterns apply there, and fails on an import cycle among ui-src/'s modules.
import { ESLint } from "eslint";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { findCycles, importGraph } from "./import-graph.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");
const eslint = new ESLint({ cwd: root, overrideConfigFile: join(here, "eslint.config.mjs"), errorOnUnmatchedPattern: true });
const results = await eslint.lintFiles(["ui-src/**/*.js", "src/desktop/gtk/bridge.js"]);
const formatter = await eslint.loadFormatter("stylish");
const output = await formatter.format(results);
if (output) console.log(output);
const problems = results.reduce((sum, r) => sum + r.errorCount + r.warningCount, 0);
console.log(`eslint: ${results.length} files, ${problems} problems`);

// A view that imports its neighbour back announces through a hook instead.
const cycles = findCycles(await importGraph(root));
for (const cycle of cycles) console.log("import cycle: " + cycle.join(" -> "));
process.exit(problems || cycles.length ? 1 : 0);
