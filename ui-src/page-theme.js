// Which theme the page shows, and a watch that reports when that changes, for what is drawn in colours of its own (highlighted code, diagrams, charts).

// Dark when the root's `data-theme` is "dark", or when it has none and the
// system prefers a dark scheme.
export function pageIsDark() {
  const theme = document.documentElement.getAttribute("data-theme");
  if (theme) return theme === "dark";
  return window.matchMedia?.("(prefers-color-scheme: dark)").matches ?? false;
}

// Calls `onChange(dark)` whenever the page turns dark or light: through the
// theme attribute (the toggle, the settings, a profile applied) or, while
// the system decides, through the system's preference.
export function watchPageTheme(onChange) {
  let dark = pageIsDark();
  const check = () => {
    const now = pageIsDark();
    if (now === dark) return;
    dark = now;
    onChange(dark);
  };
  new MutationObserver(check).observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
  window.matchMedia?.("(prefers-color-scheme: dark)").addEventListener?.("change", check);
}
