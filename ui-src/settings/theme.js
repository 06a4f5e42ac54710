// Applying a profile to the page: font size, theme attribute, workspace tint, the theme button and its toggle.
import { call } from "../call.js";
import { $, icon } from "../dom.js";
import { schedulePreview } from "../note/note-view.js";
import { resetMermaid } from "../preview/beautify.js";
import { BRAND_PROPERTIES, workspaceBrand } from "../sidebar/colors.js";
import { state } from "../state.js";
import { toast } from "../toast.js";
import { nextThemeMode, themeTooltip } from "./profile.js";

const SUN = ["M12 8a4 4 0 1 0 0 8 4 4 0 0 0 0-8z", "M12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"];
const MOON = ["M21 12.8A9 9 0 1 1 11.2 3a7 7 0 0 0 9.8 9.8z"];

export function isDark() {
  const mode = document.documentElement.getAttribute("data-theme");
  if (mode === "dark") return true;
  if (mode) return false;
  return window.matchMedia?.("(prefers-color-scheme: dark)").matches ?? false;
}

export function applyProfile(profile) {
  state.profile = profile;
  const root = document.documentElement;
  root.style.setProperty("--editor-font-size", Number(profile?.editorFontSize ?? 14) + "px");
  const mode = profile?.themeMode;
  if (mode === "light" || mode === "dark") root.setAttribute("data-theme", mode);
  else root.removeAttribute("data-theme");
  applyWorkspaceColor(state.activeWorkspace);
  updateThemeIcon();
}

export function applyWorkspaceColor(name) {
  const root = document.documentElement;
  const brand = workspaceBrand(name, isDark());
  for (const prop of BRAND_PROPERTIES) {
    if (brand) root.style.setProperty(prop, brand[prop]);
    else root.style.removeProperty(prop);
  }
}

export function updateThemeIcon() {
  const dark = isDark();
  const btn = $("btn-theme");
  btn.replaceChildren(icon(dark ? SUN : MOON));
  btn.title = themeTooltip(dark);
}

export async function toggleTheme() {
  if (!state.profile) return;
  const mode = nextThemeMode(isDark());
  state.profile.themeMode = mode;
  let warning;
  try {
    warning = await call("settings_set", { profile: state.profile });
  } catch {
    return;
  }
  applyProfile(state.profile);
  resetMermaid();
  schedulePreview();
  if (typeof warning === "string" && warning) toast(warning, true);
  else toast("Appearance set to " + mode);
}
