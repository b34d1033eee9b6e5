import { afterEach, describe, expect, it } from "vitest";
import { applyAppConfig, builtInAppConfig, type AppConfig } from "../domain/config";
import type { Athlete, GroupEntry, Team } from "../domain/records";
import { athleteRecord } from "../domain/test-fixtures";
import {
  addGroup,
  appendMembers,
  buildTabView,
  candidatesFor,
  deleteQuestion,
  groupingTabs,
  groupsByTypeFrom,
  moveUnit,
  noCandidateText,
  outsideDivisionCount,
  rangeText,
  removeMembers,
  renameGroup,
  selectedTab,
  setAgeDivision,
  tabLabel,
} from "./grouping-logic";

// Built-in configuration: บุคคล (individual, split by sex), ทีม (team), คู่ผสม (pair);
// groups of 3-5 players; divisions u54, o55, u69, o70.
const SINGLE = "บุคคล";
const TEAM = "ทีม";
const PAIR = "คู่ผสม";

function configure(patch: Partial<AppConfig>) {
  applyAppConfig({ ...builtInAppConfig(), ...patch });
}
afterEach(() => applyAppConfig(builtInAppConfig()));

const athlete = (id: string, sex: string, age: number, matchType: string, province = "ชลบุรี") =>
  athleteRecord({ id, name: `ชื่อ ${id}`, age, sex, province, matchType, medicalCondition: "" });

// Loaded order (newest first) is the order of this list.
const m1 = athlete("m1", "male", 40, SINGLE);
const f1 = athlete("f1", "female", 60, `${SINGLE}, ${PAIR}`);
const m2 = athlete("m2", "male", 50, TEAM);
const m3 = athlete("m3", "male", 30, PAIR, "ระยอง");
const f2 = athlete("f2", "female", 25, PAIR);
const x1 = athlete("x1", "female", 70, "ยิงไกล"); // a type nobody configured: individual
const m4 = athlete("m4", "male", 35, PAIR);
const ATHLETES = [m1, f1, m2, m3, f2, x1, m4];

const team = (id: string, matchType: string, members: Athlete[]): Team => ({
  id,
  tournamentId: "t",
  name: `ทีม ${id}`,
  matchType,
  members,
});

const entry = (athleteIds: string[], patch: Partial<GroupEntry> = {}): GroupEntry => ({
  startCourse: "A",
  startGate: 1,
  sex: null,
  ageDivision: null,
  name: null,
  athleteIds,
  ...patch,
});

const view = (type: string, stored: GroupEntry[], teams: Team[] = []) =>
  buildTabView({ type, firstType: SINGLE, athletes: ATHLETES, teams, stored });

describe("tabs", () => {
  it.each([
    ["the default types", [SINGLE, TEAM, PAIR], SINGLE, [SINGLE, PAIR]],
    ["no individual type: the first type heads", [TEAM, PAIR], TEAM, [TEAM, PAIR]],
    ["a pair type first and no individual type", [PAIR, TEAM], PAIR, [PAIR]],
    ["no types at all", [], "", [""]],
  ])("%s", (_name, types, firstType, tabs) => {
    expect(groupingTabs(types)).toEqual({ firstType, tabs });
  });

  it("labels the first tab and the pair tabs", () => {
    expect(tabLabel(SINGLE, SINGLE)).toBe("จัดกลุ่มแข่ง");
    expect(tabLabel(PAIR, SINGLE)).toBe("จัดคู่ผสม");
  });

  it.each([
    [PAIR, PAIR],
    ["ประเภทที่ถูกลบ", SINGLE],
    [7, SINGLE],
    [null, SINGLE],
  ])("a stored tab %s selects %s", (stored, selected) => {
    expect(selectedTab(groupingTabs([SINGLE, TEAM, PAIR]), stored)).toBe(selected);
  });
});

describe("who is grouped where", () => {
  it("puts individual, team and unconfigured types in the first tab and a pair type's players in its tab", () => {
    expect(view(SINGLE, []).eligible.map((a) => a.id)).toEqual(["m1", "f1", "m2", "x1"]);
    expect(view(PAIR, []).eligible.map((a) => a.id)).toEqual(["f1", "m3", "f2", "m4"]);
  });

  it("reads get_groups into per-type lists in the order answered, absent keys as null", () => {
    const byType = groupsByTypeFrom([
      { matchType: PAIR, groupNumber: 1, ...entry(["m3"]) },
      { matchType: SINGLE, groupNumber: 1, ...entry(["m1"], { sex: "male" }) },
      { matchType: SINGLE, groupNumber: 2, ...entry([]), name: undefined as unknown as null },
    ]);
    expect([...byType.keys()]).toEqual([PAIR, SINGLE]);
    expect(byType.get(SINGLE)).toEqual([entry(["m1"], { sex: "male" }), entry([])]);
  });
});

