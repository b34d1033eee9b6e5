import { describe, expect, it } from "vitest";
import type { Athlete, GateScore, MatchResult, PracticeRound, Team } from "../domain/records";
import { athleteRecord, tournamentRecord } from "../domain/test-fixtures";
import { winnerGroupRanking, winnerRankings, type RankedWinner, type WinnerRankingInputs } from "./winner-ranking";

const DAY = "2026-03-01";

/** A complete card of 3 strokes at every gate of both courses, but for the given gates. */
function card(athleteId: string, extra: Partial<MatchResult> = {}, changed: Record<string, number> = {}): MatchResult {
  const gates: GateScore[] = [];
  for (const course of ["A", "B"]) {
    for (let gate = 1; gate <= 12; gate++) {
      const strokes = changed[`${course}${gate}`] ?? 3;
      gates.push({ course, gateNumber: gate, strokes, gateInOne: strokes === 1 });
    }
  }
  const sum = (course: string) => gates.filter((g) => g.course === course).reduce((s, g) => s + g.strokes, 0);
  return {
    id: `card-${athleteId}`,
    tournamentId: "t1",
    athleteId,
    matchDate: DAY,
    event: "",
    teamId: null,
    courseATotal: sum("A"),
    courseBTotal: sum("B"),
    total: sum("A") + sum("B"),
    gates,
    ...extra,
  };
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
    card("ก"), // 72
    card("ข", {}, { B12: 2, B11: 4 }), // 72, better at B12
    card("ค", {}, { A1: 4 }), // 73
    card("ง", { matchDate: "2026-03-02" }),
    card("จ"),
    card("หญิง"),
    card("ก", { event: "ทีม" }, { A1: 1 }), // a team card does not count for individuals
  ];
  const practice: PracticeRound[] = [
    { athleteId: "ก", tournamentId: "t1", roundNumber: 1, score: 40 },
    { athleteId: "ค", tournamentId: "t1", roundNumber: 1, score: 46 },
    { athleteId: "ค", tournamentId: "t1", roundNumber: 2, score: 47 },
  ];

  it("separates equal totals by the course played second and gives every place its own entry", () => {
    const ranking = winnerGroupRanking("male", inputs({ athletes, results, tournament: tournamentRecord({ format: "open" }) }));
    expect(places(ranking)).toEqual([
      ["ข", 72, 0, 72, "ตัดสินที่คอร์ส B เกท 12"],
      ["ก", 72, 0, 72, "ตัดสินที่คอร์ส B เกท 12"],
      ["ค", 73, 0, 73, null],
    ]);
  });

  it("takes handicaps off the total in the hat format", () => {
    // ค's practice mean 46.5 is 6.5 (rounded up to 7) behind ก's 40: handicap 4.
    const ranking = winnerGroupRanking("male", inputs({ athletes, results, practiceRounds: practice }));
    expect(places(ranking)).toEqual([
      ["ค", 73, 4, 69, null],
      ["ข", 72, 0, 72, "ตัดสินที่คอร์ส B เกท 12"],
      ["ก", 72, 0, 72, "ตัดสินที่คอร์ส B เกท 12"],
    ]);
  });

  it("keeps fully tied athletes on consecutive places in the loaded order", () => {
    const ranking = winnerGroupRanking("male", inputs({ athletes, results: [card("ข"), card("ก")] }));
    expect(places(ranking)).toEqual([
      ["ก", 72, 0, 72, "เสมอทุกเกท"],
      ["ข", 72, 0, 72, "เสมอทุกเกท"],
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
    ...young.map((a) => card(a.id, { event: "ทีม" }, { A1: 4 })),
    ...mixed.map((a) => card(a.id, { event: "ทีม" })),
    card("y1", { event: "คู่ผสม", teamId: "P1" }),
  ];
  const teamInputs = inputs({ athletes: [...young, ...mixed], teams, results, category: "ทีม" });

  it("ranks teams by their counted members' total, shown as one record with the members' provinces", () => {
    const ranking = winnerGroupRanking("all", teamInputs);
    expect(places(ranking)).toEqual([
      ["ทีม T2", 288, 0, 288, null],
      ["ทีม T1", 292, 0, 292, null],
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
    expect(places(ranking)).toEqual([["ทีม P1", 72, 0, 72, null]]);
    expect(ranking?.[0].gates).toHaveLength(24);
    expect(winnerGroupRanking("all@u54", pairInputs)).toEqual([]);
  });
});
