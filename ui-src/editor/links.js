// The markdown links the editor inserts for saved attachments and referenced outside files.

export const ATTACHMENT_IMAGE_EXTS = ["png", "jpg", "jpeg", "gif", "webp", "bmp", "svg"];

// A file path as a link destination that the renderer reads back whole: the
// characters that would end the destination, or change what it names when
// read as an address (white space, "%", "#", "?", brackets, a backslash, a
// control character), percent-encoded; other letters stay as they are.
const ENDS_DESTINATION = /[\s%#?()<>\\]|\p{Cc}/gu;
export function linkDestination(path) {
  return String(path).replace(ENDS_DESTINATION, (c) =>
    c.charCodeAt(0) < 0x80 ? "%" + c.charCodeAt(0).toString(16).toUpperCase().padStart(2, "0") : encodeURIComponent(c),
  );
}

// The file name as a link's text: brackets and backslashes escaped.
const linkLabel = (name) => name.replace(/[[\]\\]/g, "\\$&");

export function attachmentLinkText(relPath) {
  const name = relPath.slice(relPath.lastIndexOf("/") + 1);
  const dot = relPath.lastIndexOf(".");
  const ext = dot < 0 ? "" : relPath.slice(dot + 1).toLowerCase();
  return (ATTACHMENT_IMAGE_EXTS.includes(ext) ? "!" : "") + `[${linkLabel(name)}](${linkDestination(relPath)})`;
}

export function referenceLinkText(absPath, kind) {
  const segments = absPath.replace(/[/\\]+$/, "").split(/[/\\]/);
  const name = segments[segments.length - 1];
  let path = absPath.replace(/\\/g, "/");
  if (kind === "folder" && !path.endsWith("/")) path += "/";
  return `[${name}](qref://${encodeURI(path)})`;
}
