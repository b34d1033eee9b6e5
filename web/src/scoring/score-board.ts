// The score board's model: the matrix of stored strokes by date, row and cell, the rows of the
// grid for a match type, each row's totals, and what leaving a cell does with its text.

import { uiConfig } from "../domain/config";
import {
  allMatchTypes,
  eventKeyOf,
  hasMatchType,
  isMultiMemberType,
  parseMatchTypeList,
  scoringKindOf,
} from "../domain/match-types";
import type { Athlete, MatchResult, Team } from "../domain/records";
import { teamNameOf } from "../domain/teams";
import { compareThai } from "./thai-collation";

/** Match date → row key → cell key → value. */
export type Nested<V> = Record<string, Record<string, Record<string, V>>>;
/** The stored strokes of every cell of the tournament. */
export type ScoreMatrix = Nested<number>;

export type SexFilter = "male" | "female" | "all";

/** One line of the grid: an athlete, a team member or a pair. */
export interface ScoreRow {
  key: string;
  name: string;
  note: string | null;
  sex: string | null;
  athleteId: string | null;
  teamId: string | null;
}

export const NO_MATCH_DAYS = "ยังไม่มีวันแข่ง";
export const NO_TEAM = "ยังไม่มีทีม";
export const NO_MEMBERS = "ยังไม่มีสมาชิก";
/** Beside the failure of a save that kept the window open when it was closed. */
export const STAYED_OPEN =
  "หน้าต่างนี้ยังไม่ปิด เพราะบันทึกคะแนนไม่สำเร็จ — ปิดโปรแกรมอื่นที่ใช้ไฟล์ทัวร์นาเมนต์นี้อยู่ แล้วปิดหน้าต่างอีกครั้ง";

/** "A-3": course, "-", gate number. */
export function cellKey(course: string, gate: number): string {
  return `${course}-${gate}`;
}

/** A pair's card by its team id, a team member's by event and athlete, an individual's by athlete. */
export function scoreRowKey(event: string, athleteId: string, teamId: string | null | undefined): string {
  if (teamId) return `pair:${teamId}`;
  return event !== "" ? `${event}:${athleteId}` : athleteId;
}

/** The matrix of the cards as loaded; a card without gates still has its (empty) row. */
export function buildScoreMatrix(cards: readonly MatchResult[]): ScoreMatrix {
  const matrix: ScoreMatrix = {};
  for (const card of cards) {
    const byRow = (matrix[card.matchDate] ??= {});
    const cells = (byRow[scoreRowKey(card.event, card.athleteId, card.teamId)] ??= {});
    for (const gate of card.gates) cells[cellKey(gate.course, gate.gateNumber)] = gate.strokes;
  }
  return matrix;
}

/**
 * A new nested map in which only one cell changed (set, or removed for null); the other dates
 * and rows are the same objects as before, so only the changed row renders again.
 */
export function setNestedCell<V>(map: Nested<V>, date: string, row: string, cell: string, value: V | null): Nested<V> {
  const rows = map[date] ?? {};
  const cells = { ...(rows[row] ?? {}) };
  if (value === null) delete cells[cell];
  else cells[cell] = value;
  return { ...map, [date]: { ...rows, [row]: cells } };
}

export const setMatrixCell: (
  matrix: ScoreMatrix,
  date: string,
  row: string,
  cell: string,
  value: number | null,
) => ScoreMatrix = setNestedCell;

export interface RowTotals {
  a: number;
  b: number;
  total: number;
  /** Every stored cell of the row, whatever its course or gate. */
  filled: number;
}

export function rowTotals(cells: Readonly<Record<string, number>> | undefined): RowTotals {
  let a = 0;
  let b = 0;
  let filled = 0;
  if (cells) {
    filled = Object.keys(cells).length;
    for (let gate = 1; gate <= uiConfig.gates; gate++) {
      a += cells[cellKey("A", gate)] ?? 0;
      b += cells[cellKey("B", gate)] ?? 0;
    }
  }
  return { a, b, total: a + b, filled };
}

/** A sum as the grid shows it: "-" for 0. */
export function sumText(sum: number): string {
  return sum === 0 ? "-" : String(sum);
}

/** "17/24" while a row is partly filled; null when it is empty or full. */
export function filledText(filled: number): string | null {
  const all = 2 * uiConfig.gates;
  return filled > 0 && filled < all ? `${filled}/${all}` : null;
}

export type CellCommit =
  | { kind: "unchanged" }
  | { kind: "refused" }
  | { kind: "delete" }
  | { kind: "set"; strokes: number };

/**
 * What leaving a cell does: nothing when the text says what is stored ("07" over 7 included);
 * an emptied cell deletes the stored gate; a positive number is saved; 0 is refused.
 */
export function cellCommit(text: string, stored: number | undefined): CellCommit {
  const trimmed = text.trim();
  if (trimmed === "") return stored === undefined ? { kind: "unchanged" } : { kind: "delete" };
  const strokes = Number(trimmed);
  if (strokes === stored) return { kind: "unchanged" };
  if (!Number.isFinite(strokes) || strokes <= 0) return { kind: "refused" };
  return { kind: "set", strokes };
}

export function isSexFilter(value: unknown): value is SexFilter {
  return value === "male" || value === "female" || value === "all";
}

export function defaultSexFilter(type: string): SexFilter {
  return isMultiMemberType(type) ? "all" : "male";
}

/** A line of the grid: a score row, or the band that opens a sex in the "all" view. */
export type GridLine = { kind: "row"; row: ScoreRow } | { kind: "band"; label: string; key: string };

