// Shortening of a changed file's path to at most 30 characters for the console.

export function shortenPath(path, max = 30) {
  if (path.length <= max) return path;
  const slash = path.lastIndexOf("/");
  const name = path.slice(slash + 1);
  if (name.length >= max - 4) return "..." + name.slice(-(max - 3));
  const folder = slash < 0 ? "" : path.slice(0, slash);
  return folder.slice(0, max - 4 - name.length) + ".../" + name;
}
