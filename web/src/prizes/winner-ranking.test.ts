import { describe, expect, it } from "vitest";
import type { Athlete, MatchResult, PracticeRound, Team } from "../domain/records";
import { athleteRecord, tournamentRecord } from "../domain/test-fixtures";
import { fullCard } from "../scoring/test-cards";
import { winnerGroupRanking, winnerRankings, type RankedWinner, type WinnerRankingInputs } from "./winner-ranking";

const DAY = "2026-03-01";

/** A complete card of 4 strokes at every gate on the day, but for the gates changed in A and B. */
function card(athleteId: string, extra: Partial<MatchResult> = {}, a: Record<number, number> = {}, b = {}) {
  return fullCard({ id: `card-${athleteId}`, athleteId, matchDate: DAY, ...extra }, a, b);
}

function inputs(extra: Partial<WinnerRankingInputs>): WinnerRankingInputs {
  return {
    tournament: tournamentRecord(),
    athletes: [],
    teams: [],
    results: [],
    practiceRounds: [],
    category: "บุคคล",
    date: DAY,
    ...extra,
  };
}

function places(ranking: RankedWinner[] | null) {
  return ranking?.map((w) => [w.athlete.name, w.total, w.handicap, w.netScore, w.tieNote]);
}

describe("winner places of an individual category paid per sex", () => {
  const man = (id: string, age = 40, matchType = "บุคคล"): Athlete =>
    athleteRecord({ id, name: id, age, sex: "male", matchType });
  const athletes = [
    man("ก"),
    man("ข"),
    man("ค", 60),
    man("ง"),
    man("จ", 40, "ทีม"),
    athleteRecord({ id: "หญิง", name: "หญิง", sex: "female" }),
  ];
  const results = [
    card("ก"), // 96
    card("ข", {}, {}, { 12: 3, 11: 5 }), // 96, better at B12
    card("ค", {}, { 1: 5 }), // 97
    card("ง", { matchDate: "2026-03-02" }),
    card("จ"),
    card("หญิง"),
    card("ก", { event: "ทีม" }, { 1: 1 }), // a team card does not count for individuals
  ];
  const practice: PracticeRound[] = [
    { athleteId: "ก", tournamentId: "t1", roundNumber: 1, score: 40 },
    { athleteId: "ค", tournamentId: "t1", roundNumber: 1, score: 46 },
    { athleteId: "ค", tournamentId: "t1", roundNumber: 2, score: 47 },
  ];

  it("separates equal totals by the course played second and gives every place its own entry", () => {
    const ranking = winnerGroupRanking("male", inputs({ athletes, results, tournament: tournamentRecord({ format: "open" }) }));
    expect(places(ranking)).toEqual([
      ["ข", 96, 0, 96, "ตัดสินที่คอร์ส B เกท 12"],
      ["ก", 96, 0, 96, "ตัดสินที่คอร์ส B เกท 12"],
      ["ค", 97, 0, 97, null],
    ]);
  });

  it("takes handicaps off the total in the hat format", () => {
    // ค's practice mean 46.5 is 6.5 (rounded up to 7) behind ก's 40: handicap 4.
    const ranking = winnerGroupRanking("male", inputs({ athletes, results, practiceRounds: practice }));
    expect(places(ranking)).toEqual([
      ["ค", 97, 4, 93, null],
      ["ข", 96, 0, 96, "ตัดสินที่คอร์ส B เกท 12"],
      ["ก", 96, 0, 96, "ตัดสินที่คอร์ส B เกท 12"],
    ]);
  });

  it("keeps fully tied athletes on consecutive places in the loaded order", () => {
    const ranking = winnerGroupRanking("male", inputs({ athletes, results: [card("ข"), card("ก")] }));
    expect(places(ranking)).toEqual([
      ["ก", 96, 0, 96, "เสมอทุกเกท"],
      ["ข", 96, 0, 96, "เสมอทุกเกท"],
    ]);
  });

  it.each([
    ["male@o55", ["ค"]],
    ["male@nope", ["ก", "ข", "ค"]],
    ["female", ["หญิง"]],
    ["all", []],
  ])("ranks %s", (key, names) => {
    const ranking = winnerGroupRanking(key, inputs({ athletes, results, tournament: tournamentRecord({ format: "open" }) }));
    expect(ranking?.map((w) => w.athlete.name).sort()).toEqual(names);
  });

  it("ranks nobody without a selected date", () => {
    expect(winnerGroupRanking("male", inputs({ athletes, results, date: "" }))).toEqual([]);
  });

  it("has no ranking in an individual category not paid per sex", () => {
    expect(winnerGroupRanking("all", inputs({ athletes, results, category: "เดี่ยวพิเศษ" }))).toBeNull();
  });

  it("ranks each key once however often it is asked for", () => {
    const rank = winnerRankings(inputs({ athletes, results }));
    expect(rank("male")).toBe(rank("male"));
  });
});

describe("winner places of pairs and teams", () => {
  const member = (id: string, age: number, province: string) =>
    athleteRecord({ id, name: id, age, province, matchType: "ทีม, คู่ผสม" });
  const young = [member("y1", 30, "เชียงใหม่"), member("y2", 31, ""), member("y3", 32, "เชียงใหม่"), member("y4", 33, "ลำปาง")];
  const mixed = [member("m1", 30, "ตาก"), member("m2", 60, ""), member("m3", 30, ""), member("m4", 30, "")];
  const team = (id: string, matchType: string, members: Athlete[]): Team => ({
    id,
    tournamentId: "t1",
    name: `ทีม ${id}`,
    matchType,
    members,
  });
  const teams = [team("T1", "ทีม", young), team("T2", "ทีม", mixed), team("P1", "คู่ผสม", young.slice(0, 2))];
  const results = [
    ...young.map((a) => card(a.id, { event: "ทีม" }, { 1: 5 })),
    ...mixed.map((a) => card(a.id, { event: "ทีม" })),
    card("y1", { event: "คู่ผสม", teamId: "P1" }),
  ];
  const teamInputs = inputs({ athletes: [...young, ...mixed], teams, results, category: "ทีม" });

  it("ranks teams by their counted members' total, shown as one record with the members' provinces", () => {
    const ranking = winnerGroupRanking("all", teamInputs);
    expect(places(ranking)).toEqual([
      ["ทีม T2", 384, 0, 384, null],
      ["ทีม T1", 388, 0, 388, null],
    ]);
    expect(ranking?.[1].athlete).toMatchObject({ id: "T1", province: "เชียงใหม่ / ลำปาง", age: 30 });
    expect(ranking?.[1].gates).toEqual([]);
  });

  it("ranks only the teams whose every member is in the division", () => {
    expect(winnerGroupRanking("all@u54", teamInputs)?.map((w) => w.athlete.id)).toEqual(["T1"]);
    expect(winnerGroupRanking("all@nope", teamInputs)).toEqual([]);
  });

  it("ranks pairs by their shared card, and gives no ranking to a pair key with a division", () => {
    const pairInputs = { ...teamInputs, category: "คู่ผสม" };
    const ranking = winnerGroupRanking("all", pairInputs);
    expect(places(ranking)).toEqual([["ทีม P1", 96, 0, 96, null]]);
    expect(ranking?.[0].gates).toHaveLength(24);
    expect(winnerGroupRanking("all@u54", pairInputs)).toEqual([]);
  });
});
