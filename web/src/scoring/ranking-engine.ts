// Orders loaded score cards into standings: the generic ranker with its tie notes, the day
// ranking of individuals (net of an optional handicap), the cumulative ranking over every match
// day, and the day ranking of pairs. Fewer strokes are better everywhere. Every function returns
// new lists and records and leaves its inputs as they were.

import { roundedMean } from "../domain/course";
import type { Athlete, MatchResult, Team } from "../domain/records";
import { athleteCardsOn, pairCardsOn } from "./card-finders";
import { completeCourses, isCardComplete } from "./card-status";
import { compareThai } from "./thai-collation";
import { compareTieBreakKeys, firstKeyDifference, meanTieBreakKey, tieBreakKey, tieBreakStepLabel } from "./tie-break";

/** A ranked entry: the caller's row unchanged, and how it was separated from an equal neighbour. */
export interface RankedRow<T> {
  row: T;
  tieNote: string | null;
}

export interface CumulativeRow {
  athlete: Athlete;
  /** Match date to the total of the athlete's complete card of that date. */
  byDate: Map<string, number>;
  gamesPlayed: number;
  /** The mean of the totals rounded to hundredths; null without a complete card. */
  average: number | null;
  best: number | null;
  /** The mean of the complete cards' tie-break keys; empty without a complete card. */
  tieKey: number[];
}

export interface DailyRow {
  athlete: Athlete;
  result: MatchResult;
  handicap: number | null;
  /** The card total minus the handicap (none counts as 0). */
  net: number;
}

export interface PairRow {
  pair: Team;
  result: MatchResult;
}

export const TIED_AT_EVERY_GATE = "เสมอทุกเกท";
export const DECIDED_AT = "ตัดสินที่";

interface Entry<T> {
  row: T;
  score: number | null;
  key: readonly number[];
  completeness: number;
}

function compareEntries<T>(p: Entry<T>, q: Entry<T>): number {
  if (p.score === null || q.score === null) {
    if (p.score === q.score) return 0;
    return p.score === null ? 1 : -1;
  }
  if (p.completeness !== q.completeness) return p.completeness > q.completeness ? -1 : 1;
  if (p.score !== q.score) return p.score < q.score ? -1 : 1;
  return Math.sign(firstKeyDifference(p.key, q.key));
}

/** The note of the entry at `i`: against the first neighbour (before, then after) with the same score and completeness. */
function tieNoteAt<T>(sorted: readonly Entry<T>[], i: number, startCourseOfRow: (row: T) => string): string | null {
  const entry = sorted[i];
  if (entry.score === null) return null;
  const neighbour = [sorted[i - 1], sorted[i + 1]].find(
    (other) => other !== undefined && other.score === entry.score && other.completeness === entry.completeness,
  );
  if (neighbour === undefined) return null;
  const { decidedAt } = compareTieBreakKeys(entry.key, neighbour.key);
  if (decidedAt === null) return TIED_AT_EVERY_GATE;
  return DECIDED_AT + tieBreakStepLabel(decidedAt, startCourseOfRow(entry.row));
}

/**
 * Ranks rows: scored rows before unscored ones, then the more complete first, then the smaller
 * score, then the better tie-break key; rows equal under every rule keep their input order.
 * Score, key and completeness are read once per row. The rank of an entry is its position + 1.
 */
export function rankRows<T>(
  rows: readonly T[],
  scoreOf: (row: T) => number | null,
  keyOf: (row: T) => readonly number[],
  startCourseOfRow: (row: T) => string = () => "A",
  completenessOf: (row: T) => number = () => 0,
): RankedRow<T>[] {
  const entries: Entry<T>[] = rows.map((row) => ({
    row,
    score: scoreOf(row) ?? null,
    key: keyOf(row),
    completeness: completenessOf(row),
  }));
  entries.sort(compareEntries); // stable: equal rows stay in input order
  return entries.map((entry, i) => ({ row: entry.row, tieNote: tieNoteAt(entries, i, startCourseOfRow) }));
}

/**
 * The "hat" format's ranking over all match days: the athletes of the sex in Thai name order,
 * each ranked by the rounded mean of its complete cards' totals, ties by the mean key. Athletes
 * without a complete card come last, in name order.
 */
export function rankCumulative(
  athletes: readonly Athlete[],
  cards: readonly MatchResult[],
  sex: string,
  startCourse: string,
): RankedRow<CumulativeRow>[] {
  const completeCards = new Map<string, MatchResult[]>();
  for (const card of cards) {
    if (!isCardComplete(card.gates)) continue;
    const list = completeCards.get(card.athleteId);
    if (list) list.push(card);
    else completeCards.set(card.athleteId, [card]);
  }
  const rows = athletes
    .filter((athlete) => athlete.sex === sex)
    .sort((p, q) => compareThai(p.name, q.name))
    .map((athlete): CumulativeRow => {
      const own = completeCards.get(athlete.id) ?? [];
      const byDate = new Map<string, number>();
      for (const card of own) byDate.set(card.matchDate, card.total);
      const totals = [...byDate.values()];
      return {
        athlete,
        byDate,
        gamesPlayed: totals.length,
        average: totals.length > 0 ? roundedMean(totals) : null,
        best: totals.length > 0 ? Math.min(...totals) : null,
        tieKey: meanTieBreakKey(own.map((card) => tieBreakKey(card.gates, startCourse))),
      };
    });
  return rankRows(
    rows,
    (row) => row.average,
    (row) => row.tieKey,
    () => startCourse,
  );
}

/**
 * One match day of individuals: each athlete of the sex with a card that day (the first one),
 * ranked by net score inside groups of equal completeness, the two-course cards first.
 * Athletes without a card that day are left out.
 */
export function rankDaily(
  athletes: readonly Athlete[],
  cards: readonly MatchResult[],
  sex: string,
  date: string,
  startCourse: string,
  handicapOf: (athleteId: string) => number | null | undefined = () => null,
): RankedRow<DailyRow>[] {
  const cardOf = athleteCardsOn(cards, date);
  const rows: DailyRow[] = [];
  for (const athlete of athletes) {
    if (athlete.sex !== sex) continue;
    const result = cardOf.get(athlete.id);
    if (result === undefined) continue;
    const handicap = handicapOf(athlete.id) ?? null;
    rows.push({ athlete, result, handicap, net: result.total - (handicap ?? 0) });
  }
  return rankRows(
    rows,
    (row) => row.net,
    (row) => tieBreakKey(row.result.gates, startCourse),
    () => startCourse,
    (row) => completeCourses(row.result.gates).length,
  );
}

/** One match day of pairs by their shared card's total; pairs without a card that day are left out. */
export function rankPairs(
  pairs: readonly Team[],
  cards: readonly MatchResult[],
  eventKey: string,
  date: string,
  startCourse: string,
): RankedRow<PairRow>[] {
  const cardOf = pairCardsOn(cards, eventKey, date);
  const rows: PairRow[] = [];
  for (const pair of pairs) {
    const result = cardOf.get(pair.id);
    if (result !== undefined) rows.push({ pair, result });
  }
  return rankRows(
    rows,
    (row) => row.result.total,
    (row) => tieBreakKey(row.result.gates, startCourse),
    () => startCourse,
    (row) => completeCourses(row.result.gates).length,
  );
}
