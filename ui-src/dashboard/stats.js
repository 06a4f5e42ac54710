// The dashboard's figures: the 84 day buckets and the sparkline's paths, counts per category and tag, the last updated notes.

import { localeOrder } from "../text.js";

export const SPARK_DAYS = 84;
export const SPARK_W = 400;
export const SPARK_H = 48;
const DAY_MS = 86400000;

const localMidnight = (date) => new Date(date.getFullYear(), date.getMonth(), date.getDate());

// A created text as a local day: year-month-day is that calendar day; other
// texts as the Date parser reads them; null when it reads as no date.
export function createdDay(text) {
  const source = String(text ?? "").trim();
  if (!source) return null;
  const plain = /^(\d{4})-(\d{2})-(\d{2})$/.exec(source);
  if (plain) {
    const day = new Date(Number(plain[1]), Number(plain[2]) - 1, Number(plain[3]));
    return Number.isNaN(day.getTime()) ? null : day;
  }
  const parsed = new Date(source);
  return Number.isNaN(parsed.getTime()) ? null : localMidnight(parsed);
}

export function sparklineBuckets(notes, today = new Date()) {
  const counts = new Array(SPARK_DAYS).fill(0);
  const last = localMidnight(today);
  const first = new Date(last.getFullYear(), last.getMonth(), last.getDate() - (SPARK_DAYS - 1));
  for (const note of notes) {
    const day = createdDay(note.created);
    if (!day) continue;
    // Rounded, so a daylight-saving day (23 or 25 hours) lands in its own bucket.
    const index = Math.round((day - first) / DAY_MS);
    if (index >= 0 && index < SPARK_DAYS) counts[index]++;
  }
  return counts;
}

// { line, area } path data over the view box 400 x 48.
export function sparklinePaths(counts) {
  const scale = Math.max(1, ...counts);
  const points = counts.map((count, i) => {
    const x = (i * SPARK_W) / (counts.length - 1);
    const y = SPARK_H - (count / scale) * 44 - 2;
    return x.toFixed(1) + " " + y.toFixed(1);
  });
  const line = "M" + points.join(" L");
  return { line, area: `${line} L${SPARK_W} ${SPARK_H} L0 ${SPARK_H} Z` };
}

export function sparklineCaption(counts) {
  const total = counts.reduce((a, b) => a + b, 0);
  return `${total} note${total === 1 ? "" : "s"} created in the last ${counts.length} days`;
}

// [[name, count]] largest first, equal counts in order of first appearance.
export function countSorted(names) {
  const counts = new Map();
  for (const name of names) counts.set(name, (counts.get(name) ?? 0) + 1);
  return [...counts].sort((a, b) => b[1] - a[1]);
}

export function dashboardCounts(notes) {
  return {
    categories: countSorted(notes.map((n) => String(n.category ?? ""))),
    tags: countSorted(notes.flatMap((n) => (Array.isArray(n.tags) ? n.tags.map(String) : []))),
  };
}

// One collator for the whole sort: the same order as localeCompare, without
// its set-up on each of the ten thousands of comparisons.
export function lastUpdated(notes, count = 10) {
  const order = localeOrder();
  return [...notes].sort((a, b) => order.compare(String(b.updated ?? ""), String(a.updated ?? ""))).slice(0, count);
}
