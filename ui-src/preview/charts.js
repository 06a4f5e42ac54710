// Chart blocks of the preview: reading their configuration and describing bar, line and pie charts as SVG element trees.

// A list item or value: one pair of outer quotes off, a number when it reads as one.
function scalar(text) {
  const unquoted = text.replace(/^['"]/, "").replace(/['"]$/, "");
  return Number.isNaN(Number(unquoted)) ? unquoted : Number(unquoted);
}

// The configuration of a block's trimmed text: a JSON object, or "key: value" lines.
export function parseChartConfig(text) {
  if (text.startsWith("{")) return JSON.parse(text);
  const config = {};
  for (const line of text.split("\n")) {
    const colon = line.indexOf(":");
    if (colon < 0) continue;
    const key = line.slice(0, colon).trim();
    const value = line.slice(colon + 1).trim();
    config[key] =
      value.startsWith("[") && value.endsWith("]")
        ? value.slice(1, -1).split(",").map((item) => scalar(item.trim()))
        : scalar(value);
  }
  return config;
}

export const CHART = { width: 480, height: 240, top: 40, right: 20, bottom: 40, left: 45 };
export const PIE = { cx: 200, cy: 130, outer: 70, inner: 42 };
export const SLICE_COLORS = ["var(--brand)", "var(--ok)", "var(--warn)", "var(--danger)", "var(--brand-pressed)", "#2563eb", "#10b981", "#f59e0b", "#ef4444"];

// An SVG element as data: the page builds it with the DOM, texts as text nodes.
const n = (tag, attrs, ...children) => ({ tag, attrs, children });
const r2 = (n) => Math.round(n * 100) / 100;

export function chartColors(dark) {
  return dark
    ? { grid: "rgba(255,255,255,0.08)", label: "#8c8c8c", title: "#ffffff", value: "#ffffff" }
    : { grid: "rgba(0,0,0,0.06)", label: "#727272", title: "#000000", value: "#000000" };
}

// The value range drawn: from min(0, least) to max(1, greatest).
export function chartScale(values) {
  return { lo: Math.min(0, ...values), hi: Math.max(1, ...values) };
}

// Slices of a ring as { start, end } in degrees clockwise from the top.
export function pieSlices(values) {
  const total = values.reduce((a, b) => a + b, 0) || 1;
  let angle = 0;
  return values.map((v) => {
    const start = angle;
    angle += (v / total) * 360;
    return { start, end: angle };
  });
}

const polar = (r, deg) => {
  const rad = ((deg - 90) * Math.PI) / 180;
  return [r2(PIE.cx + r * Math.cos(rad)), r2(PIE.cy + r * Math.sin(rad))];
};

function ringPath({ start, end }) {
  // A full ring cannot be one arc: stop just short of it.
  const stop = end - start >= 360 ? start + 359.99 : end;
  const large = stop - start > 180 ? 1 : 0;
  const [x1, y1] = polar(PIE.outer, start);
  const [x2, y2] = polar(PIE.outer, stop);
  const [x3, y3] = polar(PIE.inner, stop);
  const [x4, y4] = polar(PIE.inner, start);
  return `M${x1} ${y1}A${PIE.outer} ${PIE.outer} 0 ${large} 1 ${x2} ${y2}L${x3} ${y3}A${PIE.inner} ${PIE.inner} 0 ${large} 0 ${x4} ${y4}Z`;
}

function text(x, y, body, { size, fill, anchor = "start", weight, font = "var(--mono)" }) {
  const attrs = { x: r2(x), y: r2(y), "font-size": size, fill, "text-anchor": anchor, "font-family": font };
  if (weight) attrs["font-weight"] = weight;
  return n("text", attrs, String(body));
}

// The SVG tree of a chart, or null when it has no labels or no values.
export function chartSvgTree(config, dark, gradientId = "chart-fill") {
  const labels = Array.isArray(config.labels) ? config.labels : [];
  const raw = Array.isArray(config.values) ? config.values : [];
  if (!labels.length || !raw.length) return null;
  const values = raw.map((v) => Number(v));
  const type = config.type ?? "bar";
  const c = chartColors(dark);
  const { width: W, height: H, top, right, bottom, left } = CHART;
  const parts = [n("rect", { x: 0, y: 0, width: W, height: H, rx: 6, fill: "var(--bg-subtle)", stroke: "var(--stroke)", "stroke-width": 1 })];
  if (config.title) parts.push(text(16, 24, config.title, { size: 13, fill: c.title, weight: 700, font: "var(--font-display)" }));
  if (type === "pie") {
    pieSlices(values).forEach((slice, i) => {
      const color = SLICE_COLORS[i % SLICE_COLORS.length];
      parts.push(n("path", { d: ringPath(slice), fill: color, stroke: "var(--bg-subtle)", "stroke-width": 1.5 }));
    });
    labels.forEach((label, i) => {
      const y = 75 + i * 20;
      parts.push(n("rect", { x: 300, y, width: 12, height: 12, rx: 3, fill: SLICE_COLORS[i % SLICE_COLORS.length] }));
      parts.push(text(320, y + 10, `${label} (${raw[i] ?? ""})`, { size: 11, fill: c.label }));
    });
  } else {
    const plotW = W - left - right;
    const plotH = H - top - bottom;
    const { lo, hi } = chartScale(values);
    const yOf = (v) => top + plotH - ((v - lo) / (hi - lo)) * plotH;
    for (let k = 0; k <= 4; k++) {
      const v = lo + ((hi - lo) * k) / 4;
      const y = yOf(v);
      parts.push(n("line", { x1: left, y1: r2(y), x2: left + plotW, y2: r2(y), stroke: c.grid, "stroke-dasharray": "3,3" }));
      parts.push(text(left - 10, y + 4, Math.round(v), { size: 10, fill: c.label, anchor: "end" }));
    }
    const col = plotW / labels.length;
    const centre = (i) => left + col * i + col / 2;
    if (type === "line") {
      const pts = values.map((v, i) => [centre(i), yOf(v)]);
      let d = `M${r2(pts[0][0])} ${r2(pts[0][1])}`;
      for (let i = 1; i < pts.length; i++) {
        const [px, py] = pts[i - 1];
        const [x, y] = pts[i];
        d += `C${r2(px + col / 3)} ${r2(py)} ${r2(x - col / 3)} ${r2(y)} ${r2(x)} ${r2(y)}`;
      }
      const baseY = top + plotH;
      const last = pts[pts.length - 1];
      parts.push(
        n(
          "defs",
          {},
          n(
            "linearGradient",
            { id: gradientId, x1: 0, y1: 0, x2: 0, y2: 1 },
            n("stop", { offset: 0, "stop-color": "var(--brand)", "stop-opacity": 0.3 }),
            n("stop", { offset: 1, "stop-color": "var(--brand)", "stop-opacity": 0 }),
          ),
        ),
        n("path", { d: `${d}L${r2(last[0])} ${baseY}L${r2(pts[0][0])} ${baseY}Z`, fill: `url(#${gradientId})`, stroke: "none" }),
        n("path", { d, fill: "none", stroke: "var(--brand)", "stroke-width": 2.5, "stroke-linecap": "round" }),
      );
      pts.forEach(([x, y], i) => {
        parts.push(n("circle", { cx: r2(x), cy: r2(y), r: 4, fill: "var(--bg-subtle)", stroke: "var(--brand)", "stroke-width": 2 }));
        parts.push(text(x, y - 10, raw[i], { size: 9, fill: c.value, anchor: "middle", weight: 700 }));
      });
    } else {
      values.forEach((v, i) => {
        const x = left + col * i + col * 0.15;
        const yTop = Math.min(yOf(v), yOf(lo) - 2);
        const h = Math.max(2, yOf(lo) - yOf(v));
        parts.push(n("rect", { x: r2(x), y: r2(yTop), width: r2(col * 0.7), height: r2(h), rx: 3, fill: "var(--brand)", "fill-opacity": 0.85 }));
        parts.push(text(x + col * 0.35, yTop - 8, raw[i], { size: 9, fill: c.value, anchor: "middle", weight: 700 }));
      });
    }
    labels.forEach((label, i) => parts.push(text(centre(i), H - 16, label, { size: 10, fill: c.label, anchor: "middle" })));
  }
  return n("svg", { viewBox: `0 0 ${W} ${H}`, width: "100%", class: "chart-svg" }, ...parts);
}
