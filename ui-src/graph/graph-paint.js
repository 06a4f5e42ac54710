// Paints a graph frame on the canvas: plans it in slices, paints a small one at once with the canvas and a large one in a raster of pixels over as many frames as it takes, then shows it whole, so no frame holds the page for long.
import { EDGE_STYLE, LIT_EDGE_STYLE, paintPieces, shapeCount } from "./draw-plan.js";
import { blendCover, clearRaster, coverLines, createRaster, fillCircles, parseColour, unpremultiply } from "./raster.js";

// Up to this many shapes a drawing goes straight to the canvas.
export const DIRECT_LIMIT = 6000;
// Lines, circles, rows of pixels and labels done between two looks at the clock.
const LINES_PER_LOOK = 256;
const CIRCLES_PER_LOOK = 1024;
const ROWS_PER_LOOK = 64;
const LABELS_PER_LOOK = 200;

export function createPainter(canvas) {
  let job = null;
  let raster = null;
  let image = null;
  // The labels of a drawing in parts, written into a layer of their own a
  // slice at a time and laid over the drawing once it is shown.
  let labelLayer = null;
  const labelsFor = (view) => {
    labelLayer ??= document.createElement("canvas");
    if (labelLayer.width !== canvas.width || labelLayer.height !== canvas.height) Object.assign(labelLayer, { width: canvas.width, height: canvas.height });
    const ctx = labelLayer.getContext("2d", { willReadFrequently: true });
    clearFor(ctx, labelLayer, view);
    return ctx;
  };
  const rasterFor = () => {
    if (!raster || raster.width !== canvas.width || raster.height !== canvas.height) {
      image = new ImageData(Math.max(1, canvas.width), Math.max(1, canvas.height));
      raster = createRaster(image.width, image.height, image.data);
    } else clearRaster(raster);
    return raster;
  };
  return {
    busy: () => job !== null,
    // Starts the drawing of the planner's plan under view ({ zoom, panX,
    // panY }); the plan itself may take slices (createFramePlanner).
    start(planner, view) {
      job = { planner, view, plan: null, steps: null, next: 0, at: 0 };
    },
    // Plans and paints while hasTime() allows; shows the drawing once
    // complete: the links and circles from the raster, the selected node by
    // the canvas, then the labels' layer.
    proceed(hasTime) {
      if (!job) return;
      if (!job.steps) {
        const plan = job.planner.run(hasTime);
        if (!plan) return;
        if (shapeCount(plan) <= DIRECT_LIMIT) {
          const ctx = canvas.getContext("2d");
          clearFor(ctx, canvas, job.view);
          for (const piece of paintPieces(plan, Infinity)) paintPiece(ctx, piece, plan.links);
          job = null;
          return;
        }
        job.plan = plan;
        job.steps = rasterSteps(plan, rasterFor(), job.view);
        if (plan.labels.length) {
          const ctx = labelsFor(job.view);
          // The canvas records the text and writes it later: reading a
          // pixel back has each slice's text written within the slice.
          job.steps.push({ count: plan.labels.length, size: LABELS_PER_LOOK, run: (from, to) => (paintPiece(ctx, { kind: "labels", items: plan.labels.slice(from, to) }), ctx.getImageData(0, 0, 1, 1)) });
        }
      }
      while (job.next < job.steps.length) {
        const step = job.steps[job.next];
        while (job.at < step.count) {
          if (!hasTime()) return;
          const to = Math.min(step.count, job.at + step.size);
          step.run(job.at, to);
          job.at = to;
        }
        job.next++;
        job.at = 0;
      }
      const ctx = canvas.getContext("2d");
      ctx.putImageData(image, 0, 0);
      ctx.setTransform(job.view.zoom, 0, 0, job.view.zoom, job.view.panX, job.view.panY);
      for (const piece of paintPieces({ ...job.plan, edges: [], litEdges: [], circles: [], labels: [] }, Infinity)) paintPiece(ctx, piece, job.plan.links);
      if (job.plan.labels.length) {
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.globalAlpha = 1;
        ctx.drawImage(labelLayer, 0, 0);
      }
      job = null;
    },
    cancel() {
      job = null;
    },
  };
}

// The raster's work for a plan in drawing order, each { count, size, run(from, to) }.
function rasterSteps(plan, raster, view) {
  const steps = [];
  const rows = (run) => steps.push({ count: raster.height, size: ROWS_PER_LOOK, run });
  for (const [numbers, style] of [
    [plan.edges, EDGE_STYLE],
    [plan.litEdges, LIT_EDGE_STYLE],
  ]) {
    if (numbers.length === 0) continue;
    const colour = parseColour(style.color);
    steps.push({ count: numbers.length, size: LINES_PER_LOOK, run: (from, to) => coverLines(raster, plan.links, numbers, from, to, view, style.width) });
    rows((from, to) => blendCover(raster, colour, from, to));
  }
  for (const group of plan.circles) {
    const colour = parseColour(group.color);
    steps.push({ count: group.nodes.length, size: CIRCLES_PER_LOOK, run: (from, to) => fillCircles(raster, group.nodes, from, to, view, colour, group.alpha) });
  }
  rows((from, to) => unpremultiply(raster, from, to));
  return steps;
}

function clearFor(ctx, target, view) {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.clearRect(0, 0, target.width, target.height);
  ctx.setTransform(view.zoom, 0, 0, view.zoom, view.panX, view.panY);
}

// Each circle is filled on its own: one path of thousands of overlapping
// circles costs the canvas several times more than the circles one by one.
function paintPiece(ctx, piece, links) {
  if (piece.kind === "edges") {
    const { source, target, nodes } = links;
    ctx.globalAlpha = 1;
    ctx.strokeStyle = piece.style.color;
    ctx.lineWidth = piece.style.width;
    ctx.beginPath();
    for (const k of piece.items) {
      const a = nodes[source[k]];
      const b = nodes[target[k]];
      ctx.moveTo(a.x, a.y);
      ctx.lineTo(b.x, b.y);
    }
    ctx.stroke();
  } else if (piece.kind === "circles") {
    ctx.globalAlpha = piece.style.alpha;
    ctx.fillStyle = piece.style.color;
    for (const n of piece.items) {
      ctx.beginPath();
      ctx.arc(n.x, n.y, n.radius, 0, Math.PI * 2);
      ctx.fill();
    }
  } else if (piece.kind === "selected") {
    const { node, radius, alpha } = piece.items[0];
    ctx.globalAlpha = alpha;
    ctx.fillStyle = node.color;
    ctx.beginPath();
    ctx.arc(node.x, node.y, radius, 0, Math.PI * 2);
    ctx.fill();
    ctx.strokeStyle = "#0284c7";
    ctx.lineWidth = 2.5;
    ctx.stroke();
  } else {
    // Labels come after every circle, so no circle covers a label.
    ctx.globalAlpha = 1;
    ctx.font = "10px sans-serif";
    ctx.textAlign = "center";
    ctx.fillStyle = "#6b7280";
    for (const label of piece.items) ctx.fillText(label.text, label.x, label.y);
  }
}
