// The browser side of the command bridge as pure functions: the request for /api/invoke, reading its answer, and the /api/asset address of a vault file.

// The token of the page's own address (its `token` query parameter), or "" when there is none.
export function pageToken(search) {
  return new URLSearchParams(search).get("token") ?? "";
}

// URL and fetch options of one command sent to the web mode.
export function invokeRequest(cmd, args, token) {
  const headers = { "Content-Type": "application/json" };
  let url = "/api/invoke";
  if (token) {
    url += "?token=" + encodeURIComponent(token);
    headers.Authorization = "Bearer " + token;
  }
  return { url, init: { method: "POST", headers, body: JSON.stringify({ cmd, args: args ?? {} }) } };
}

// Reads an answer of /api/invoke. A success must be JSON (else the parser's
// message); a refusal carries {"error"} as JSON, or, for the server's plain
// text refusals (401 "unauthorized", 404), its trimmed text.
export function readInvokeAnswer(ok, body) {
  if (ok) return JSON.parse(body);
  let parsed;
  try {
    parsed = JSON.parse(body);
  } catch {
    const text = String(body).trim();
    throw new Error(text || "request failed");
  }
  const message = parsed && typeof parsed === "object" && typeof parsed.error === "string" ? parsed.error : "";
  throw new Error(message || "request failed");
}

// The path of a vault file relative to its workspace folder. The active
// workspace's own folder is stripped first, so a vault that itself lies under
// a folder named "Workspaces" still maps right; other paths lose everything up
// to the first "/Workspaces/" and the workspace folder after it.
export function workspaceRelative(absPath, vaultPath, activeWorkspace) {
  const path = String(absPath);
  if (vaultPath && activeWorkspace) {
    const prefix = String(vaultPath).replace(/\/+$/, "") + "/Workspaces/" + activeWorkspace + "/";
    if (path.startsWith(prefix)) return path.slice(prefix.length);
  }
  const marker = "/Workspaces/";
  const at = path.indexOf(marker);
  if (at < 0) return path;
  return path.slice(at + marker.length).split("/").slice(1).join("/");
}

// The /api/asset address of a vault file: `path` form-encoded as a browser
// encodes a query, then the page's token.
export function webAssetUrl(absPath, { vaultPath, activeWorkspace, token } = {}) {
  const query = new URLSearchParams({ path: workspaceRelative(absPath, vaultPath, activeWorkspace) }).toString();
  return "/api/asset?" + query + (token ? "&token=" + encodeURIComponent(token) : "");
}
