// Records the browser tests fill tournaments with through the commands.

/** Twelve gates of a course, 4 strokes each but for the changed gates (number → strokes). */
export const course = (letter, changes = {}) =>
  Array.from({ length: 12 }, (_, i) => ({ course: letter, gateNumber: i + 1, strokes: changes[i + 1] ?? 4 }));

/** The buckets of a prize configuration as the built-in configuration splits a pot. */
export const DEFAULT_BUCKETS = [
  ["คืนเงินทุก ๆ คน", 20],
  ["รางวัล", 40],
  ["ปลายปี", 10],
  ["อาหาร", 20],
  ["สำรองไว้", 10],
].map(([label, percentage]) => ({ label, percentage, editable: true, removable: false }));
