// The graph's view transform (screen = world × zoom + pan): zooming about a point, centring a node, the world centre and the hit test.

export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 4;
export const ZOOM_BUTTON = 1.2;
export const WHEEL_IN = 1.1;
export const WHEEL_OUT = 0.9;
export const HIT_SLACK = 4;

// { zoom, panX, panY } after zooming by factor about the screen point (mx, my).
export function zoomAbout(view, factor, mx, my) {
  const zoom = Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, view.zoom * factor));
  const ratio = zoom / view.zoom;
  return { zoom, panX: mx - ratio * (mx - view.panX), panY: my - ratio * (my - view.panY) };
}

export function centreOn(view, node, width, height) {
  return { panX: width / 2 - node.x * view.zoom, panY: height / 2 - node.y * view.zoom };
}

export function worldCentre(view, width, height) {
  return { x: width / 2 / view.zoom - view.panX / view.zoom, y: height / 2 / view.zoom - view.panY / view.zoom };
}

export function toWorld(view, sx, sy) {
  return { x: (sx - view.panX) / view.zoom, y: (sy - view.panY) / view.zoom };
}

// The first node whose centre lies within its radius plus 4 of the world point.
export function hitNode(nodes, x, y) {
  for (const node of nodes) {
    const r = node.radius + HIT_SLACK;
    const dx = node.x - x;
    const dy = node.y - y;
    if (dx * dx + dy * dy <= r * r) return node;
  }
  return null;
}
