import { describe, expect, it } from "vitest";
import { athleteRecord } from "../domain/test-fixtures";
import {
  buildScoreMatrix,
  cellCommit,
  cellKey,
  filledText,
  keptDate,
  rowTotals,
  scoreBoardTabs,
  scoreBoardView,
  scoreRowKey,
  setMatrixCell,
  withMatchDay,
} from "./score-board";
import { cardRecord, courseGates, teamRecord } from "./test-cards";

describe("cellCommit", () => {
  it.each([
    ["", undefined, { kind: "unchanged" }],
    ["  ", undefined, { kind: "unchanged" }],
    ["4", 4, { kind: "unchanged" }],
    ["07", 7, { kind: "unchanged" }],
    ["", 4, { kind: "delete" }],
    ["4", undefined, { kind: "set", strokes: 4 }],
    ["5", 4, { kind: "set", strokes: 5 }],
    ["0", 4, { kind: "refused" }],
    ["000", undefined, { kind: "refused" }],
  ])("%j over %s", (text, stored, expected) => {
    expect(cellCommit(text, stored)).toEqual(expected);
  });
});

describe("the matrix", () => {
  it("keeps the three kinds of card apart, a card without gates as an empty row, a later card winning", () => {
    const matrix = buildScoreMatrix([
      cardRecord({ athleteId: "a1", gates: courseGates("A", [3, 4]) }),
      cardRecord({ athleteId: "a1", event: "ทีม", gates: courseGates("B", [5]) }),
      cardRecord({ athleteId: "a1", event: "คู่ผสม", teamId: "p1", gates: [] }),
      cardRecord({ athleteId: "a1", gates: courseGates("A", [2]) }),
    ]);
    expect(matrix).toEqual({
      "2024-05-01": { a1: { "A-1": 2, "A-2": 4 }, "ทีม:a1": { "B-1": 5 }, "pair:p1": {} },
    });
    expect(scoreRowKey("คู่ผสม", "a9", "p1")).toBe("pair:p1");
  });

  it("changes one cell in a new matrix and shares every other row and date", () => {
    const before = { d1: { r1: { "A-1": 3 }, r2: { "A-1": 4 } }, d2: { r1: {} } };
    const after = setMatrixCell(before, "d1", "r1", "A-2", 5);
    expect(after.d1.r1).toEqual({ "A-1": 3, "A-2": 5 });
    expect(after.d1.r2).toBe(before.d1.r2);
    expect(after.d2).toBe(before.d2);
    expect(before.d1.r1).toEqual({ "A-1": 3 });
    expect(setMatrixCell(after, "d1", "r1", "A-1", null).d1.r1).toEqual({ "A-2": 5 });
    expect(setMatrixCell({}, "d9", "r1", "B-3", 1)).toEqual({ d9: { r1: { "B-3": 1 } } });
  });

  it("sums each course and counts every stored cell", () => {
    const cells: Record<string, number> = {};
    for (let gate = 1; gate <= 12; gate++) cells[cellKey("A", gate)] = 4;
    for (let gate = 1; gate <= 5; gate++) cells[cellKey("B", gate)] = 3;
    expect(rowTotals(cells)).toEqual({ a: 48, b: 15, total: 63, filled: 17 });
    expect([filledText(17), filledText(24), filledText(0)]).toEqual(["17/24", null, null]);
    // A cell key outside the gates counts as filled but adds nothing.
    expect(rowTotals({ "A-13": 9, "C-1": 2 })).toEqual({ a: 0, b: 0, total: 0, filled: 2 });
  });
});

