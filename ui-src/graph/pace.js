// How the graph view spends its frames: the work allowed in one frame, how the layout comes to rest, and what a large graph leaves out to stay quick.

// Script work a frame may take; the rest of the frame is the browser's.
export const FRAME_BUDGET_MS = 8;
// The same once the layout rests: nothing moves, so a drawing in parts (a
// selection on a large graph) may take more of each frame and be done in
// half the frames; the frame's own layout and paint come on top, so it
// stays far from a long task.
export const RESTING_FRAME_BUDGET_MS = 16;
// From the opening, the layout moves freely, then slows to a stop within
// this, however long the graph took to arrive (the last drawing follows).
export const SETTLE_MS = 4200;
// After a drag or a change of filters, the layout follows for this long.
export const NUDGE_SETTLE_MS = 1500;
// A layout whose fastest node moves less than this a step is at rest.
export const REST_SPEED = 0.05;
// From this many nodes far nodes push as groups (see far-field.js).
export const APPROXIMATE_FROM = 2000;
// More labels than this in view would be an unreadable grey mass that takes
// most of a frame to write: the drawing leaves them out until zoomed in.
export const LABEL_LIMIT = 1500;
// Plain links drawn at most in one drawing (see planGraphFrame).
export const EDGE_LIMIT = 12000;
// Node list entries made at once, and again each time the list is
// scrolled near its end.
export const LIST_PAGE = 100;

// The share of each step's velocity that moves a node, elapsed ms after the
// layout was set going for length ms: all of it for the first 40%, then
// easing to nothing at the end.
export function motionAt(elapsed, length) {
  const t = elapsed / length;
  if (t >= 1) return 0;
  if (t <= 0.4) return 1;
  const left = (1 - t) / 0.6;
  return left * left;
}

// The layout stops when its time is up or nothing moves any more.
export function isAtRest(motion, longestMove) {
  return motion === 0 || longestMove < REST_SPEED;
}

export function useApproximateRepulsion(nodeCount) {
  return nodeCount >= APPROXIMATE_FROM;
}
