// Handicaps of the "hat" format: strokes an athlete may take off a day's total, by how far the
// athlete's practice average lies behind the best practice average of the same sex.

import { uiConfig } from "../domain/config";
import { roundedMean } from "../domain/course";
import type { Athlete, PracticeRound } from "../domain/records";

/** Athlete id to handicap; athletes without a practice score have no entry. */
export type HandicapMap = Map<string, number>;

const SEXES = ["male", "female"] as const;

/**
 * The handicap of the first configured range holding the gap; a gap above the last range's
 * maximum (the last in list order, whatever its size) takes the last range's handicap; 0 when
 * no range holds it.
 */
export function handicapForDifference(gap: number): number {
  const ranges = uiConfig.handicapRanges;
  const last = ranges[ranges.length - 1];
  if (last !== undefined && gap > last.max) return last.handicap;
  return ranges.find((range) => range.min <= gap && gap <= range.max)?.handicap ?? 0;
}

/**
 * The whole-number gap between an average and the best average (both rounded to hundredths),
 * never below 0, halves rounded up. It is worked out in whole hundredths: 64.1 - 47.6 in
 * floating point is 16.4999…, which would round to 16 instead of 17.
 */
export function gapToBest(average: number, best: number): number {
  const hundredths = Math.round(average * 100) - Math.round(best * 100);
  return Math.floor((Math.max(0, hundredths) + 50) / 100);
}

/**
 * The handicap of every athlete with a practice score, sex by sex: every practice row counts
 * (any game number, repeated games each time), and the gap is measured to the sex's best
 * rounded mean. Athletes of neither sex get no handicap.
 */
export function computeHandicaps(
  athletes: readonly Pick<Athlete, "id" | "sex">[],
  rounds: readonly Pick<PracticeRound, "athleteId" | "score">[],
): HandicapMap {
  const scoresOf = new Map<string, number[]>();
  for (const round of rounds) {
    const scores = scoresOf.get(round.athleteId);
    if (scores) scores.push(round.score);
    else scoresOf.set(round.athleteId, [round.score]);
  }
  const handicaps: HandicapMap = new Map();
  for (const sex of SEXES) {
    const means: [string, number][] = [];
    for (const athlete of athletes) {
      const scores = athlete.sex === sex ? scoresOf.get(athlete.id) : undefined;
      if (scores !== undefined) means.push([athlete.id, roundedMean(scores)]);
    }
    if (means.length === 0) continue;
    const best = Math.min(...means.map(([, mean]) => mean));
    for (const [id, mean] of means) handicaps.set(id, handicapForDifference(gapToBest(mean, best)));
  }
  return handicaps;
}
