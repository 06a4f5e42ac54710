// node:test for the raster of the large graph drawings: circles and lines cover what they should and blend as the canvas blends, and the pixels come out as an ImageData has them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { blendCover, clearRaster, coverLines, createRaster, fillCircles, parseColour, unpremultiply } from "../../ui-src/graph/raster.js";
import { linksBetween } from "./graph-links.mjs";

const plainView = { zoom: 1, panX: 0, panY: 0 };
const BLUE = parseColour("#3b82f6");
const RED = parseColour("#ff0000");

// The pixel at (x, y) as [r, g, b, a] bytes.
const pixel = (raster, x, y) => Array.from(raster.data.subarray((y * raster.width + x) * 4, (y * raster.width + x) * 4 + 4));
const near = (actual, expected, slack, message) => assert.ok(actual.every((v, k) => Math.abs(v - expected[k]) <= slack), `${message}: ${actual} against ${expected}`);
const alphaSum = (raster) => raster.data.reduce((sum, v, k) => (k % 4 === 3 ? sum + v / 255 : sum), 0);
const coverSum = (raster) => raster.cover.reduce((sum, c) => sum + c / 255, 0);

test("colours are read from the styles' texts", () => {
  assert.deepEqual(parseColour("#3b82f6"), { r: 59, g: 130, b: 246, a: 1 });
  assert.deepEqual(parseColour("rgba(156, 163, 175, 0.35)"), { r: 156, g: 163, b: 175, a: 0.35 });
  assert.deepEqual(parseColour("rgb(2,132,199)"), { r: 2, g: 132, b: 199, a: 1 });
  assert.throws(() => parseColour("blue"));
});

test("a circle covers its area with the rim anti-aliased, wherever it lies and however zoomed", () => {
  const cases = [
    // [x, y, radius, view]
    [20, 20, 7, plainView],
    [20.3, 19.6, 7, plainView],
    [20, 20, 5, plainView],
    [10, 10, 7, { zoom: 2, panX: 0, panY: 0 }],
    [100, 100, 7, { zoom: 0.2, panX: 0, panY: 0 }],
    [-5, 30, 9, { zoom: 1, panX: 30, panY: 0 }],
  ];
  for (const [x, y, radius, view] of cases) {
    const raster = createRaster(60, 60);
    fillCircles(raster, [{ x, y, radius }], 0, 1, view, BLUE, 1);
    unpremultiply(raster, 0, raster.height);
    const r = radius * view.zoom;
    const cx = x * view.zoom + view.panX;
    const cy = y * view.zoom + view.panY;
    const area = Math.PI * r * r;
    assert.ok(Math.abs(alphaSum(raster) - area) < 0.03 * area + 0.5, `${[x, y, radius, view.zoom]}: covers ${alphaSum(raster).toFixed(1)} of ${area.toFixed(1)}`);
    near(pixel(raster, Math.floor(cx), Math.floor(cy)), [59, 130, 246, 255], 0, "the centre");
    assert.equal(pixel(raster, Math.floor(cx), Math.floor(cy + r + 1.5))[3], 0, "beyond the rim");
    const partial = raster.data.filter((v, k) => k % 4 === 3 && v > 0 && v < 255).length;
    assert.ok(partial > Math.PI * r && partial < 4 * Math.PI * r + 8, `the rim is partly covered: ${partial} pixels`);
  }
  // A circle off the raster changes nothing.
  const raster = createRaster(20, 20);
  fillCircles(raster, [{ x: -50, y: 5, radius: 7 }, { x: 5, y: 500, radius: 7 }], 0, 2, plainView, BLUE, 1);
  assert.equal(alphaSum(raster), 0);
});

