// Applying a profile to the page: font size, theme attribute, workspace tint, the theme button and its toggle.
import { call } from "../call.js";
import { $, icon } from "../dom.js";
import { pageIsDark } from "../page-theme.js";
import { BRAND_PROPERTIES, workspaceBrand } from "../sidebar/colors.js";
import { state } from "../state.js";
import { toast } from "../toast.js";
import { nextThemeMode, themeTooltip } from "./profile.js";

const SUN = ["M12 8a4 4 0 1 0 0 8 4 4 0 0 0 0-8z", "M12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"];
const MOON = ["M21 12.8A9 9 0 1 1 11.2 3a7 7 0 0 0 9.8 9.8z"];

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
  const brand = workspaceBrand(name, pageIsDark());
  for (const prop of BRAND_PROPERTIES) {
    if (brand) root.style.setProperty(prop, brand[prop]);
    else root.style.removeProperty(prop);
  }
}

export function updateThemeIcon() {
  const dark = pageIsDark();
  const btn = $("btn-theme");
  btn.replaceChildren(icon(dark ? SUN : MOON));
  btn.title = themeTooltip(dark);
}

export async function toggleTheme() {
  if (!state.profile) return;
  const mode = nextThemeMode(pageIsDark());
  state.profile.themeMode = mode;
  let warning;
  try {
    warning = await call("settings_set", { profile: state.profile });
  } catch {
    return;
  }
  // The preview's diagrams and charts follow the new theme by themselves (start-up watches it).
  applyProfile(state.profile);
  if (typeof warning === "string" && warning) toast(warning, true);
  else toast("Appearance set to " + mode);
}
