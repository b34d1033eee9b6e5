// The widths of the handicap table's columns on screen, worked out from its rows (see
// widgets/column-widths.ts): the numbers and the game fields as wide as their widest content or
// header, so that none is cut; the names the rest of the table, at least as wide as the widest
// name up to a usual name's width.
import { columnWidth, columnWidths, numberWidth, widestNumber, widestText, type TextStyle } from "../widgets/column-widths";
import { averageText, type EntryMode, type HandicapRow } from "./handicap-page";

/** The headers of the columns other than the games. */
export const HANDICAP_HEADERS = {
  place: "ลำดับ",
  name: "ชื่อ",
  played: "เล่นแล้ว",
  average: "ค่าเฉลี่ย",
  handicap: "HCP",
} as const;

export type HandicapColumn = keyof typeof HANDICAP_HEADERS;

/** The header of a game's column. */
export const gameHeader = (game: number) => `เกม ${game}`;

/** What the handicap cell shows. */
export const handicapText = (handicap: number | null) => (handicap === null ? "-" : String(handicap));

/** The kinds of text of the table: the headers, a cell's text and padding, a game cell's padding, the handicap. */
export type HandicapText = "head" | "cell" | "game" | "strong";

/**
 * The width in pixels of each column (the name column's the least it takes) and of each game's
 * column for `rows` in `mode`; `least` is their sum. `nameCap` is the widest name shown whole,
 * `field` the width of a game's number field.
 */
export function handicapColumnWidths(
  rows: readonly HandicapRow[],
  games: readonly number[],
  mode: EntryMode,
  text: Readonly<Record<HandicapText, TextStyle>>,
  { nameCap, field }: { nameCap: number; field: number },
): { widths: Record<HandicapColumn, number>; games: number[]; least: number } {
  const { head, cell, strong } = text;
  const content: Record<HandicapColumn, number> = {
    place: numberWidth(String(rows.length), cell.measure),
    name: widestText(rows.map((row) => row.athlete.name), cell.measure),
    played: widestNumber(rows.map((row) => String(row.played)), cell.measure),
    average: widestNumber(rows.map((row) => averageText(row.average, mode)), cell.measure),
    handicap: widestNumber(rows.map((row) => handicapText(row.handicap)), strong.measure),
  };
  const { widths, least } = columnWidths(HANDICAP_HEADERS, content, head, cell, { name: nameCap });
  const gameWidths = games.map((game) =>
    columnWidth({ head: head.measure(gameHeader(game)), headRoom: head.room, widest: field, room: text.game.room }),
  );
  return { widths, games: gameWidths, least: gameWidths.reduce((sum, width) => sum + width, least) };
}
