// The Help section's text: fixed markup of the interface, no vault data.

// Each section's heading carries a small line icon of its subject.
const HELP_ICONS = {
  notes: ["M6 2h9l5 5v15H6z", "M14 2v6h6", "M9 13h6M9 17h4"],
  search: ["M11 18a7 7 0 1 0 0-14 7 7 0 0 0 0 14z", "m20 20-4-4"],
  keys: ["M3 6h18v12H3z", "M7 10h.01M11 10h.01M15 10h.01M7 14h10"],
  image: ["M3 5h18v14H3z", "m3 16 5-5 4 4 3-3 6 6", "M15 9h.01"],
  plugins: ["M7 7h10v10H7z", "M9 2v3M15 2v3M9 19v3M15 19v3M2 9h3M2 15h3M19 9h3M19 15h3"],
  terminal: ["M3 4h18v16H3z", "m7 9 3 3-3 3", "M13 15h4"],
  privacy: ["M12 3 4 6v6c0 5 3.5 8 8 9 4.5-1 8-4 8-9V6z", "m9 12 2 2 4-4"],
};
const helpIcon = (paths) => `<svg class="ico help-icon" viewBox="0 0 24 24" aria-hidden="true">${paths.map((d) => `<path d="${d}"/>`).join("")}</svg>`;
const section = (iconName, title, html) => `<section class="help-section"><h4>${helpIcon(HELP_ICONS[iconName])}<span>${title}</span></h4>${html}</section>`;
const rows = (pairs) => `<table>${pairs.map(([a, b]) => `<tr><td><code>${a}</code></td><td>${b}</td></tr>`).join("")}</table>`;

export const HELP_HTML = [
  section(
    "notes",
    "Notes &amp; Categories",
    "<p>Notes are plain markdown files stored in your vault. Every folder becomes a <b>category</b> in the sidebar — create one just by saving a note into it.</p>",
  ),
  section(
    "search",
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
    "keys",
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
    "image",
    "Images &amp; Attachments",
    "<p>Copy an image anywhere and paste it into the editor: it is saved into the <code>_attachements/</code> folder of the active workspace and linked from the note automatically.</p>",
  ),
  section(
    "plugins",
    "Plugins",
    "<p>Drop a folder with <code>plugin.json</code> + an entrypoint into <code>_plugins/</code>, then use <b>Plugins → Refresh</b> to pick it up. Plugins run in a sandboxed JS engine — no external dependencies needed.</p>",
  ),
  section(
    "terminal",
    "Command Line",
    "<p>Kestro is fully scriptable from a terminal, using the same vault as the app:</p><pre><code>kestro list · show · new · edit · rename · delete · import · search · plugins · run · settings · workspace · mcp</code></pre>",
  ),
  section(
    "privacy",
    "Privacy &amp; Backups",
    "<p>MCP (AI tool access) is off by default for every workspace — enable it per workspace in <b>Settings → MCP Access</b>. Every save also keeps a space-efficient version history; restore an earlier version from a note's <b>⋯ → Restore previous version…</b> menu.</p>",
  ),
].join("");
