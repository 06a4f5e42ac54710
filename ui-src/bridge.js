// The command bridge: the same five names talk to the desktop core inside the window and to the web mode's HTTP server inside a browser.
import { parseInSlices, readInSlices, SLICED_FROM } from "./answer-read.js";
import { invokeRequest, pageToken, readInvokeAnswer, webAssetUrl } from "./web-bridge.js";
import { state } from "./state.js";

// The desktop window defines this object before the page runs; a browser has none.
const desktop = typeof window !== "undefined" ? window.__KESTRO__ : undefined;

export const IS_WEB = !desktop;

const token = IS_WEB && typeof location !== "undefined" ? pageToken(location.search) : "";

// With `bytes` set, a large answer comes as its bytes (a Uint8Array) for
// the caller to read; any other answer is parsed.
export async function invoke(cmd, args = {}, { bytes = false } = {}) {
  if (!IS_WEB) return desktop.invoke(cmd, args, { bytes });
  const { url, init } = invokeRequest(cmd, args, token);
  const response = await fetch(url, init);
  if (!response.ok) return readInvokeAnswer(false, await response.text());
  // A large answer (a graph of many notes) taken or parsed whole would
  // hold the page.
  const size = Number(response.headers.get("content-length"));
  if (size >= SLICED_FROM && response.body) {
    const body = await readInSlices(response.body, size);
    return bytes ? body : parseInSlices(body);
  }
  return readInvokeAnswer(true, await response.text());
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
