// Draws ui/logo.png, the logo: a sky-blue rounded square holding a white K.  node scripts/make-logo.mjs ui/logo.png
import { deflateSync } from "node:zlib";
import { writeFileSync } from "node:fs";
const N = 512;
const px = Buffer.alloc(N * N * 4);
function crc32(buf) { let c, crc = 0xffffffff; for (const b of buf) { c = (crc ^ b) & 0xff; for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1; crc = (crc >>> 8) ^ c; } return (crc ^ 0xffffffff) >>> 0; }
function chunk(type, data) { const len = Buffer.alloc(4); len.writeUInt32BE(data.length); const td = Buffer.concat([Buffer.from(type), data]); const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32(td)); return Buffer.concat([len, td, crc]); }
function distSeg(x, y, ax, ay, bx, by) { const dx = bx - ax, dy = by - ay; const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy))); return Math.hypot(x - ax - t * dx, y - ay - t * dy); }
for (let y = 0; y < N; y++) for (let x = 0; x < N; x++) {
  const i = (y * N + x) * 4;
  const r = 110, cx = Math.min(Math.max(x, r), N - 1 - r), cy = Math.min(Math.max(y, r), N - 1 - r);
  const inside = Math.hypot(x - cx, y - cy) <= r;
  if (!inside) { px[i + 3] = 0; continue; }
  const t = (x + y) / (2 * N);
  let R = 2 + (56 - 2) * (1 - t), G = 132 + (189 - 132) * (1 - t), B = 199 + (248 - 199) * (1 - t);
  const w = 34;
  const k = distSeg(x, y, 170, 120, 170, 392) < w || distSeg(x, y, 350, 120, 196, 262) < w || distSeg(x, y, 220, 240, 356, 392) < w;
  if (k) { R = 255; G = 255; B = 255; }
  px[i] = R; px[i + 1] = G; px[i + 2] = B; px[i + 3] = 255;
}
const raw = Buffer.alloc(N * (N * 4 + 1));
for (let y = 0; y < N; y++) { raw[y * (N * 4 + 1)] = 0; px.copy(raw, y * (N * 4 + 1) + 1, y * N * 4, (y + 1) * N * 4); }
const ihdr = Buffer.alloc(13); ihdr.writeUInt32BE(N, 0); ihdr.writeUInt32BE(N, 4); ihdr[8] = 8; ihdr[9] = 6;
writeFileSync(process.argv[2], Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", ihdr), chunk("IDAT", deflateSync(raw, { level: 9 })), chunk("IEND", Buffer.alloc(0))]));
