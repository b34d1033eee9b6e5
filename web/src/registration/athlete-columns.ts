// The widths of the athlete table's columns on screen, worked out from the athletes it lists (see
// widgets/column-widths.ts): the short columns and the actions as wide as their widest text, so
// that none is ever cut; the names the rest of the table, at least as wide as the widest name up
// to a usual name's width; the medical condition no wider than its cap.
import { parseMatchTypeList } from "../domain/match-types";
import type { Athlete } from "../domain/records";
import { chipsWidth, columnWidths, numberWidth, widest, widestNumber, widestText, type TextStyle } from "../widgets/column-widths";
import { sexLabel } from "./athlete-picker";

/** The headers of the columns shown on screen, in order (the actions are the last). */
export const ATHLETE_HEADERS = {
  place: "ลำดับ",
  name: "ชื่อ",
  age: "อายุ",
  sex: "เพศ",
  province: "จังหวัด",
  phone: "เบอร์โทร",
  types: "ประเภทแข่งขัน",
  medical: "โรคประจำตัว",
  actions: "จัดการ",
} as const;

export type AthleteColumn = keyof typeof ATHLETE_HEADERS;

/** The badge beside a name registered more than once. */
export const DUPLICATE_BADGE = "ชื่อซ้ำ";

/** What a cell shows for an athlete without a phone. */
export const NO_PHONE = "-";

/**
 * The kinds of text of the table: the headers, a cell's text and its padding, a name, a match
 * type's chip and the line of chips, the duplicate badge, the separator between the actions.
 */
export type AthleteText = "head" | "cell" | "name" | "chip" | "chips" | "badge" | "separator";

/** The widest content shown whole in the columns that are capped, in pixels. */
export interface AthleteCaps {
  /** The least width of the names: a usual name is whole in it. */
  name: number;
  medical: number;
}

/**
 * The width in pixels of each column (the name column's the least it takes) for `athletes`, with
 * `duplicates` the ids of those whose names carry the badge and `actions` the texts of the
 * actions cell (edit, separator, delete); `least` is their sum.
 */
export function athleteColumnWidths(
  athletes: readonly Athlete[],
  duplicates: ReadonlySet<string>,
  text: Readonly<Record<AthleteText, TextStyle>>,
  caps: AthleteCaps,
  actions: readonly [string, string, string],
): { widths: Record<AthleteColumn, number>; least: number } {
  const { head, cell } = text;
  const badge = text.badge.measure(DUPLICATE_BADGE) + text.badge.room;
  const types = (matchType: string) => chipsWidth(parseMatchTypeList(matchType), text.chip, text.chips);
  const names = athletes.map((a) => a.name);
  const flagged = athletes.filter((a) => duplicates.has(a.id)).map((a) => a.name);
  const content: Record<AthleteColumn, number> = {
    place: numberWidth(String(athletes.length), cell.measure),
    name: Math.max(widestText(names, text.name.measure), flagged.length > 0 ? widestText(flagged, text.name.measure) + badge : 0),
    age: widestNumber(athletes.map((a) => String(a.age)), cell.measure),
    sex: widestText(athletes.map((a) => sexLabel(a.sex)), cell.measure),
    province: widestText(athletes.map((a) => a.province), cell.measure),
    // Digits but for a rare dash: measured as numbers, much faster than each phone.
    phone: widestNumber(athletes.map((a) => a.phone || NO_PHONE), cell.measure),
    types: widest(new Set(athletes.map((a) => a.matchType)), types),
    medical: widestText(athletes.map((a) => a.medicalCondition), cell.measure),
    actions: cell.measure(actions[0]) + cell.measure(actions[1]) + text.separator.room + cell.measure(actions[2]),
  };
  return columnWidths(ATHLETE_HEADERS, content, head, cell, caps);
}
