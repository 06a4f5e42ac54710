// A raster of premultiplied RGBA pixels the large graph drawings are made in: anti-aliased lines and circles written straight into the pixels, since the canvas takes several microseconds a shape and a large graph has a hundred thousand of them.

// Pixels are 32-bit words whose bytes are R, G, B, A in memory order, so the
// words can be the bytes of an ImageData. A blend works on the words as two
// pairs of bytes (bytes 0 and 2, bytes 1 and 3), which holds whatever the
// machine's byte order: each byte scaled by at most 256 stays within its
// 16-bit lane.
const wordOf = (bytes) => new Uint32Array(new Uint8Array(bytes).buffer)[0];

/**
 * A raster of width x height pixels over the bytes `data` (an ImageData's,
 * or new ones), all clear, and a coverage layer: the lines of one style are
 * first covered there (coverLines), then blended in at once (blendCover),
 * so that lines crossing do not darken each other, as in one canvas path.
 */
export function createRaster(width, height, data = new Uint8ClampedArray(width * height * 4)) {
  return { width, height, data, pixels: new Uint32Array(data.buffer, data.byteOffset, width * height), cover: new Uint8Array(width * height) };
}

export function clearRaster(raster) {
  raster.pixels.fill(0);
  raster.cover.fill(0);
}

// "#rrggbb" or "rgba(r, g, b, a)" as { r, g, b, a }, a from 0 to 1.
export function parseColour(text) {
  const hex = /^#([0-9a-f]{6})$/i.exec(text);
  if (hex) {
    const v = parseInt(hex[1], 16);
    return { r: v >> 16, g: (v >> 8) & 255, b: v & 255, a: 1 };
  }
  const rgba = /^rgba?\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)\s*(?:,\s*([\d.]+)\s*)?\)$/i.exec(text);
  if (!rgba) throw new Error("not a colour: " + text);
  return { r: Number(rgba[1]), g: Number(rgba[2]), b: Number(rgba[3]), a: rgba[4] === undefined ? 1 : Number(rgba[4]) };
}

// Blends colour (opaque words) into pixel i at 8-bit strength k (0..256).
function blend(pixels, i, rb, ga, k) {
  const p = pixels[i];
  const keep = 256 - k;
  pixels[i] = (((((p & 0x00ff00ff) * keep + rb * k) >>> 8) & 0x00ff00ff) | ((((p >>> 8) & 0x00ff00ff) * keep + ga * k) & 0xff00ff00)) >>> 0;
}

// The opaque colour as its two pairs of bytes.
function lanes({ r, g, b }) {
  const word = wordOf([r, g, b, 255]);
  return { rb: word & 0x00ff00ff, ga: (word >>> 8) & 0x00ff00ff };
}

/**
 * Covers the lines numbered numbers[from..to) of a link list ({ source,
 * target, nodes }: line k from nodes[source[k]] to nodes[target[k]]),
 * world positions seen through view ({ zoom, panX, panY }) and lineWidth
 * world units wide, into the coverage layer: each pixel keeps its highest
 * coverage. A pixel's coverage is the share of its width across the line
 * that the line's width overlaps.
 */
export function coverLines(raster, links, numbers, from, to, view, lineWidth) {
  const { width, height, cover } = raster;
  const { source, target, nodes } = links;
  const { zoom, panX, panY } = view;
  const half = (lineWidth * zoom) / 2;
  const reach = half + 1;
  for (let k = from; k < to; k++) {
    const a = nodes[source[numbers[k]]];
    const b = nodes[target[numbers[k]]];
    let x0 = a.x * zoom + panX;
    let y0 = a.y * zoom + panY;
    let x1 = b.x * zoom + panX;
    let y1 = b.y * zoom + panY;
    // Clipped to the raster widened by the line's reach (Liang-Barsky).
    const dx = x1 - x0;
    const dy = y1 - y0;
    span[0] = 0;
    span[1] = 1;
    if (!clip(-dx, x0 + reach) || !clip(dx, width + reach - x0) || !clip(-dy, y0 + reach) || !clip(dy, height + reach - y0)) continue;
    const t0 = span[0];
    const t1 = span[1];
    x1 = x0 + dx * t1;
    y1 = y0 + dy * t1;
    x0 += dx * t0;
    y0 += dy * t0;
    const length = Math.hypot(dx, dy);
    if (length === 0) continue;
    if (Math.abs(dx) >= Math.abs(dy)) coverRun(cover, width, height, x0, y0, x1, y1, Math.abs(dx) / length, half, false);
    else coverRun(cover, height, width, y0, x0, y1, x1, Math.abs(dy) / length, half, true);
  }
}

// The part [span[0], span[1]] of a line left inside one side of the
// clipping rectangle; false when none is.
const span = new Float64Array(2);
function clip(p, q) {
  if (p === 0) return q >= 0;
  const t = q / p;
  if (p < 0) {
    if (t > span[1]) return false;
    if (t > span[0]) span[0] = t;
  } else {
    if (t < span[0]) return false;
    if (t < span[1]) span[1] = t;
  }
  return true;
}

