// Long work of the graph view cut into slices of a few milliseconds with a pause between them, so the page goes on answering: a stable merge sort and a loop over ranges.

// Runs next(from, to) over [0, count) in ranges of up to size, pausing
// whenever budgetMs has passed. Answers false when cancelled() says to
// stop. Loops run one after the other share a slice ({ start }) so that
// each does not start a budget of its own in the same task. The ranges
// start at FIRST_RANGE and double up to size while each takes under an
// eighth of the budget: a loop's first ranges run before the engine has
// compiled it, many times slower than the later ones.
export async function loopInSlices(count, size, next, { budgetMs = 8, now = () => performance.now(), pause = pauseTask, cancelled = () => false, slice = { start: now() } } = {}) {
  let range = Math.min(size, FIRST_RANGE);
  for (let from = 0; from < count; ) {
    if (now() - slice.start >= budgetMs) {
      await pause();
      if (cancelled()) return false;
      slice.start = now();
    }
    const to = Math.min(count, from + range);
    if (range < size) {
      const began = now();
      next(from, to);
      if (now() - began < budgetMs / 8) range = Math.min(size, range * 2);
    } else next(from, to);
    from = to;
  }
  return true;
}

const FIRST_RANGE = 1024;

// A stable bottom-up merge sort of a copy of items that pauses every
// budgetMs (of the slice, as loopInSlices); answers the sorted copy, or
// null when cancelled() says to stop.
export async function sortInSlices(items, compare, options = {}) {
  let from = items.slice();
  let to = new Array(from.length);
  const n = from.length;
  const checkEvery = 256;
  const { budgetMs = 8, now = () => performance.now(), pause = pauseTask, cancelled = () => false, slice = { start: now() } } = options;
  let sinceCheck = 0;
  for (let width = 1; width < n; width *= 2) {
    for (let left = 0; left < n; left += 2 * width) {
      const mid = Math.min(n, left + width);
      const end = Math.min(n, left + 2 * width);
      let a = left;
      let b = mid;
      let k = left;
      while (a < mid && b < end) {
        to[k++] = compare(from[b], from[a]) < 0 ? from[b++] : from[a++];
        if (++sinceCheck === checkEvery) {
          sinceCheck = 0;
          if (now() - slice.start >= budgetMs) {
            await pause();
            if (cancelled()) return null;
            slice.start = now();
          }
        }
      }
      while (a < mid) to[k++] = from[a++];
      while (b < end) to[k++] = from[b++];
    }
    [from, to] = [to, from];
  }
  return from;
}

// A pause that lets the page handle input and draw frames before going on:
// a message to itself, as a timer of 0 waits 4 ms once nested.
let channel = null;
const waiting = [];
export function pauseTask() {
  if (typeof MessageChannel !== "function") return new Promise((resolve) => setTimeout(resolve, 0));
  // Where a listening port keeps its process alive (node, running the
  // tests), it does so only while a pause waits.
  if (!channel) {
    channel = new MessageChannel();
    channel.port1.onmessage = () => {
      waiting.shift()?.();
      if (waiting.length === 0) channel.port1.unref?.();
    };
  }
  return new Promise((resolve) => {
    waiting.push(resolve);
    channel.port1.ref?.();
    channel.port2.postMessage(null);
  });
}
