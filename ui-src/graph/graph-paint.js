// Paints a graph frame on the canvas: plans it in slices, paints a small one at once and a large one piece by piece into a back buffer over as many frames as it takes, then shows it whole, so no frame holds the page for long.
import { paintPieces, shapeCount } from "./draw-plan.js";

// Up to this many shapes a drawing goes straight to the canvas.
export const DIRECT_LIMIT = 6000;
// Shapes per piece of a drawing in parts.
export const PIECE_SIZE = 1000;

export function createPainter(canvas) {
  let job = null;
  let back = null;
  const finish = () => {
    const ctx = canvas.getContext("2d");
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    ctx.drawImage(back, 0, 0);
    job = null;
  };
  return {
    busy: () => job !== null,
    // Starts the drawing of the planner's plan under view ({ zoom, panX,
    // panY }); the plan itself may take slices (createFramePlanner).
    start(planner, view) {
      job = { planner, view, ctx: null, pieces: null, next: 0 };
    },
    // Plans and paints while hasTime() allows; shows the drawing once
    // complete. The canvas records its commands and rasterises them later:
    // reading a pixel back makes each piece's raster happen now, inside the
    // budget.
    proceed(hasTime) {
      if (!job) return;
      if (!job.pieces) {
        const plan = job.planner.run(hasTime);
        if (!plan) return;
        if (shapeCount(plan) <= DIRECT_LIMIT) {
          const ctx = canvas.getContext("2d");
          clearFor(ctx, canvas, job.view);
          for (const piece of paintPieces(plan, Infinity)) paintPiece(ctx, piece, plan.links);
          job = null;
          return;
        }
        back ??= document.createElement("canvas");
        if (back.width !== canvas.width || back.height !== canvas.height) Object.assign(back, { width: canvas.width, height: canvas.height });
        job.ctx = back.getContext("2d", { willReadFrequently: true });
        clearFor(job.ctx, back, job.view);
        job.pieces = paintPieces(plan, PIECE_SIZE);
        job.links = plan.links;
      }
      while (job.next < job.pieces.length) {
        if (!hasTime()) return;
        paintPiece(job.ctx, job.pieces[job.next++], job.links);
        job.ctx.getImageData(0, 0, 1, 1);
      }
      finish();
    },
    cancel() {
      job = null;
    },
  };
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
