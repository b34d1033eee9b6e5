import { describe, expect, it } from "vitest";
import {
  BODY_HEIGHT,
  SHEET_HEIGHT,
  SHEET_WIDTH,
  footerGap,
  gateWidth,
  rowCount,
  rowHeight,
  sheetsOf,
  signatureNames,
  tallyDrawing,
  tallyMeasures,
  type ScoreCardPlayer,
} from "./score-card-geometry";

const players = (...names: string[][]): ScoreCardPlayer[] => names.map((n) => ({ names: n, note: "" }));

describe("sheet measures", () => {
  it("leaves 153 mm of a 285 × 198 sheet to the body rows", () => {
    expect([SHEET_WIDTH, SHEET_HEIGHT, BODY_HEIGHT]).toEqual([285, 198, 153]);
  });

  it.each([
    // minRows, players, rows, row height, tally box, box text, space above the boxes: the boxes
    // end at the bottom of the cell, inside its 0.35 border.
    [5, 5, 5, 30.6, 6.5, 4.03, 10.75],
    [5, 3, 5, 30.6, 6.5, 4.03, 10.75],
    [4, 3, 4, 32.5, 6.5, 4.03, 12.65],
    [1, 1, 1, 32.5, 6.5, 4.03, 12.65],
    [5, 10, 10, 15.3, 3.672, 2.27664, 3.934],
    [5, 12, 12, 12.75, 3.06, 1.8972, 3.22],
  ])(
    "minRows %i with %i players: %i rows of %f, boxes %f with text %f, %f above them",
    (min, count, rows, height, box, font, spacer) => {
      expect(rowCount(min, count)).toBe(rows);
      expect(rowHeight(rows)).toBeCloseTo(height, 10);
      const tally = tallyMeasures(rowHeight(rows));
      expect(tally.box).toBeCloseTo(box, 10);
      expect(tally.fontSize).toBeCloseTo(font, 10);
      expect(tally.spacer).toBeCloseTo(spacer, 10);
    },
  );

  it("fits every row count on one landscape page", () => {
    // Header band 15, head row 9 and footer band 17 leave the rows at most 198 - 4 in all.
    for (let rows = 1; rows <= 60; rows++) {
      expect(15 + 9 + rows * rowHeight(rows) + 17).toBeLessThanOrEqual(194 + 1e-9);
    }
  });

  it.each([
    ["A", ["A", "B"]],
    ["B", ["B", "A"]],
  ])("a group starting on %s prints its courses in the order %o, the grand total on sheet 2", (start, courses) => {
    expect(sheetsOf(start)).toEqual([
      { course: courses[0], sheetNo: 1, showGrandTotal: false },
      { course: courses[1], sheetNo: 2, showGrandTotal: true },
    ]);
  });
});

describe("tally drawing of a row's gates", () => {
  it.each([
    [12, false, 233 / 12],
    [12, true, 220 / 12],
    [9, false, 233 / 9],
  ])("%i gates, grand total %s: each gate %f wide", (gates, grand, width) => {
    expect(gateWidth(gates, grand)).toBeCloseTo(width, 10);
  });

  // Where each figure of a line lands: the first at x, each next one a pitch further on.
  const glyphs = (text: { text: string; x: number; pitch: number }) => [...text.text].map((digit, i) => ({ digit, x: text.x + i * text.pitch }));

  it.each([
    [30.6, 12, false],
    [12.75, 12, true],
    [32.5, 9, false],
  ])("a row of %f with %i gates (grand total %s) numbers every box in its middle", (row, gates, grand) => {
    const gate = gateWidth(gates, grand);
    const drawing = tallyDrawing(row, gates, gate);
    const { box, spacer } = tallyMeasures(row);
    expect([drawing.width, drawing.height]).toEqual([+(gates * gate).toFixed(3), +(row - 0.35).toFixed(3)]);
    // The boxes of gate g: a quarter of the cell inside its borders each, under the empty space.
    const quarter = (gate - 0.35) / 4;
    const middleOf = (g: number, q: number) => g * gate + 0.175 + q * quarter + (q > 0 ? 0.1 : 0) + quarter / 2;
    const rowMiddle = (r: number) => spacer + r * box + 0.1 + box / 2;
    const [first, second, nines, ones, zeros] = drawing.texts;
    for (const [line, digits, r] of [[first, "1234", 0], [second, "5678", 1]] as const) {
      expect(line.anchor).toBe("middle");
      expect(line.y).toBeCloseTo(rowMiddle(r), 2);
      glyphs(line).forEach(({ digit, x }, i) => {
        expect(digit).toBe(digits[i % 4]);
        expect(Math.abs(x - middleOf(Math.floor(i / 4), i % 4))).toBeLessThanOrEqual(0.15);
      });
    }
    // 9 in the first box of the last row, 10 in the second: its 1 ends and its 0 begins in the middle.
    for (const [line, digit, q, anchor] of [[nines, "9", 0, "middle"], [ones, "1", 1, "end"], [zeros, "0", 1, "start"]] as const) {
      expect([line.anchor, line.y]).toEqual([anchor, +rowMiddle(2).toFixed(3)]);
      glyphs(line).forEach(({ digit: d, x }, g) => {
        expect(d).toBe(digit);
        expect(x).toBeCloseTo(middleOf(g, q), 2);
      });
    }
    // A shaded total, three lines across and three up in every gate; a border between gates.
    expect(drawing.shades.match(/M/g)).toHaveLength(gates);
    expect(drawing.lines.match(/M/g)).toHaveLength(6 * gates);
    expect(drawing.borders.match(/M/g)).toHaveLength(gates - 1);
  });
});

describe("signature names", () => {
  it.each([
    [
      "5 players, 5 rows",
      players(["ก"], ["ข"], ["ค"], ["ง"], ["จ"]),
      5,
      1,
      ["ก", "ข", "ค", "ง", "จ", "ผู้บันทึกคะแนน", "ผู้ตัดสิน / กรรมการ"],
      4,
    ],
    [
      "3 players, 5 rows: numbered placeholders",
      players(["ก"], ["ข"], ["ค"]),
      5,
      1,
      ["ก", "ข", "ค", "ผู้เล่นคนที่ 4", "ผู้เล่นคนที่ 5", "ผู้บันทึกคะแนน", "ผู้ตัดสิน / กรรมการ"],
      4,
    ],
    [
      "3 pairs, 4 rows: the pair placeholder twice",
      players(["ก", "ข"], ["ค", "ง"], ["จ", "ฉ"]),
      4,
      2,
      ["ก", "ข", "ค", "ง", "จ", "ฉ", "ผู้เล่นคู่ที่ 4", "ผู้เล่นคู่ที่ 4", "ผู้บันทึกคะแนน", "ผู้ตัดสิน / กรรมการ"],
      2,
    ],
    [
      "a player row without names counts as empty",
      players(["ก"], []),
      2,
      1,
      ["ก", "ผู้เล่นคนที่ 2", "ผู้บันทึกคะแนน", "ผู้ตัดสิน / กรรมการ"],
      4,
    ],
  ])("%s", (_name, list, rows, perRow, names, gap) => {
    const signed = signatureNames(list, rows, perRow);
    expect(signed).toEqual(names);
    expect(footerGap(signed.length)).toBe(gap);
  });
});