// A line walked along its main axis (u, one pixel a step) covering the
// pixels across it (v); swapped: u is y and v is x. cos: the cosine between
// the line and its main axis, so a pixel v - centre across the axis is
// (v - centre) * cos from the line.
function coverRun(cover, uSize, vSize, u0, v0, u1, v1, cos, half, swapped) {
  if (u1 < u0) {
    [u0, u1] = [u1, u0];
    [v0, v1] = [v1, v0];
  }
  const slope = u1 === u0 ? 0 : (v1 - v0) / (u1 - u0);
  const spread = (half + 0.5) / cos;
  const first = Math.max(0, Math.floor(u0));
  const last = Math.min(uSize - 1, Math.floor(u1));
  for (let u = first; u <= last; u++) {
    const centre = v0 + (u + 0.5 - u0) * slope;
    const vFirst = Math.max(0, Math.floor(centre - spread));
    const vLast = Math.min(vSize - 1, Math.floor(centre + spread));
    for (let v = vFirst; v <= vLast; v++) {
      const d = Math.abs(v + 0.5 - centre) * cos;
      const share = Math.min(d + 0.5, half) - Math.max(d - 0.5, -half);
      if (share <= 0) continue;
      const c = share >= 1 ? 255 : (share * 255 + 0.5) | 0;
      const i = swapped ? u * vSize + v : v * uSize + u;
      if (c > cover[i]) cover[i] = c;
    }
  }
}

// Blends the coverage layer's rows [rowFrom, rowTo) into the pixels in
// colour ({ r, g, b, a }) and clears them.
export function blendCover(raster, colour, rowFrom, rowTo) {
  const { width, pixels, cover } = raster;
  const { rb, ga } = lanes(colour);
  const strength = colour.a * 256;
  for (let i = rowFrom * width, end = rowTo * width; i < end; i++) {
    const c = cover[i];
    if (c === 0) continue;
    cover[i] = 0;
    blend(pixels, i, rb, ga, (c * strength + 127) / 255 | 0);
  }
}

/**
 * Fills nodes[from..to) as circles of their radius (world units, seen
 * through view) in colour at alpha, each on its own, over what is there. A
 * pixel's coverage is how far its centre lies inside the rim, up to one.
 */
export function fillCircles(raster, nodes, from, to, view, colour, alpha) {
  const { width, height, pixels } = raster;
  const { zoom, panX, panY } = view;
  const { rb, ga } = lanes(colour);
  const full = Math.round(alpha * 256);
  for (let k = from; k < to; k++) {
    const n = nodes[k];
    const cx = n.x * zoom + panX;
    const cy = n.y * zoom + panY;
    const r = n.radius * zoom;
    const outer = r + 0.5;
    if (cx + outer < 0 || cy + outer < 0 || cx - outer > width || cy - outer > height) continue;
    const inner = Math.max(0, r - 0.5);
    const yFirst = Math.max(0, Math.floor(cy - outer));
    const yLast = Math.min(height - 1, Math.floor(cy + outer));
    for (let y = yFirst; y <= yLast; y++) {
      const dy = y + 0.5 - cy;
      const dy2 = dy * dy;
      if (dy2 >= outer * outer) continue;
      const reach = Math.sqrt(outer * outer - dy2);
      const xFirst = Math.max(0, Math.ceil(cx - reach - 0.5));
      const xLast = Math.min(width - 1, Math.floor(cx + reach - 0.5));
      // Pixels whose centre lies within inner of the centre are fully in.
      const core = dy2 < inner * inner ? Math.sqrt(inner * inner - dy2) : -1;
      const row = y * width;
      for (let x = xFirst; x <= xLast; x++) {
        const dx = x + 0.5 - cx;
        if (core >= 0 && dx >= -core && dx <= core) {
          blend(pixels, row + x, rb, ga, full);
          continue;
        }
        const inside = outer - Math.sqrt(dx * dx + dy2);
        if (inside <= 0) continue;
        blend(pixels, row + x, rb, ga, inside >= 1 ? full : (inside * full + 0.5) | 0);
      }
    }
  }
}

// Rows [rowFrom, rowTo) of the pixels turned from premultiplied to plain
// alpha, as an ImageData has them; the raster is to be cleared before it
// is drawn in again.
export function unpremultiply(raster, rowFrom, rowTo) {
  const { width, data } = raster;
  for (let i = rowFrom * width * 4, end = rowTo * width * 4; i < end; i += 4) {
    const a = data[i + 3];
    if (a === 0 || a === 255) continue;
    // The bytes round and clamp as they are written.
    const scale = 255 / a;
    data[i] *= scale;
    data[i + 1] *= scale;
    data[i + 2] *= scale;
  }
}
