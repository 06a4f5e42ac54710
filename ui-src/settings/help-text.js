// The Help section's text: fixed markup of the interface, no vault data.

const section = (title, html) => `<section class="help-section"><h4>${title}</h4>${html}</section>`;
const rows = (pairs) => `<table>${pairs.map(([a, b]) => `<tr><td><code>${a}</code></td><td>${b}</td></tr>`).join("")}</table>`;

export const HELP_HTML = [
  section(
    "Notes &amp; Categories",
    "<p>Notes are plain markdown files stored in your vault. Every folder becomes a <b>category</b> in the sidebar — create one just by saving a note into it.</p>",
  ),
  section(
    "Search Syntax",
    rows([
      ["word", "Terms are ANDed together"],
      ["&quot;exact phrase&quot;", "Match an exact phrase"],
      ["tag:dev", "Filter by tag"],
      ["category:Projects", "Filter by category"],
      ["title:roadmap", "Filter by title"],
      ["-excluded", "Exclude a term"],
    ]),
  ),
  section(
    "Keyboard Shortcuts",
    rows([
      ["Ctrl+N", "New note"],
      ["Ctrl+S", "Save"],
      ["Ctrl+R", "Refresh vault"],
      ["Ctrl+F", "Find / replace"],
      ["Ctrl+Z", "Undo"],
      ["Esc", "Close search / dialog"],
    ]),
  ),
  section(
    "Images &amp; Attachments",
    "<p>Copy an image anywhere and paste it into the editor: it is saved into the <code>_attachements/</code> folder of the active workspace and linked from the note automatically.</p>",
  ),
  section(
    "Plugins",
    "<p>Drop a folder with <code>plugin.json</code> + an entrypoint into <code>_plugins/</code>, then use <b>Plugins → Refresh</b> to pick it up. Plugins run in a sandboxed JS engine — no external dependencies needed.</p>",
  ),
  section(
    "Command Line",
    "<p>Kestro is fully scriptable from a terminal, using the same vault as the app:</p><pre><code>kestro list · show · new · edit · rename · delete · import · search · plugins · run · settings · workspace · mcp</code></pre>",
  ),
  section(
    "Privacy &amp; Backups",
    "<p>MCP (AI tool access) is off by default for every workspace — enable it per workspace in <b>Settings → MCP Access</b>. Every save also keeps a space-efficient version history; restore an earlier version from a note's <b>⋯ → Restore previous version…</b> menu.</p>",
  ),
].join("");
