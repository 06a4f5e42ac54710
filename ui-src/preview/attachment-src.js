// The workspace file an attachment image of the rendered note names: its `src` attribute, percent-decoded, kept inside the attachments folder.

export const ATTACHMENTS_PREFIX = "_attachements/";

// Percent-decodes each run of escapes that spells UTF-8; a run that does
// not (a lone "%" in a file name written as it is) stays as written.
export function percentDecode(text) {
  return String(text).replace(/(?:%[0-9A-Fa-f]{2})+/g, (run) => {
    try {
      return decodeURIComponent(run);
    } catch {
      return run;
    }
  });
}

// The path, relative to the workspace folder, of the file that an image's
// `src` names, or null when the source is no attachment or its decoded path
// would leave the attachments folder (an empty, "." or ".." segment, a
// backslash or a NUL).
export function attachmentPath(src) {
  const text = String(src ?? "");
  if (!text.startsWith(ATTACHMENTS_PREFIX)) return null;
  const path = percentDecode(text);
  const segments = path.split("/");
  if (segments[0] + "/" !== ATTACHMENTS_PREFIX || segments.length < 2) return null;
  if (segments.some((s) => s === "" || s === "." || s === ".." || s.includes("\\") || s.includes("\0"))) return null;
  return path;
}
