// eslint's rules for ui-src/ and the window's bridge script: the recommended set, and no vault text reaching the page as markup.
import js from "@eslint/js";
import globals from "globals";
import nounsanitized from "eslint-plugin-no-unsanitized";

export default [
  js.configs.recommended,
  nounsanitized.configs.recommended,
  {
    files: ["ui-src/**/*.js"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "module",
      globals: { ...globals.browser },
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
      eqeqeq: ["error", "always"],
      "no-restricted-properties": [
        "error",
        { property: "outerHTML", message: "build elements with el() from dom.js" },
      ],
    },
  },
  {
    // Put into the window's page as a plain script, before the page's own.
    files: ["src/desktop/gtk/bridge.js"],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: "script",
      globals: { ...globals.browser },
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
      eqeqeq: ["error", "always"],
    },
  },
];