describe("groups as shown and saved", () => {
  it("keeps each eligible player once, in the first place, and gives every group of a split tab a sex", () => {
    const shown = view(SINGLE, [
      entry(["f1", "gone", "m3", "m1", "f1"]), // m3 holds the pair type only
      entry([]),
      entry(["m1", "m2"], { sex: "female", name: " ก ", ageDivision: "o55", startCourse: "B", startGate: 3 }),
    ]).groups;
    expect(shown).toEqual([
      entry(["f1", "m1"], { sex: "female" }),
      entry([], { sex: "male" }),
      entry(["m2"], { sex: "female", name: " ก ", ageDivision: "o55", startCourse: "B", startGate: 3 }),
    ]);
  });

  it("drops the stored sex in a tab that is not split", () => {
    configure({ awardsGenderSplitMatchTypes: [] });
    const shown = view(SINGLE, [entry(["m1"], { sex: "male" }), entry([], { sex: "female" })]);
    expect(shown.split).toBe(false);
    expect(shown.groups.map((g) => g.sex)).toEqual([null, null]);
    expect(shown.sides.map((s) => s.sex)).toEqual([null]);
  });

  it("places whole pairs, each once, men first, and keeps only eligible members", () => {
    const teams = [
      team("P1", PAIR, [f1, m3]),
      team("P2", PAIR, [f2, m2]), // m2 does not play the pair type
      team("P3", TEAM, [m4, f2]),
      team("P4", PAIR, [m1]), // nobody eligible: dropped
    ];
    const shown = view(PAIR, [entry(["f1"], { sex: "male" }), entry(["m3", "f2", "m4"]), entry(["m2"])], teams);
    expect(shown.pairs.map((p) => [p.id, p.memberIds])).toEqual([
      ["P1", ["m3", "f1"]],
      ["P2", ["f2"]],
    ]);
    expect(shown.groups.map((g) => [g.athleteIds, g.sex])).toEqual([
      [["m3", "f1"], null],
      [["f2"], null],
      [[], null],
    ]);
    expect(shown.numbered.map((n) => n.units)).toEqual([[["m3", "f1"]], [["f2"]], []]);
    expect(shown.unplacedPairs).toEqual([]);
    expect(shown.withoutPair.map((a) => a.id)).toEqual(["m4"]);
  });

  it("numbers groups per side and labels them by own name, else by sex and number", () => {
    const shown = view(SINGLE, [
      entry(["m1"]),
      entry(["f1"]),
      entry([], { sex: "male", name: "  ทีมเหย้า " }),
      entry([], { sex: "female", name: "   " }),
    ]);
    expect(shown.numbered.map((n) => [n.number, n.displayName])).toEqual([
      [1, "กลุ่มชาย 1"],
      [1, "กลุ่มหญิง 1"],
      [2, "ทีมเหย้า"],
      [2, "กลุ่มหญิง 2"],
    ]);
    expect(shown.sides.map((s) => [s.sex, s.groups.map((g) => g.index), s.placedCount])).toEqual([
      ["male", [0, 2], 1],
      ["female", [1, 3], 1],
    ]);
    configure({ awardsGenderSplitMatchTypes: [] });
    expect(view(SINGLE, [entry([]), entry([])]).numbered.map((n) => n.displayName)).toEqual(["กลุ่ม 1", "กลุ่ม 2"]);
  });

  it("marks groups out of range without refusing them", () => {
    configure({ groupMaxSize: 5, awardsGenderSplitMatchTypes: [] });
    const many = ["a", "b", "c", "d", "e", "f"].map((id) => athlete(id, "male", 30, SINGLE));
    const shown = buildTabView({
      type: SINGLE,
      firstType: SINGLE,
      athletes: [...many, m1],
      teams: [],
      stored: [entry(many.map((a) => a.id)), entry(["m1"]), entry([])],
    });
    expect(shown.numbered.map((n) => n.size)).toEqual([6, 1, 0]);
    expect(shown.outOfRangeCount).toBe(3);
  });

  it.each([
    [{ min: 3, max: 5, unit: "คน" }, "3-5 คน"],
    [{ min: 3, max: 4, unit: "คู่" }, "3-4 คู่"],
    [{ min: 4, max: 4, unit: "คน" }, "4 คน"],
  ])("range %o reads %s", (range, text) => {
    expect(rangeText(range)).toBe(text);
  });
});

