// Runs eslint over ui-src/ with tests/ui/eslint.config.mjs, from the repository's root so the config's file patterns apply there.
import { ESLint } from "eslint";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, "..", "..");
const eslint = new ESLint({ cwd: root, overrideConfigFile: join(here, "eslint.config.mjs"), errorOnUnmatchedPattern: true });
const results = await eslint.lintFiles(["ui-src/**/*.js"]);
const formatter = await eslint.loadFormatter("stylish");
const output = await formatter.format(results);
if (output) console.log(output);
const problems = results.reduce((sum, r) => sum + r.errorCount + r.warningCount, 0);
console.log(`eslint: ${results.length} files, ${problems} problems`);
process.exit(problems ? 1 : 0);
