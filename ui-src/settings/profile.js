// The settings as data: the theme test's outcomes, the General save's profile, and the note-count texts.

export const SETTINGS_SECTIONS = [
  { id: "general", label: "General" },
  { id: "mcp", label: "MCP Access" },
  { id: "help", label: "Help" },
  { id: "about", label: "About" },
];

export const THEME_MODES = ["system", "light", "dark"];
export const LOG_LEVELS = ["debug", "info", "warn", "error"];
export const THEMES = ["fluent-blue"];

export const nextThemeMode = (dark) => (dark ? "light" : "dark");
export const themeTooltip = (dark) => "Switch to " + (dark ? "light" : "dark") + " theme";

// The font size field's whole number, 14 when it is not a number or 0.
export function fontSizeOf(text) {
  const value = parseInt(String(text ?? ""), 10);
  return Number.isNaN(value) || value === 0 ? 14 : value;
}

// The profile General saves: the one loaded at opening with the controls'
// values, the vault folder without spaces around it (they would make another,
// relative path). activeWorkspace is the page's own: the loaded one may still
// carry a name the active workspace was renamed from.
export function generalProfile(loaded, controls, activeWorkspace) {
  return {
    ...loaded,
    vaultPath: String(controls.vaultPath ?? "").trim(),
    editorFontSize: fontSizeOf(controls.editorFontSize),
    themeMode: controls.themeMode,
    theme: controls.theme,
    logLevel: controls.logLevel,
    activeWorkspace,
  };
}

export const noteCountText = (n) => `${n} ${n === 1 ? "note" : "notes"}`;

// The workspaces dialog's list for the field's text, and whether it offers a create row.
export function filterWorkspaces(workspaces, text) {
  const query = String(text ?? "").trim().toLowerCase();
  return workspaces.filter((w) => String(w.name).toLowerCase().includes(query));
}

export function offersCreate(workspaces, text) {
  const name = String(text ?? "").trim();
  return name !== "" && !workspaces.some((w) => String(w.name).toLowerCase() === name.toLowerCase());
}
