// Course arithmetic: gate numbers, strokes against par, rounded means, the start course of a sex.

import { uiConfig } from "./config";
import type { Tournament } from "./records";

/** 1, 2, ..., gates. */
export function gateNumbers(): number[] {
  return Array.from({ length: uiConfig.gates }, (_, i) => i + 1);
}

export function toVsPar(strokes: number): number {
  return strokes - uiConfig.coursePar;
}

export function fromVsPar(difference: number): number {
  return difference + uiConfig.coursePar;
}

/**
 * Rounds to the nearest hundredth, halves toward positive infinity. The value
 * is scaled and trimmed to 15 significant digits first, so a decimal half such
 * as 1.005 (stored a hair below) still rounds up as it reads.
 */
export function roundToHundredth(value: number): number {
  const scaled = Number((value * 100).toPrecision(15));
  return Math.round(scaled) / 100 + 0; // + 0 turns -0 into 0
}

/** "E" at par, "+2" over, "-3" under; hundredths at most, no trailing zeros. */
export function formatVsPar(strokes: number): string {
  // The course par is a whole number, so rounding the strokes before taking the
  // par off gives the same hundredths while keeping the subtraction's binary
  // noise (47.995 - 48 is a hair below -0.005) out of the half-way decision.
  const difference = roundToHundredth(toVsPar(roundToHundredth(strokes)));
  if (difference === 0) return "E";
  return difference > 0 ? `+${difference}` : String(difference);
}

/**
 * The mean rounded to hundredths (halves up); 0 for no values. A whole-number sum (stroke
 * totals, practice scores) is worked out in whole hundredths, exactly and without the text
 * round trip of roundToHundredth: floor((200 × sum + n) / 2n) is the mean × 100 rounded half up.
 */
export function roundedMean(values: readonly number[]): number {
  const n = values.length;
  if (n === 0) return 0;
  let sum = 0;
  for (const value of values) sum += value;
  const doubled = 200 * sum + n;
  if (Number.isSafeInteger(doubled)) return Math.floor(doubled / (2 * n)) / 100 + 0;
  return roundToHundredth(sum / n);
}

/** The start course of a sex in the tournament: the men's for "male", else the women's; "A" when unset. */
export function startCourseOf(
  tournament: Pick<Tournament, "startCourseMale" | "startCourseFemale"> | null | undefined,
  sex: string | null | undefined,
): string {
  if (!tournament) return "A";
  return (sex === "male" ? tournament.startCourseMale : tournament.startCourseFemale) || "A";
}
