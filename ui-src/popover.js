// A pop-up at the pointer, kept 8px inside the window, closed by a press outside or Escape.
import { placeInside } from "./placement.js";

// Returns the function that closes it.
export function showPopover(node, x, y) {
  document.body.append(node);
  const { left, top } = placeInside(x, y, node.offsetWidth, node.offsetHeight, window.innerWidth, window.innerHeight);
  node.style.left = left + "px";
  node.style.top = top + "px";
  const close = () => {
    node.remove();
    document.removeEventListener("mousedown", onPress, true);
    document.removeEventListener("keydown", onKey, true);
  };
  const onPress = (event) => {
    if (!node.contains(event.target)) close();
  };
  const onKey = (event) => {
    if (event.key === "Escape") close();
  };
  document.addEventListener("mousedown", onPress, true);
  document.addEventListener("keydown", onKey, true);
  return close;
}