test("circles blend over each other and over what is there as source-over does", () => {
  const raster = createRaster(20, 20);
  const at = [{ x: 10, y: 10, radius: 6 }];
  fillCircles(raster, at, 0, 1, plainView, BLUE, 0.25);
  fillCircles(raster, at, 0, 1, plainView, BLUE, 0.25);
  const twice = raster.data.slice();
  fillCircles(raster, at, 0, 1, plainView, BLUE, 1);
  fillCircles(raster, at, 0, 1, plainView, RED, 0.5);
  unpremultiply(raster, 0, raster.height);
  near(pixel(raster, 10, 10), [(59 + 255) / 2, 65, 123, 255], 1, "half red over blue");
  raster.data.set(twice);
  unpremultiply(raster, 0, raster.height);
  near(pixel(raster, 10, 10), [59, 130, 246, 255 * (1 - 0.75 * 0.75)], 2, "a quarter twice");
  clearRaster(raster);
  assert.equal(alphaSum(raster), 0);
});

test("lines cover the share of each pixel their width overlaps, are clipped to the raster, and one style's crossings do not add up", () => {
  const node = (x, y) => ({ x, y });
  const cover = (pairs, width, view = plainView, size = 40) => {
    const raster = createRaster(size, size);
    const links = linksBetween(pairs.map(([a, b]) => [node(...a), node(...b)]));
    coverLines(raster, links, Array.from({ length: links.count }, (_, k) => k), 0, links.count, view, width);
    return raster;
  };
  const column = (raster, x) => Array.from({ length: raster.height }, (_, y) => raster.cover[y * raster.width + x]);
  // [ends, width, view, the cover of column 20 at rows 8 to 12]
  const cases = [
    [[[0, 10.5], [40, 10.5]], 1, plainView, [0, 0, 255, 0, 0]],
    [[[0, 10], [40, 10]], 1, plainView, [0, 128, 128, 0, 0]],
    [[[0, 10], [40, 10]], 2, plainView, [0, 255, 255, 0, 0]],
    [[[0, 20], [80, 20]], 2, { zoom: 0.5, panX: 0, panY: 0.5 }, [0, 0, 255, 0, 0]],
    [[[0, 10.5], [40, 10.5]], 0.2, plainView, [0, 0, 51, 0, 0]],
    [[[-1e6, 10.5], [1e6, 10.5]], 1, plainView, [0, 0, 255, 0, 0]],
    [[[20.5, -1e6], [20.5, 1e6]], 1, plainView, [255, 255, 255, 255, 255]],
  ];
  for (const [ends, width, view, expected] of cases) assert.deepEqual(column(cover([ends], width, view), 20).slice(8, 13), expected, JSON.stringify([ends, width, view.zoom]));
  // A slanted line covers its length times its width.
  for (const [ends, width] of [
    [[[2, 3], [37, 30]], 1],
    [[[5, 38], [30, 1]], 2],
    [[[3, 3], [36, 36]], 1.5],
  ]) {
    const length = Math.hypot(ends[1][0] - ends[0][0], ends[1][1] - ends[0][1]);
    const covered = coverSum(cover([ends], width));
    assert.ok(Math.abs(covered - length * width) < 0.06 * length * width, `${JSON.stringify(ends)} ${width}: ${covered.toFixed(1)} of ${(length * width).toFixed(1)}`);
  }
  assert.equal(coverSum(cover([[[-30, -5], [-2, 50]], [[50, 0], [60, 30]], [[0, 45], [40, 80]]], 2)), 0, "lines beside the raster");
  const crossing = cover([[[0, 20.5], [40, 20.5]], [[20.5, 0], [20.5, 40]]], 1);
  assert.equal(crossing.cover[20 * 40 + 20], 255, "a crossing covered once");
  blendCover(crossing, parseColour("rgba(156, 163, 175, 0.35)"), 0, 40);
  assert.equal(coverSum(crossing), 0, "the coverage is cleared once blended");
  unpremultiply(crossing, 0, 40);
  near(pixel(crossing, 20, 20), [156, 163, 175, 89], 1, "the crossing as one line");
  near(pixel(crossing, 5, 20), [156, 163, 175, 89], 1, "the line");
  assert.equal(pixel(crossing, 5, 5)[3], 0);
});