describe("adding players", () => {
  it("offers unplaced players of the group's sex within its division, in loaded order", () => {
    const shown = view(SINGLE, [entry(["m1"]), entry([], { sex: "female", ageDivision: "o55" })]);
    expect(candidatesFor(shown, shown.groups[1]).map((a) => a.id)).toEqual(["f1", "x1"]);
    expect(candidatesFor(shown, { ...shown.groups[1], ageDivision: "gone" }).map((a) => a.id)).toEqual(["f1", "x1"]);
    expect(candidatesFor(shown, { ...shown.groups[1], sex: null, ageDivision: null }).map((a) => a.id)).toEqual([
      "f1",
      "m2",
      "x1",
    ]);
  });

  it("counts members outside the group's division", () => {
    const shown = view(SINGLE, [entry(["m1", "m2", "f1"], { sex: "male", ageDivision: "u54" })]);
    expect(outsideDivisionCount(shown, shown.groups[0])).toBe(1);
    expect(outsideDivisionCount(shown, { ...shown.groups[0], ageDivision: "gone" })).toBe(0);
  });

  it.each([
    [{ sex: "male", ageDivision: "u54" }, "นักกีฬาชายรุ่นอายุ 54 ปีลงมามีกลุ่มครบแล้ว"],
    [{ sex: "female", ageDivision: null }, "นักกีฬาหญิงมีกลุ่มครบแล้ว"],
    [{ sex: null, ageDivision: "gone" }, "นักกีฬาทุกคนมีกลุ่มครบแล้ว"],
  ])("with no candidate for %o it says %s", (patch, text) => {
    expect(noCandidateText(entry([], patch))).toBe(text);
  });
});

describe("edits", () => {
  const groups = [entry(["a", "b"], { name: "ก" }), entry(["c", "d", "e", "f"])];

  it("adds an empty group at the end with start gate 1", () => {
    expect(addGroup(groups, { startCourse: "B", sex: "female", ageDivision: "o55" })[2]).toEqual(
      entry([], { startCourse: "B", sex: "female", ageDivision: "o55" }),
    );
  });

  it.each([
    ["  ข  ", "ข"],
    ["   ", null],
    ["", null],
  ])("renames to %j as %j", (typed, name) => {
    expect(renameGroup(groups, 0, typed)?.[0].name).toBe(name);
  });

  it("does not save a rename or a division that changes nothing", () => {
    expect(renameGroup(groups, 0, " ก ")).toBeNull();
    expect(renameGroup(groups, 1, "  ")).toBeNull();
    expect(setAgeDivision(groups, 1, null)).toBeNull();
  });

  it("refuses to append a player placed in any group, and removes members", () => {
    expect(appendMembers(groups, 0, ["c"])).toBeNull();
    expect(appendMembers(groups, 0, ["x", "y"])?.[0].athleteIds).toEqual(["a", "b", "x", "y"]);
    expect(removeMembers(groups, 1, ["d", "e"])[1].athleteIds).toEqual(["c", "f"]);
  });

  it("swaps whole units with their neighbour and stops at the ends", () => {
    const units = [
      ["c", "d"],
      ["e", "f"],
    ];
    expect(moveUnit(groups, 1, units, 1, -1)?.[1].athleteIds).toEqual(["e", "f", "c", "d"]);
    expect(moveUnit(groups, 1, units, 0, -1)).toBeNull();
    expect(moveUnit(groups, 1, units, 1, 1)).toBeNull();
  });

  it("asks before deleting a group with members", () => {
    expect(deleteQuestion({ displayName: "กลุ่มชาย 2", size: 3 }, { min: 3, max: 5, unit: "คน" })).toBe(
      'ลบกลุ่มชาย 2? (3 คนในกลุ่มจะกลับไปเป็น "ยังไม่มีกลุ่ม")',
    );
  });
});
