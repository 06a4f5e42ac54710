// Word and token counts of a note's body, the footer's statistics.

// The text after the front matter: a text opening with "---" loses everything
// up to the line after its closing "---" line, when there is one.
export function stripFrontmatter(text) {
  if (!text.startsWith("---")) return text;
  const close = text.indexOf("\n---", 3);
  if (close < 0) return text;
  const after = text.indexOf("\n", close + 4);
  return after < 0 ? text : text.slice(after + 1);
}

export function countWords(text) {
  return (stripFrontmatter(text).match(/\S+/g) ?? []).length;
}

// About four characters per token.
export function estimateTokens(text) {
  return Math.ceil(stripFrontmatter(text).length / 4);
}
