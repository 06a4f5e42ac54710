// The markdown links the editor inserts for saved attachments and referenced outside files.

export const ATTACHMENT_IMAGE_EXTS = ["png", "jpg", "jpeg", "gif", "webp", "bmp", "svg"];

export function attachmentLinkText(relPath) {
  const name = relPath.slice(relPath.lastIndexOf("/") + 1);
  const dot = relPath.lastIndexOf(".");
  const ext = dot < 0 ? "" : relPath.slice(dot + 1).toLowerCase();
  return (ATTACHMENT_IMAGE_EXTS.includes(ext) ? "!" : "") + `[${name}](${relPath})`;
}

export function referenceLinkText(absPath, kind) {
  const segments = absPath.replace(/[/\\]+$/, "").split(/[/\\]/);
  const name = segments[segments.length - 1];
  let path = absPath.replace(/\\/g, "/");
  if (kind === "folder" && !path.endsWith("/")) path += "/";
  return `[${name}](qref://${encodeURI(path)})`;
}
