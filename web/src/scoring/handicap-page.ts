// The handicap page's figures and texts: the score grid built from the practice rounds, one row
// per athlete with games played, average and handicap, and what a game cell shows and commits
// in either entry mode.

import { uiConfig } from "../domain/config";
import { formatVsPar, fromVsPar, roundedMean, toVsPar } from "../domain/course";
import type { Athlete, PracticeRound } from "../domain/records";
import { gapToBest, handicapForDifference } from "./handicaps";

export type HandicapSex = "male" | "female";
/** "stroke": cells hold the game's strokes; "vsPar": the strokes against the course par. */
export type EntryMode = "stroke" | "vsPar";

export const isHandicapSex = (value: unknown): value is HandicapSex => value === "male" || value === "female";
export const isEntryMode = (value: unknown): value is EntryMode => value === "stroke" || value === "vsPar";

/** The local-storage keys of the page's two settings. */
export const genderKey = (tournamentId: string) => `handicap:${tournamentId}:gender`;
export const modeKey = (tournamentId: string) => `handicap:${tournamentId}:mode`;

export const PAGE_TITLE = "แฮนดิแคป";
export const ADD_GAME = "+ เพิ่มเกม";
export const NO_TOURNAMENT =
  'กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อนบันทึกคะแนน (แถบด้านบน → "จัดการ")';

export function sexText(sex: HandicapSex): string {
  return sex === "male" ? "ชาย" : "หญิง";
}

/** The title of the print, the export and the table's sheet. */
export function handicapTitle(sex: HandicapSex): string {
  return PAGE_TITLE + sexText(sex);
}

export function modeSubtitle(mode: EntryMode): string {
  return mode === "stroke" ? "คะแนนแบบ Stroke" : "คะแนนเทียบพาร์";
}

export function helpText(): string {
  return (
    `บันทึกคะแนนเป็นเกม ๆ กด "${ADD_GAME}" เพื่อเปิดเกมใหม่ ค่าเฉลี่ยคิดจากทุกเกมที่ลงคะแนนไว้ — ` +
    `โหมด Stroke กรอกจำนวนตีรวม, โหมด vs Par กรอกส่วนต่างจากพาร์ (พาร์สนาม ${uiConfig.coursePar} = ` +
    `${uiConfig.gates} ประตู × พาร์ ${uiConfig.gatePar}) บันทึกอัตโนมัติเมื่อออกจากช่อง ล้างช่องว่างเพื่อลบคะแนน`
  );
}

export function noAthletesText(sex: HandicapSex): string {
  return `ยังไม่มีนักกีฬา${sexText(sex)} — เพิ่มได้ที่หน้าลงทะเบียน`;
}

/** Athlete id to game number to score. */
export type ScoreGrid = ReadonlyMap<string, ReadonlyMap<number, number>>;

/** The grid of the stored rounds (a later row of one athlete and game wins) and the number of game columns. */
export function gridFromRounds(rounds: readonly PracticeRound[]): { grid: ScoreGrid; gameCount: number } {
  const grid = new Map<string, Map<number, number>>();
  let gameCount = 1;
  for (const round of rounds) {
    let games = grid.get(round.athleteId);
    if (!games) grid.set(round.athleteId, (games = new Map()));
    games.set(round.roundNumber, round.score);
    gameCount = Math.max(gameCount, round.roundNumber);
  }
  return { grid, gameCount };
}

/** The grid with one score set (a number) or removed (null). */
export function withScore(grid: ScoreGrid, athleteId: string, game: number, score: number | null): ScoreGrid {
  const next = new Map(grid);
  const games = new Map(grid.get(athleteId));
  if (score === null) games.delete(game);
  else games.set(game, score);
  next.set(athleteId, games);
  return next;
}

export interface HandicapRow {
  athlete: Athlete;
  /** Games played among games 1 to the game count. */
  played: number;
  average: number | null;
  handicap: number | null;
}

/**
 * The athletes of the sex in the order given, sorted stably by average (smallest first, those
 * without one last), each with the games 1 to `gameCount` it has scores for, their rounded mean,
 * and the handicap of its gap to the best average of these rows.
 */
export function handicapRows(
  athletes: readonly Athlete[],
  grid: ScoreGrid,
  gameCount: number,
  sex: HandicapSex,
): HandicapRow[] {
  const rows = athletes
    .filter((athlete) => athlete.sex === sex)
    .map((athlete) => {
      const games = grid.get(athlete.id);
      const scores: number[] = [];
      for (let game = 1; game <= gameCount; game++) {
        const score = games?.get(game);
        if (score !== undefined) scores.push(score);
      }
      return { athlete, played: scores.length, average: scores.length > 0 ? roundedMean(scores) : null };
    });
  const averages = rows.flatMap((row) => (row.average === null ? [] : [row.average]));
  const best = averages.length > 0 ? Math.min(...averages) : null;
  const byAverage = (a: { average: number | null }, b: { average: number | null }) =>
    (a.average ?? Number.POSITIVE_INFINITY) - (b.average ?? Number.POSITIVE_INFINITY) || 0;
  return rows.sort(byAverage).map((row) => ({
    ...row,
    handicap: row.average === null || best === null ? null : handicapForDifference(gapToBest(row.average, best)),
  }));
}

/** What the average cell shows. */
export function averageText(average: number | null, mode: EntryMode): string {
  if (average === null) return "-";
  return mode === "stroke" ? String(average) : formatVsPar(average);
}

/** What a game cell shows for its stored score: empty without one. */
export function cellText(stored: number | undefined, mode: EntryMode): string {
  if (stored === undefined) return "";
  return String(mode === "stroke" ? stored : toVsPar(stored));
}

export type CellCommit = { kind: "none" } | { kind: "delete" } | { kind: "set"; score: number };

/**
 * What leaving a game cell does with its text: an empty cell deletes a stored score; a number
 * (taken against par in mode "vsPar") that differs from the stored score is set; anything else
 * changes nothing. A number with a fraction is set as it is, and the command refuses it.
 */
export function commitOf(text: string, stored: number | undefined, mode: EntryMode): CellCommit {
  const trimmed = text.trim();
  if (trimmed === "") return stored === undefined ? { kind: "none" } : { kind: "delete" };
  const value = Number(trimmed);
  if (!Number.isFinite(value)) return { kind: "none" };
  const score = mode === "stroke" ? value : fromVsPar(value);
  return score === stored ? { kind: "none" } : { kind: "set", score };
}
