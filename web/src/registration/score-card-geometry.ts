// The measures of the printed score cards, all in millimetres: an A4 landscape sheet per group
// and course whose body rows shrink with their number so that a sheet always fits one page.

import type { PageLayout } from "../paper/page-layout";

/** One printed row: one player, or both players of a pair. */
export interface ScoreCardPlayer {
  names: string[];
  note: string;
}

export interface ScoreCardGroup {
  label: string;
  startCourse: string;
  players: ScoreCardPlayer[];
}

export const PAPER_WIDTH = 297;
export const PAPER_HEIGHT = 210;
export const PAGE_MARGIN = 6;
/** The paper of the score cards. */
export const CARDS_PAGE: PageLayout = { orientation: "landscape", margin: PAGE_MARGIN };
export const SHEET_WIDTH = PAPER_WIDTH - 2 * PAGE_MARGIN; // 285
export const SHEET_HEIGHT = PAPER_HEIGHT - 2 * PAGE_MARGIN; // 198
export const HEADER_HEIGHT = 15;
export const HEAD_ROW_HEIGHT = 9;
export const FOOTER_HEIGHT = 17;
export const SPARE_HEIGHT = 4;
/** Height left for the body rows: 153. */
export const BODY_HEIGHT = SHEET_HEIGHT - HEADER_HEIGHT - HEAD_ROW_HEIGHT - FOOTER_HEIGHT - SPARE_HEIGHT;
export const MAX_TALLY_BOX = 6.5;
/** 13 + 3 × 6.5 */
export const MAX_ROW_HEIGHT = 32.5;

/** The table's cell border, collapsed: half of it lies inside each of the two cells it parts. */
export const CELL_BORDER_WIDTH = 0.35;
export const CELL_BORDER = `${CELL_BORDER_WIDTH}mm solid #111`;
export const DOTTED_LINE = "0.3mm dotted #333";

export const SCORER_LABEL = "ผู้บันทึกคะแนน";
export const REFEREE_LABEL = "ผู้ตัดสิน / กรรมการ";

/** The CSS length of a number of millimetres. */
export function mm(value: number): string {
  return `${value}mm`;
}

/** The two sheets of a group: its start course first (sheet 1), then the other with the grand total. */
export function sheetsOf(startCourse: string): { course: "A" | "B"; sheetNo: 1 | 2; showGrandTotal: boolean }[] {
  const [first, second]: ("A" | "B")[] = startCourse === "A" ? ["A", "B"] : ["B", "A"];
  return [
    { course: first, sheetNo: 1, showGrandTotal: false },
    { course: second, sheetNo: 2, showGrandTotal: true },
  ];
}

export function rowCount(minRows: number, players: number): number {
  return Math.max(minRows, players);
}

/** 153 shared by the rows, at most 32.5 each (5 rows: 30.6; 4 rows: 32.5; 10 rows: 15.3). */
export function rowHeight(rows: number): number {
  return rows > 0 ? Math.min(MAX_ROW_HEIGHT, BODY_HEIGHT / rows) : MAX_ROW_HEIGHT;
}

/**
 * The height inside a body cell: the row height less its share of the borders above and below.
 * Contents of exactly this height leave the row at its own height, borders included.
 */
export function cellInnerHeight(row: number): number {
  return row - CELL_BORDER_WIDTH;
}

export interface TallyMeasures {
  /** Height of one tally box (and its line height). */
  box: number;
  fontSize: number;
  /** Empty space above the three rows of boxes, which end at the bottom of the cell. */
  spacer: number;
}

export function tallyMeasures(row: number): TallyMeasures {
  const box = Math.min(MAX_TALLY_BOX, row * 0.24);
  return { box, fontSize: Math.min(4.2, box * 0.62), spacer: Math.max(0, cellInnerHeight(row) - 3 * box) };
}

/** The widths of the table's columns other than the gates: "No.", the names and each total. */
export const NUMBER_COLUMN = 7;
export const NAME_COLUMN = 32;
export const TOTAL_COLUMN = 13;

/** The width of one gate's column: the gates share what the other columns leave of the sheet. */
export function gateWidth(gates: number, showGrandTotal: boolean): number {
  const others = NUMBER_COLUMN + NAME_COLUMN + TOTAL_COLUMN * (showGrandTotal ? 2 : 1);
  return (SHEET_WIDTH - others) / Math.max(1, gates);
}

const TALLY_LINE_WIDTH = 0.2;

/**
 * A line of the tally boxes' numbers across the gates: its first glyph's `anchor` (its middle,
 * end or start) at `x`, the glyph after it `pitch` further on, and so on; all of them centred
 * on `y` across.
 */
export interface TallyText {
  text: string;
  x: number;
  y: number;
  pitch: number;
  anchor: "middle" | "end" | "start";
}

