// Tie-breaks between equal scores. The course played second decides first (its course total,
// then its gates from the last back to gate 1), then the first-played course from its last gate
// back. A key holds these numbers position by position, smaller better; a gate without an entry
// counts as positive infinity, and so does the total of a course with any gate missing.

import { uiConfig } from "../domain/config";
import type { GateScore } from "../domain/records";

/** The gate fields the tie-break reads. */
export type GateEntry = Pick<GateScore, "course" | "gateNumber" | "strokes">;

/** How two keys compare: -1 when the first is better, 1 when worse; the deciding position (null when equal). */
export interface TieBreakComparison {
  order: -1 | 0 | 1;
  decidedAt: number | null;
}

/** The courses in tie-break order: a start on "A" gives B then A; any other start gives A then B. */
export function tieBreakCourseOrder(startCourse: string): [string, string] {
  return startCourse === "A" ? ["B", "A"] : ["A", "B"];
}

/** The label of one key position, or empty text past the last position. */
export function tieBreakStepLabel(position: number, startCourse = "A"): string {
  const gates = uiConfig.gates;
  const [second, first] = tieBreakCourseOrder(startCourse);
  if (position === 0) return `คะแนนคอร์ส ${second}`;
  if (position >= 1 && position <= gates) return `คอร์ส ${second} เกท ${gates + 1 - position}`;
  if (position > gates && position <= 2 * gates) return `คอร์ส ${first} เกท ${2 * gates + 1 - position}`;
  return "";
}

/** One label per key position: the second course's total, its gates from the last, then the first course's. */
export function tieBreakStepLabels(startCourse = "A"): string[] {
  return Array.from({ length: 1 + 2 * uiConfig.gates }, (_, position) => tieBreakStepLabel(position, startCourse));
}

// A key of all infinities for the configured number of gates, copied for every card (a copy of
// a ready array is several times faster than filling a new one).
let blankKey: number[] = [];

/**
 * The tie-break key of a card's gates: 1 + 2 × gates numbers (see the top of this file). One
 * pass over the card puts each gate's strokes at its key position; the first entry of a gate
 * wins, and a position no entry reaches stays infinite.
 */
export function tieBreakKey(gates: readonly GateEntry[], startCourse = "A"): number[] {
  const gateCount = uiConfig.gates;
  if (blankKey.length !== 1 + 2 * gateCount) blankKey = new Array<number>(1 + 2 * gateCount).fill(Infinity);
  const [second, first] = tieBreakCourseOrder(startCourse);
  const key = blankKey.slice();
  for (let i = 0; i < gates.length; i++) {
    const gate = gates[i];
    const number = gate.gateNumber;
    if (!(number >= 1 && number <= gateCount && number % 1 === 0)) continue;
    // Gate g of the second course sits at 1 + gates - g, of the first course gates positions later.
    const course = gate.course;
    const position = course === second ? 1 + gateCount - number : course === first ? 1 + 2 * gateCount - number : 0;
    if (position !== 0 && key[position] === Infinity) key[position] = gate.strokes;
  }
  let sum = 0;
  for (let position = 1; position <= gateCount; position++) sum += key[position];
  key[0] = sum;
  return key;
}

/** The mean of each position over all keys, unrounded; empty for no keys. A missing position counts as infinity. */
export function meanTieBreakKey(keys: readonly (readonly number[])[]): number[] {
  if (keys.length === 0) return [];
  const length = keys[0].length;
  const mean = new Array<number>(length).fill(0);
  for (const key of keys) {
    for (let i = 0; i < length; i++) mean[i] += i < key.length ? key[i] : Infinity;
  }
  for (let i = 0; i < length; i++) mean[i] /= keys.length;
  return mean;
}

/**
 * Where two keys first differ: -(i + 1) when a is better at position i, i + 1 when worse, 0 when
 * equal. A key shorter than the other reads infinity past its end; two infinities are equal.
 * Sorts use the sign alone, without building a comparison record for every pair.
 */
export function firstKeyDifference(a: readonly number[], b: readonly number[]): number {
  const length = a.length > b.length ? a.length : b.length;
  for (let i = 0; i < length; i++) {
    const x = i < a.length ? a[i] : Infinity;
    const y = i < b.length ? b[i] : Infinity;
    if (x < y) return -(i + 1);
    if (x > y) return i + 1;
  }
  return 0;
}

/** Position by position, smaller better; a key shorter than the other reads infinity past its end. */
export function compareTieBreakKeys(a: readonly number[], b: readonly number[]): TieBreakComparison {
  const difference = firstKeyDifference(a, b);
  if (difference === 0) return { order: 0, decidedAt: null };
  return difference < 0 ? { order: -1, decidedAt: -difference - 1 } : { order: 1, decidedAt: difference - 1 };
}
