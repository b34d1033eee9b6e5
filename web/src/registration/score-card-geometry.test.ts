import { describe, expect, it } from "vitest";
import {
  BODY_HEIGHT,
  CELL_BORDER_WIDTH,
  FOOTER_HEIGHT,
  HEAD_ROW_HEIGHT,
  HEADER_HEIGHT,
  SHEET_HEIGHT,
  SHEET_WIDTH,
  footerGap,
  rowCount,
  rowHeight,
  sheetsOf,
  signatureNames,
  tallyMeasures,
  type ScoreCardPlayer,
} from "./score-card-geometry";

const players = (...names: string[][]): ScoreCardPlayer[] => names.map((n) => ({ names: n, note: "" }));

describe("sheet measures", () => {
  it("leaves 153 mm of a 285 × 198 sheet to the body rows", () => {
    expect([SHEET_WIDTH, SHEET_HEIGHT, BODY_HEIGHT]).toEqual([285, 198, 153]);
  });

  it.each([
    // minRows, players, rows, row height, tally box, box text
    [5, 5, 5, 30.6, 6.5, 4.03],
    [5, 3, 5, 30.6, 6.5, 4.03],
    [4, 3, 4, 32.5, 6.5, 4.03],
    [1, 1, 1, 32.5, 6.5, 4.03],
    [5, 10, 10, 15.3, 3.672, 2.27664],
    [5, 12, 12, 12.75, 3.06, 1.8972],
  ])("minRows %i with %i players: %i rows of %f, boxes %f with text %f", (min, count, rows, height, box, font) => {
    expect(rowCount(min, count)).toBe(rows);
    expect(rowHeight(rows)).toBeCloseTo(height, 10);
    const tally = tallyMeasures(rowHeight(rows));
    expect(tally.box).toBeCloseTo(box, 10);
    expect(tally.fontSize).toBeCloseTo(font, 10);
    // The boxes end at the bottom of the cell, inside its border.
    expect(tally.spacer).toBeCloseTo(height - CELL_BORDER_WIDTH - 3 * box, 10);
  });

  it("fits every row count on one landscape page", () => {
    for (let rows = 1; rows <= 60; rows++) {
      expect(HEADER_HEIGHT + HEAD_ROW_HEIGHT + rows * rowHeight(rows) + FOOTER_HEIGHT).toBeLessThanOrEqual(
        SHEET_HEIGHT - 4 + 1e-9,
      );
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