/**
 * The tally boxes of every gate of a body row, as one drawing, in millimetres from the left edge
 * of the first gate's column (the middle of the cell border there) and the top of the row's
 * cells inside their borders. In each gate's cell, inside its borders: an empty space above
 * three rows of four boxes of height `box`, at the bottom of the cell, numbered 1 to 10, and a
 * box two columns wide for the gate's total, shaded. Each box has the tally line on its top and
 * left edges, but boxes 1, 5 and 9, whose left edge is the cell border. The cell borders between
 * the gates belong to the drawing too (a row's gates are one cell), 0.35 wide on the columns'
 * edges. The numbers are a few lines of evenly spaced figures across all the gates, each line
 * one run of text (the figures are all as wide): 1 to 4, 5 to 8, the 9s, and the 1s and 0s of
 * the 10s, which meet in the middle of their box. A figure of the first two lines stands off
 * its box's middle by at most 0.15, as its box's lines do not part a gate evenly.
 */
export interface TallyDrawing {
  width: number;
  height: number;
  fontSize: number;
  /** The tally lines (0.2 wide), as path data. */
  lines: string;
  /** The cell borders between the gates (0.35 wide), as path data. */
  borders: string;
  /** The shaded total boxes, as path data. */
  shades: string;
  texts: TallyText[];
}

const round = (value: number) => Math.round(value * 1000) / 1000;

export function tallyDrawing(row: number, gates: number, gate: number): TallyDrawing {
  const { box, fontSize, spacer } = tallyMeasures(row);
  const height = cellInnerHeight(row);
  const half = CELL_BORDER_WIDTH / 2;
  const inner = gate - CELL_BORDER_WIDTH;
  const quarter = inner / 4;
  const line = TALLY_LINE_WIDTH / 2;
  let lines = "";
  let borders = "";
  let shades = "";
  for (let g = 0; g < gates; g++) {
    const left = g * gate + half;
    if (g > 0) borders += `M${round(g * gate)} 0V${round(height)}`;
    shades += `M${round(left + 2 * quarter)} ${round(spacer + 2 * box)}h${round(2 * quarter)}v${round(box)}h${round(-2 * quarter)}z`;
    for (let r = 0; r < 3; r++) lines += `M${round(left)} ${round(spacer + r * box + line)}h${round(inner)}`;
    for (let q = 1; q < 4; q++) {
      lines += `M${round(left + q * quarter + line)} ${round(spacer)}v${round((q === 3 ? 2 : 3) * box)}`;
    }
  }
  // The middle of box q of the first gate, inside its lines (right of its left line).
  const middle = (q: number) => half + q * quarter + (q > 0 ? line : 0) + quarter / 2;
  const across = (r: number) => round(spacer + r * box + line + box / 2);
  // The four boxes of a row a quarter of a gate apart, placed where they stand off least.
  const first = round((middle(0) + middle(1) + middle(2) + middle(3)) / 4 - (1.5 * gate) / 4);
  const texts: TallyText[] = [
    { text: "1234".repeat(gates), x: first, y: across(0), pitch: round(gate / 4), anchor: "middle" },
    { text: "5678".repeat(gates), x: first, y: across(1), pitch: round(gate / 4), anchor: "middle" },
    { text: "9".repeat(gates), x: round(middle(0)), y: across(2), pitch: round(gate), anchor: "middle" },
    { text: "1".repeat(gates), x: round(middle(1)), y: across(2), pitch: round(gate), anchor: "end" },
    { text: "0".repeat(gates), x: round(middle(1)), y: across(2), pitch: round(gate), anchor: "start" },
  ];
  return { width: round(gates * gate), height: round(height), fontSize, lines, borders, shades, texts };
}

/**
 * The names under the footer's signature lines: each row's player names, or for a row without
 * a player `namesPerRow` placeholders with the row number; then the scorer and the referee.
 */
export function signatureNames(players: readonly ScoreCardPlayer[], rows: number, namesPerRow: number): string[] {
  const names: string[] = [];
  for (let i = 0; i < rows; i++) {
    const player = players[i];
    if (player && player.names.length > 0) {
      names.push(...player.names);
    } else {
      const placeholder = namesPerRow > 1 ? `ผู้เล่นคู่ที่ ${i + 1}` : `ผู้เล่นคนที่ ${i + 1}`;
      for (let k = 0; k < namesPerRow; k++) names.push(placeholder);
    }
  }
  names.push(SCORER_LABEL, REFEREE_LABEL);
  return names;
}

/** The gap between signature columns: narrower when more than 6 players sign. */
export function footerGap(signatureCount: number): number {
  const players = signatureCount - 2;
  return players > 6 ? 2 : 4;
}
