// The command bridge: the same five names talk to the desktop core inside the window and to the web mode's HTTP server inside a browser.
import { invokeRequest, pageToken, readInvokeAnswer, webAssetUrl } from "./web-bridge.js";
import { state } from "./state.js";

// The desktop window defines this object before the page runs; a browser has none.
const desktop = typeof window !== "undefined" ? window.__KESTRO__ : undefined;

export const IS_WEB = !desktop;

const token = IS_WEB && typeof location !== "undefined" ? pageToken(location.search) : "";

export async function invoke(cmd, args = {}) {
  if (!IS_WEB) return desktop.invoke(cmd, args);
  const { url, init } = invokeRequest(cmd, args, token);
  const response = await fetch(url, init);
  return readInvokeAnswer(response.ok, await response.text());
}

export function convertFileSrc(absPath) {
  if (!IS_WEB) return desktop.convertFileSrc(absPath);
  return webAssetUrl(absPath, {
    vaultPath: state.profile?.vaultPath,
    activeWorkspace: state.activeWorkspace,
    token,
  });
}

// Resolves with the function that ends the subscription; in a browser no event ever comes.
export async function listen(event, handler) {
  if (!IS_WEB) return desktop.listen(event, handler);
  return () => {};
}

export async function getVersion() {
  if (!IS_WEB) return desktop.getVersion();
  return "web";
}

// The window asks before it closes: `handler` answers false (or a promise of
// false) to keep it open. A browser tab asks through its own leave-page prompt.
export function onCloseRequest(handler) {
  if (!IS_WEB) desktop.onCloseRequest(handler);
}