export interface ScoreBoardView {
  multi: boolean;
  kind: "individual" | "pair" | "team";
  eventKey: string;
  /** Eligible athletes of each sex, and all of them (the sex filter's counts). */
  counts: { male: number; female: number; all: number };
  lines: GridLine[];
  /** The rows shown (the lines without bands). */
  rows: ScoreRow[];
  /** The line across the grid when no row is shown. */
  emptyText: string | null;
}

function sexWord(sex: string): string {
  return sex === "male" ? "ชาย" : "หญิง";
}

/** The rows of the grid for a match type, a sex filter and a search text. */
export function scoreBoardView(
  athletes: readonly Athlete[],
  teams: readonly Team[],
  type: string,
  filter: SexFilter,
  search: string,
): ScoreBoardView {
  const kind = scoringKindOf(type).kind;
  const eventKey = eventKeyOf(type);
  const multi = isMultiMemberType(type);

  const eligible = athletes.filter((athlete) => hasMatchType(athlete, type));
  const counts = {
    male: eligible.filter((athlete) => athlete.sex === "male").length,
    female: eligible.filter((athlete) => athlete.sex === "female").length,
    all: eligible.length,
  };

  let candidates: ScoreRow[];
  if (kind === "pair") {
    candidates = teams
      .filter((team) => team.matchType === type)
      .sort((p, q) => compareThai(p.name, q.name))
      .map((pair) => ({
        key: `pair:${pair.id}`,
        name: pair.name,
        note: pair.members.length > 0 ? pair.members.map((member) => member.name).join(" / ") : NO_MEMBERS,
        sex: null,
        athleteId: pair.members[0]?.id ?? null,
        teamId: pair.id,
      }));
  } else {
    let chosen = filter === "all" ? eligible : eligible.filter((athlete) => athlete.sex === filter);
    const teamName = (athlete: Athlete) => (multi ? teamNameOf(teams, athlete.id, type) : null);
    if (multi) {
      const keyOf = new Map(chosen.map((athlete) => [athlete.id, teamName(athlete) ?? "zzz"]));
      chosen = [...chosen].sort((p, q) => compareThai(keyOf.get(p.id) as string, keyOf.get(q.id) as string));
    } else if (filter === "all") {
      chosen = [
        ...chosen.filter((athlete) => athlete.sex !== "female"),
        ...chosen.filter((athlete) => athlete.sex === "female"),
      ];
    }
    candidates = chosen.map((athlete) => ({
      key: scoreRowKey(eventKey, athlete.id, null),
      name: athlete.name,
      note: teamName(athlete),
      sex: athlete.sex,
      athleteId: athlete.id,
      teamId: null,
    }));
  }

  const needle = search.trim().toLowerCase();
  const rows =
    needle === ""
      ? candidates
      : candidates.filter(
          (row) => row.name.toLowerCase().includes(needle) || (row.note ?? "").toLowerCase().includes(needle),
        );

  const lines: GridLine[] = [];
  const banded = filter === "all" && !multi;
  let previousSex: string | null = null;
  for (const row of rows) {
    if (banded && row.sex && row.sex !== previousSex) {
      const count = row.sex === "male" ? counts.male : counts.female;
      lines.push({ kind: "band", key: `band:${row.key}`, label: `${sexWord(row.sex)} (${count} คน)` });
    }
    previousSex = row.sex;
    lines.push({ kind: "row", row });
  }

  let emptyText: string | null = null;
  if (rows.length === 0) {
    if (kind === "pair" && candidates.length === 0) emptyText = `ยังไม่มีคู่ ${type} — สร้างคู่ในหน้าลงทะเบียน`;
    else if (candidates.length === 0)
      emptyText = `ยังไม่มีนักกีฬา${filter === "all" ? "" : sexWord(filter)}ที่ลงประเภท ${type}`;
    else emptyText = `ไม่พบนักกีฬาที่ตรงกับ "${search}"`;
  }

  return { multi, kind, eventKey, counts, lines, rows, emptyText };
}

export interface ScoreBoardTabs {
  /** The configured match types, then those that only athletes name. */
  types: string[];
  /** Each type's badge: how many athletes have the type, each athlete once ("12 คน"). */
  badges: Map<string, string>;
}

/**
 * The tabs of the board and their badges, from every athlete of the tournament in one pass:
 * the sex filter, the search and the type shown change neither. Computed once per load.
 */
export function scoreBoardTabs(athletes: readonly Athlete[]): ScoreBoardTabs {
  const counts = new Map<string, number>();
  for (const athlete of athletes)
    for (const type of new Set(parseMatchTypeList(athlete.matchType))) counts.set(type, (counts.get(type) ?? 0) + 1);
  const types = allMatchTypes(athletes);
  return { types, badges: new Map(types.map((type) => [type, `${counts.get(type) ?? 0} คน`])) };
}

/** The error shown when a cell of a pair without members is left. */
export function pairWithoutMembersText(name: string): string {
  return `${name} ยังไม่มีสมาชิก — เพิ่มสมาชิกในหน้าลงทะเบียนก่อน`;
}

export function deleteMatchDayQuestion(date: string): string {
  return `ลบวันแข่ง "${date}" และคะแนนทั้งหมดของวันนี้?`;
}

/** The date to keep selected after a load: the stored one when it is still a match day, else the first. */
export function keptDate(selected: string, days: readonly string[]): string {
  return days.includes(selected) ? selected : (days[0] ?? "");
}

/** A new match day joins the list in text order. */
export function withMatchDay(days: readonly string[], date: string): string[] {
  return [...days, date].sort();
}
