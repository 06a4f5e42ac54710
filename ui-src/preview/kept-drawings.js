// Which drawn diagrams and charts of the last preview a new preview keeps: a drawing stands for its block's kind, theme and source, so a block whose three are unchanged takes the old drawing instead of being drawn again.

// The key of one block's drawing: kind ("mermaid" or "chart"), theme ("dark" or "light") and the source text.
export const drawingKey = (kind, theme, source) => `${kind}\n${theme}\n${source}`;

// For each key of the new preview's blocks, in order, the index of a kept drawing with the same key, or -1
// when it must be drawn. Each kept drawing goes to one block only (a drawing is one element), the first
// kept one of a key to the first block of that key.
export function matchKeptDrawings(keptKeys, newKeys) {
  const free = new Map();
  keptKeys.forEach((key, index) => {
    if (!free.has(key)) free.set(key, []);
    free.get(key).push(index);
  });
  return newKeys.map((key) => free.get(key)?.shift() ?? -1);
}
