// Tie-breaks between equal scores. The course played second decides first (its course total,
// then its gates from the last back to gate 1), then the first-played course from its last gate
// back. A key holds these numbers position by position, smaller better; a gate without an entry
// counts as positive infinity, and so does the total of a course with any gate missing.

import { uiConfig } from "../domain/config";
import type { GateScore, Tournament } from "../domain/records";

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

/** The start course of a sex in the tournament: the men's for "male", else the women's; "A" when unset. */
export function startCourseOf(
  tournament: Pick<Tournament, "startCourseMale" | "startCourseFemale"> | null | undefined,
  sex: string | null | undefined,
): string {
  if (!tournament) return "A";
  return (sex === "male" ? tournament.startCourseMale : tournament.startCourseFemale) || "A";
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

/**
 * The strokes of gates 1 to `gates` of one course, the first entry of each gate counting;
 * index 0 is unused and a gate without an entry holds positive infinity.
 */
function courseStrokes(gates: readonly GateEntry[], course: string, gateCount: number): number[] {
  const strokes = new Array<number>(gateCount + 1).fill(Infinity);
  const seen = new Array<boolean>(gateCount + 1).fill(false);
  for (const gate of gates) {
    const number = gate.gateNumber;
    if (gate.course !== course || !Number.isInteger(number) || number < 1 || number > gateCount || seen[number]) {
      continue;
    }
    seen[number] = true;
    strokes[number] = gate.strokes;
  }
  return strokes;
}

/** The tie-break key of a card's gates: 1 + 2 × gates numbers (see the top of this file). */
export function tieBreakKey(gates: readonly GateEntry[], startCourse = "A"): number[] {
  const gateCount = uiConfig.gates;
  const [second, first] = tieBreakCourseOrder(startCourse);
  const secondStrokes = courseStrokes(gates, second, gateCount);
  const firstStrokes = courseStrokes(gates, first, gateCount);
  const key = new Array<number>(1 + 2 * gateCount);
  let sum = 0;
  for (let g = gateCount; g >= 1; g--) {
    sum += secondStrokes[g];
    key[1 + gateCount - g] = secondStrokes[g];
    key[1 + 2 * gateCount - g] = firstStrokes[g];
  }
  key[0] = sum;
  return key;
}

/** The mean of each position over all keys, unrounded; empty for no keys. A missing position counts as infinity. */
export function meanTieBreakKey(keys: readonly (readonly number[])[]): number[] {
  if (keys.length === 0) return [];
  return keys[0].map((_, position) => {
    let sum = 0;
    for (const key of keys) sum += key[position] ?? Infinity;
    return sum / keys.length;
  });
}

/** Position by position, smaller better; a key shorter than the other reads infinity past its end. */
export function compareTieBreakKeys(a: readonly number[], b: readonly number[]): TieBreakComparison {
  const length = Math.max(a.length, b.length);
  for (let i = 0; i < length; i++) {
    const x = i < a.length ? a[i] : Infinity;
    const y = i < b.length ? b[i] : Infinity;
    if (x < y) return { order: -1, decidedAt: i };
    if (x > y) return { order: 1, decidedAt: i };
  }
  return { order: 0, decidedAt: null };
}