describe("scoreBoardView", () => {
  const athletes = [
    athleteRecord({ id: "f1", name: "มาลี", sex: "female", matchType: "บุคคล" }),
    athleteRecord({ id: "m1", name: "สมชาย", sex: "male", matchType: "บุคคล, ทีม" }),
    athleteRecord({ id: "f2", name: "สมศรี", sex: "female", matchType: "บุคคล, ทีม" }),
    athleteRecord({ id: "m2", name: "วิชัย", sex: "male", matchType: "บุคคล, ทีม" }),
    athleteRecord({ id: "x1", name: "ไม่ระบุ", sex: "", matchType: "บุคคล" }),
  ];
  const teams = [
    teamRecord("t1", "ทีมข", ["m1"]),
    teamRecord("t2", "ทีมก", ["f2"]),
    { ...teamRecord("p1", "คู่ข", [], "คู่ผสม"), members: [athletes[1], athletes[2]] },
    teamRecord("p2", "คู่ก", [], "คู่ผสม"),
  ];

  it("puts the women after everyone else under a band per sex in the all view", () => {
    const view = scoreBoardView(athletes, teams, "บุคคล", "all", "");
    expect(view.lines.map((line) => (line.kind === "band" ? line.label : line.row.key))).toEqual([
      "ชาย (2 คน)",
      "m1",
      "m2",
      "x1",
      "หญิง (2 คน)",
      "f1",
      "f2",
    ]);
    expect(view.counts).toEqual({ male: 2, female: 2, all: 5 });
  });

  it("orders team members by team name, those without a team last, keyed by event", () => {
    const view = scoreBoardView(athletes, teams, "ทีม", "all", "");
    expect(view.rows.map((row) => [row.key, row.note])).toEqual([
      ["ทีม:f2", "ทีมก"],
      ["ทีม:m1", "ทีมข"],
      ["ทีม:m2", null],
    ]);
    expect(view.lines.every((line) => line.kind === "row")).toBe(true);
  });

  it("gives each pair one row keyed by the pair, its first member sending the scores", () => {
    const view = scoreBoardView(athletes, teams, "คู่ผสม", "all", "");
    expect(view.rows).toEqual([
      { key: "pair:p2", name: "คู่ก", note: "ยังไม่มีสมาชิก", sex: null, athleteId: null, teamId: "p2" },
      { key: "pair:p1", name: "คู่ข", note: "สมชาย / สมศรี", sex: null, athleteId: "m1", teamId: "p1" },
    ]);
    expect(scoreBoardView(athletes, teams, "คู่ผสม", "all", "สมศรี").rows.map((row) => row.key)).toEqual(["pair:p1"]);
  });


  it.each([
    ["คู่ผสม", "all", "", [], "ยังไม่มีคู่ คู่ผสม — สร้างคู่ในหน้าลงทะเบียน"],
    ["ทีม", "female", "", [athletes[0]], "ยังไม่มีนักกีฬาหญิงที่ลงประเภท ทีม"],
    ["ทีม", "all", "", [athletes[0]], "ยังไม่มีนักกีฬาที่ลงประเภท ทีม"],
    ["บุคคล", "male", "ใคร", athletes, 'ไม่พบนักกีฬาที่ตรงกับ "ใคร"'],
  ] as const)("says why %s (%s, %j) shows no row", (type, filter, search, list, text) => {
    expect(scoreBoardView(list, [], type, filter, search).emptyText).toBe(text);
  });
});

describe("scoreBoardTabs", () => {
  const athlete = (id: string, matchType: string, sex = "male") => athleteRecord({ id, name: id, sex, matchType });
  it.each([
    ["no athletes: the configured types, none counted", [], ["บุคคล", "ทีม", "คู่ผสม"], ["0 คน", "0 คน", "0 คน"]],
    [
      "each athlete once per type, however often it names it; both sexes",
      [athlete("m1", "ทีม, ทีม, บุคคล"), athlete("f1", "บุคคล", "female"), athlete("m2", "บุคคล")],
      ["บุคคล", "ทีม", "คู่ผสม"],
      ["3 คน", "1 คน", "0 คน"],
    ],
    [
      "a type only athletes name, after the configured ones",
      [athlete("m1", "ปิงปอง, บุคคล"), athlete("f1", "ปิงปอง", "female")],
      ["บุคคล", "ทีม", "คู่ผสม", "ปิงปอง"],
      ["1 คน", "0 คน", "0 คน", "2 คน"],
    ],
  ])("%s", (_, athletes, types, badges) => {
    const tabs = scoreBoardTabs(athletes);
    expect(tabs.types).toEqual(types);
    expect(tabs.types.map((type) => tabs.badges.get(type))).toEqual(badges);
  });
});

describe("match days", () => {
  it("keeps a stored date that is still a match day, else takes the first; adds a day in order", () => {
    expect(keptDate("2025-01-11", ["2025-01-10", "2025-01-11"])).toBe("2025-01-11");
    expect(keptDate("2024-12-31", ["2025-01-10", "2025-01-11"])).toBe("2025-01-10");
    expect(keptDate("2025-01-10", [])).toBe("");
    expect(withMatchDay(["2025-01-10", "2025-01-12"], "2025-01-11")).toEqual(["2025-01-10", "2025-01-11", "2025-01-12"]);
  });
});
