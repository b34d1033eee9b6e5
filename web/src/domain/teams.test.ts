import { describe, expect, it } from "vitest";
import type { Athlete, Team } from "./records";
import { nextPairName, teamNameOf } from "./teams";

const PAIR = "คู่ผสม";
const pairs = (...names: string[]) => names.map((name) => ({ name, matchType: PAIR }));

describe("nextPairName", () => {
  it.each([
    ["no pairs", [], "คู่ที่ 1"],
    ["pairs 2 and 7 (gaps are not refilled)", pairs("คู่ที่ 2", "คู่ที่ 7"), "คู่ที่ 8"],
    ["spaces around, none before the number", pairs("  คู่ที่12 "), "คู่ที่ 13"],
    ["text after the number", pairs("คู่ที่ 5 ก", "คู่ที่ 3"), "คู่ที่ 4"],
    ["names that are not numbered", pairs("ทีมเหย้า", "คู่ที่", "คู่ที่ -4"), "คู่ที่ 1"],
    ["leading zeros", pairs("คู่ที่ 009"), "คู่ที่ 10"],
    ["Thai digits do not count", pairs("คู่ที่ ๕"), "คู่ที่ 1"],
  ])("%s", (_name, teams, next) => {
    expect(nextPairName(teams, PAIR)).toBe(next);
  });

  it("looks at pairs of the asked type only", () => {
    expect(nextPairName([{ name: "คู่ที่ 9", matchType: "ทีม" }, ...pairs("คู่ที่ 1")], PAIR)).toBe("คู่ที่ 2");
  });
});

describe("teamNameOf", () => {
  const member = (id: string) => ({ id }) as Athlete;
  const team = (name: string, matchType: string, ids: string[]) =>
    ({ id: name, tournamentId: "t", name, matchType, members: ids.map(member) }) as Team;
  const teams = [team("A", "ทีม", ["1", "2"]), team("B", PAIR, ["2", "3"]), team("C", "ทีม", ["2"])];

  it.each([
    ["2", "ทีม", "A"],
    ["2", PAIR, "B"],
    ["3", "ทีม", null],
    ["9", PAIR, null],
  ])("athlete %s in %s", (id, type, name) => {
    expect(teamNameOf(teams, id, type)).toBe(name);
  });
});
