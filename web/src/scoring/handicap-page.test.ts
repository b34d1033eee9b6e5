import { afterEach, describe, expect, it } from "vitest";
import { applyAppConfig, builtInAppConfig } from "../domain/config";
import type { PracticeRound } from "../domain/records";
import { athleteRecord } from "../domain/test-fixtures";
import {
  averageText,
  cellText,
  commitOf,
  gridFromRounds,
  handicapRows,
  handicapTitle,
  helpText,
  noAthletesText,
  withScore,
  type EntryMode,
} from "./handicap-page";

afterEach(() => applyAppConfig(builtInAppConfig()));

const round = (athleteId: string, roundNumber: number, score: number): PracticeRound => ({
  athleteId,
  tournamentId: "t",
  roundNumber,
  score,
});

describe("gridFromRounds", () => {
  it("keeps the later row of one game and counts columns up to the largest game, at least one", () => {
    const { grid, gameCount } = gridFromRounds([round("a", 2, 50), round("a", 2, 47), round("b", 4, 40)]);
    expect(grid.get("a")).toEqual(new Map([[2, 47]]));
    expect(gameCount).toBe(4);
    expect(gridFromRounds([round("a", 0, 40), round("a", -1, 41)]).gameCount).toBe(1);
    expect(gridFromRounds([]).gameCount).toBe(1);
  });

  it("takes a saved or deleted score without touching the grid it came from", () => {
    const { grid } = gridFromRounds([round("a", 1, 50)]);
    const next = withScore(withScore(grid, "a", 2, 44), "a", 1, null);
    expect(next.get("a")).toEqual(new Map([[2, 44]]));
    expect(grid.get("a")).toEqual(new Map([[1, 50]]));
  });
});

describe("handicapRows", () => {
  const athletes = [
    athleteRecord({ id: "none", name: "ไม่มีเกม", sex: "male" }),
    athleteRecord({ id: "slow", name: "ช้า", sex: "male" }),
    athleteRecord({ id: "her", name: "หญิง", sex: "female" }),
    athleteRecord({ id: "best", name: "ดี", sex: "male" }),
    athleteRecord({ id: "tie", name: "เท่า", sex: "male" }),
  ];
  const { grid } = gridFromRounds([
    round("slow", 1, 46),
    round("slow", 2, 47),
    round("best", 1, 40),
    round("best", 0, 10), // not a column of the page: it does not count here
    round("tie", 2, 46.5),
    round("her", 1, 30),
  ]);

  it("sorts by average, keeps equal averages in list order, leaves athletes without games last", () => {
    const rows = handicapRows(athletes, grid, 2, "male");
    expect(rows.map((r) => [r.athlete.id, r.played, r.average, r.handicap])).toEqual([
      ["best", 1, 40, 0],
      ["slow", 2, 46.5, 4], // gap 6.5 rounds up to 7
      ["tie", 1, 46.5, 4],
      ["none", 0, null, null],
    ]);
  });

  it("counts only the games up to the game count and measures the gap within the sex", () => {
    expect(handicapRows(athletes, grid, 1, "male").map((r) => [r.athlete.id, r.average, r.handicap])).toEqual([
      ["best", 40, 0],
      ["slow", 46, 2],
      ["none", null, null],
      ["tie", null, null],
    ]);
    expect(handicapRows(athletes, grid, 1, "female").map((r) => [r.athlete.id, r.handicap])).toEqual([["her", 0]]);
  });
});

describe("cells", () => {
  it.each<[EntryMode, number | null, string]>([
    ["stroke", null, "-"],
    ["stroke", 47.5, "47.5"],
    ["vsPar", 47.5, "-0.5"],
    ["vsPar", 48, "E"],
    ["vsPar", 50.25, "+2.25"],
  ])("in mode %s an average of %s shows %s", (mode, average, text) => {
    expect(averageText(average, mode)).toBe(text);
  });

  it("shows a stored score as strokes or against the course par, and nothing without one", () => {
    expect([cellText(50, "stroke"), cellText(50, "vsPar"), cellText(44, "vsPar"), cellText(undefined, "vsPar")]).toEqual(
      ["50", "2", "-4", ""],
    );
  });

  it.each<[string, number | undefined, EntryMode, ReturnType<typeof commitOf>]>([
    ["", undefined, "stroke", { kind: "none" }],
    ["  ", 45, "stroke", { kind: "delete" }],
    ["45", 45, "stroke", { kind: "none" }],
    ["44", 45, "stroke", { kind: "set", score: 44 }],
    ["-2", undefined, "vsPar", { kind: "set", score: 46 }],
    ["-3", 45, "vsPar", { kind: "none" }],
    ["0", 45, "vsPar", { kind: "set", score: 48 }],
    ["45.5", undefined, "stroke", { kind: "set", score: 45.5 }],
    ["abc", 45, "stroke", { kind: "none" }],
  ])("leaving %j over %s in mode %s: %j", (text, stored, mode, commit) => {
    expect(commitOf(text, stored, mode)).toEqual(commit);
  });

  it("takes the course par of the configuration", () => {
    applyAppConfig({ ...builtInAppConfig(), gates: 9, gatePar: 3 });
    expect(commitOf("1", undefined, "vsPar")).toEqual({ kind: "set", score: 28 });
    expect(cellText(25, "vsPar")).toBe("-2");
  });
});

describe("texts", () => {
  it("names the sex and the course par", () => {
    expect(handicapTitle("female")).toBe("แฮนดิแคปหญิง");
    expect(noAthletesText("male")).toBe("ยังไม่มีนักกีฬาชาย — เพิ่มได้ที่หน้าลงทะเบียน");
    expect(helpText()).toBe(
      'บันทึกคะแนนเป็นเกม ๆ กด "+ เพิ่มเกม" เพื่อเปิดเกมใหม่ ค่าเฉลี่ยคิดจากทุกเกมที่ลงคะแนนไว้ — โหมด Stroke กรอกจำนวนตีรวม, ' +
        "โหมด vs Par กรอกส่วนต่างจากพาร์ (พาร์สนาม 48 = 12 ประตู × พาร์ 4) บันทึกอัตโนมัติเมื่อออกจากช่อง ล้างช่องว่างเพื่อลบคะแนน",
    );
  });
});
