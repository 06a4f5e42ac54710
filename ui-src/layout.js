// DOM-free arithmetic of the layout: the narrow breakpoint, splitter clamping and the preview zoom.

export const NARROW_MAX_PX = 768;
export const SIDEBAR_MIN_PX = 180;
export const SIDEBAR_MAX_SHARE = 0.4;
export const PANE_MIN_PCT = 20;
export const PANE_MAX_PCT = 80;
export const ZOOM_MIN = 50;
export const ZOOM_MAX = 250;
export const ZOOM_STEP = 10;
export const ZOOM_DEFAULT = 100;

export const isNarrow = (windowWidth) => windowWidth <= NARROW_MAX_PX;

const clamp = (value, low, high) => Math.min(high, Math.max(low, value));

// The sidebar's width for a pointer at x: at least 180px, at most 40 % of the window.
export function sidebarWidth(pointerX, windowWidth) {
  return clamp(pointerX, SIDEBAR_MIN_PX, windowWidth * SIDEBAR_MAX_SHARE) + "px";
}

// The note view's columns for a pointer at x within a content box starting at left and width wide.
export function paneColumns(pointerX, left, width) {
  const pct = width > 0 ? ((pointerX - left) / width) * 100 : 50;
  return clamp(pct, PANE_MIN_PCT, PANE_MAX_PCT) + "% 5px 1fr";
}

// The stored zoom as a start value: a whole number in range, else 100.
export function startZoom(stored) {
  if (stored === null || stored === undefined || !/^\s*[+-]?\d+/.test(String(stored))) return ZOOM_DEFAULT;
  const value = parseInt(String(stored), 10);
  return value >= ZOOM_MIN && value <= ZOOM_MAX ? value : ZOOM_DEFAULT;
}

export const clampZoom = (value) => clamp(Math.round(value), ZOOM_MIN, ZOOM_MAX);

// A typed zoom field's value: its whole number, else 100.
export function typedZoom(text) {
  const value = parseInt(String(text), 10);
  return Number.isNaN(value) ? ZOOM_DEFAULT : value;
}
