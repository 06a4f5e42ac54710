// Where a pop-up goes so that it stays 8px inside the window.

export const EDGE_GAP = 8;

export function placeInside(x, y, width, height, windowWidth, windowHeight) {
  return {
    left: Math.min(x, windowWidth - width - EDGE_GAP),
    top: Math.min(y, windowHeight - height - EDGE_GAP),
  };
}
