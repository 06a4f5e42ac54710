// Folder colours of the sidebar and the workspace tint: the palette and the hue a workspace name hashes to.

export const KAWAII_COLORS = [
  { name: "Sakura", color: "#f78fb3" },
  { name: "Coral", color: "#ff8b94" },
  { name: "Peach", color: "#ffb37e" },
  { name: "Lemon", color: "#ffd66b" },
  { name: "Matcha", color: "#8fd694" },
  { name: "Sora", color: "#7cc6f2" },
  { name: "Lavender", color: "#b3a3f0" },
  { name: "Taro", color: "#d49ae8" },
];

// h stays exact (a Number holds it for any realistic name); only the shifted
// term is taken from its 32-bit reduction. Reducing h itself every step gives
// other hues ("Research" would be 109 instead of 5).
export function workspaceHue(name) {
  let h = 0;
  const text = String(name);
  for (let i = 0; i < text.length; i++) {
    const shifted = (h | 0) << 5;
    h = text.charCodeAt(i) + shifted - h;
  }
  return Math.abs(h % 360);
}

const BRAND_LIGHT = {
  "--brand": [85, 40],
  "--brand-hover": [80, 48],
  "--brand-pressed": [90, 32],
  "--brand-tint": [70, 96],
  "--brand-tint-hover": [75, 92],
};
const BRAND_DARK = {
  "--brand": [80, 55],
  "--brand-hover": [85, 68],
  "--brand-pressed": [90, 45],
  "--brand-tint": [60, 15],
  "--brand-tint-hover": [65, 20],
};

export const BRAND_PROPERTIES = Object.keys(BRAND_LIGHT);

// The five brand overrides of a workspace, or null for "Default" and no name.
export function workspaceBrand(name, dark) {
  if (!name || name === "Default") return null;
  const hue = workspaceHue(name);
  const table = dark ? BRAND_DARK : BRAND_LIGHT;
  return Object.fromEntries(Object.entries(table).map(([prop, [s, l]]) => [prop, `hsl(${hue}, ${s}%, ${l}%)`]));
}
