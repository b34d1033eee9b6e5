import { afterEach, describe, expect, it } from "vitest";
import { applyAppConfig, builtInAppConfig } from "../domain/config";
import type { GroupEntry, Team } from "../domain/records";
import { athleteRecord } from "../domain/test-fixtures";
import { buildTabView } from "./grouping-logic";
import { listRows, printSections, scoreCardGroups, scoreCardTitle } from "./grouping-print";
import { signInGroups, signInSubtitle, signInTitle } from "./sign-in-rows";

const SINGLE = "บุคคล";
const PAIR = "คู่ผสม";
afterEach(() => applyAppConfig(builtInAppConfig()));

const athlete = (id: string, sex: string, matchType: string, province: string) =>
  athleteRecord({ id, name: `ชื่อ ${id}`, sex, province, matchType, medicalCondition: "" });
const entry = (athleteIds: string[], patch: Partial<GroupEntry> = {}): GroupEntry => ({
  startCourse: "A",
  startGate: 1,
  sex: null,
  ageDivision: null,
  name: null,
  athleteIds,
  ...patch,
});

const a = athlete("a", "male", `${SINGLE}, ${PAIR}`, "ชลบุรี");
const b = athlete("b", "female", PAIR, "ชลบุรี");
const c = athlete("c", "male", PAIR, "ระยอง");
const d = athlete("d", "female", `${SINGLE}, ${PAIR}`, "");
const ATHLETES = [a, b, c, d];
const TEAMS: Team[] = [
  { id: "p1", tournamentId: "t", name: "คู่ที่ 1", matchType: PAIR, members: [b, a] },
  { id: "p2", tournamentId: "t", name: "คู่ที่ 2", matchType: PAIR, members: [d, c] },
];
const view = (type: string, stored: GroupEntry[]) =>
  buildTabView({ type, firstType: SINGLE, athletes: ATHLETES, teams: TEAMS, stored });

describe("print sections", () => {
  it("prints a side with a sex only when one of its groups has a member", () => {
    const split = view(SINGLE, [entry(["a"]), entry([], { sex: "female" })]);
    expect(printSections(split).map((s) => [s.sex, s.groups.length, s.playerCount])).toEqual([["male", 1, 1]]);
    const both = view(SINGLE, [entry(["a"]), entry(["d"]), entry([], { sex: "female" })]);
    expect(printSections(both).map((s) => [s.sex, s.groups.length, s.playerCount])).toEqual([
      ["male", 1, 1],
      ["female", 2, 1],
    ]);
  });

  it("always prints the side without a sex", () => {
    applyAppConfig({ ...builtInAppConfig(), awardsGenderSplitMatchTypes: [] });
    expect(printSections(view(SINGLE, [entry([])])).map((s) => [s.sex, s.groups.length])).toEqual([[null, 1]]);
  });

  it("lists every member with the group's cells, division label and pair name", () => {
    const pairs = view(PAIR, [entry(["a"], { ageDivision: "gone", name: " สนามหลัง " }), entry(["c"])]);
    const rows = listRows(pairs, printSections(pairs)[0], TEAMS).flat();
    expect(rows.map((r) => [r.first, r.groupName, r.division, r.place, r.name, r.sex, r.pair])).toEqual([
      [true, "สนามหลัง", "ทุกช่วงอายุ", 1, "ชื่อ a", "ชาย", "คู่ที่ 1"],
      [false, "สนามหลัง", "ทุกช่วงอายุ", 2, "ชื่อ b", "หญิง", "คู่ที่ 1"],
      [true, "กลุ่ม 2", "ทุกช่วงอายุ", 1, "ชื่อ c", "ชาย", "คู่ที่ 2"],
      [false, "กลุ่ม 2", "ทุกช่วงอายุ", 2, "ชื่อ d", "หญิง", "คู่ที่ 2"],
    ]);
  });
});

describe("score card groups", () => {
  it("gives a pair one row with both names and a note of distinct provinces and the pair's name", () => {
    const pairs = view(PAIR, [entry(["b", "d"], { startCourse: "B" }), entry([])]);
    expect(scoreCardGroups(pairs)).toEqual([
      {
        label: "กลุ่ม 1",
        startCourse: "B",
        players: [
          { names: ["ชื่อ a", "ชื่อ b"], note: "ชลบุรี · คู่ที่ 1" },
          { names: ["ชื่อ c", "ชื่อ d"], note: "ระยอง · คู่ที่ 2" },
        ],
      },
    ]);
  });

  it("prints the men's groups, then the women's, one row per player", () => {
    const split = view(SINGLE, [entry(["d"]), entry(["a"])]);
    expect(scoreCardGroups(split).map((g) => [g.label, g.players])).toEqual([
      ["กลุ่มชาย 1", [{ names: ["ชื่อ a"], note: "ชลบุรี" }]],
      ["กลุ่มหญิง 1", [{ names: ["ชื่อ d"], note: "" }]],
    ]);
  });

  it.each([
    [{ name: "ชิงแชมป์", venue: "สนามกลาง" }, "ชิงแชมป์ ณ สนามกลาง"],
    [{ name: "ชิงแชมป์", venue: null }, "ชิงแชมป์"],
    [null, ""],
  ])("titles %o as %s", (tournament, title) => {
    expect(scoreCardTitle(tournament)).toBe(title);
  });
});

describe("sign-in sheet", () => {
  it("numbers pairs, not players, and leaves out empty groups", () => {
    const pairs = view(PAIR, [entry([]), entry(["c", "a"], { ageDivision: "o55" })]);
    const [section] = printSections(pairs);
    const groups = signInGroups(pairs, section);
    expect(groups.map((rows) => rows.map((r) => [r.groupStart, r.number, r.athleteId, r.division]))).toEqual([
      [
        [true, 1, "c", "รุ่นอายุ 55 ปีขึ้นไป"],
        [false, null, "d", "รุ่นอายุ 55 ปีขึ้นไป"],
        [false, 2, "a", "รุ่นอายุ 55 ปีขึ้นไป"],
        [false, null, "b", "รุ่นอายุ 55 ปีขึ้นไป"],
      ],
    ]);
    expect(signInSubtitle(null, section)).toBe("2 กลุ่ม · 4 คน");
    expect(signInSubtitle("2026-03-15", section)).toBe("วันที่ 15 มีนาคม 2569 · 2 กลุ่ม · 4 คน");
  });

  it("titles each side", () => {
    expect(signInTitle(SINGLE, "female")).toBe("ใบลงทะเบียนผู้มาแข่งขัน — บุคคล หญิง");
    expect(signInTitle(PAIR, null)).toBe("ใบลงทะเบียนผู้มาแข่งขัน — คู่ผสม");
  });
});
