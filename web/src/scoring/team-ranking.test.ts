import { describe, expect, it } from "vitest";
import { athleteRecord } from "../domain/test-fixtures";
import { rankTeams, teamInDivision, teamTieStepLabel, type TeamStanding } from "./team-ranking";
import { cardRecord, course12, fullCard, teamRecord } from "./test-cards";

const TEAM = "ทีม";
const date = "2024-05-01";

/** A complete member card of the given total: course B gate 1 takes the difference from 96. */
const memberCard = (athleteId: string, total: number, b: Record<number, number> = {}) =>
  fullCard({ athleteId, event: TEAM, matchDate: date }, {}, { 1: 4 + total - 96, ...b });

const summary = (standings: TeamStanding[]) =>
  standings.map((s) => [s.team.name, s.total, s.rank, s.tied, s.tieNote]);

describe("rankTeams", () => {
  it("counts the best members, shares the rank of a full tie (1, 1, 3) and puts unscored teams last", () => {
    const ka = teamRecord("ka", "ก", ["a1", "a2", "a3", "a4"]);
    const kho = teamRecord("kho", "ข", ["b1", "b2", "b3", "b4"]);
    const kho2 = teamRecord("kho2", "ค", ["c1", "c2", "c3", "c4", "c5"]);
    const ngo = teamRecord("ngo", "ง", ["d1", "d2", "d3", "d4"]);
    const cards = [
      ...[95, 96, 97, 98].map((total, i) => memberCard(`a${i + 1}`, total)),
      ...[98, 97, 96, 95].map((total, i) => memberCard(`b${i + 1}`, total)),
      ...[100, 97, 96, 99, 98].map((total, i) => memberCard(`c${i + 1}`, total)),
      fullCard({ athleteId: "c1", event: "", matchDate: date }, { 1: 1 }), // individual card: not the team's
      ...[96, 96, 96].map((total, i) => memberCard(`d${i + 1}`, total)),
      fullCard({ athleteId: "d4", event: "", matchDate: date }), // individual card
      fullCard({ athleteId: "d4", event: TEAM, teamId: "x", matchDate: date }), // a pair-style card
      fullCard({ athleteId: "d4", event: TEAM, matchDate: "2024-05-02" }), // another day
      cardRecord({ athleteId: "d4", event: TEAM, matchDate: date, gates: course12("A") }), // unfinished
    ];
    const standings = rankTeams([kho2, ngo, kho, ka], cards, TEAM, date, 4);
    const fullTie = "เสมอ — ผู้เล่นที่นับคะแนนเท่ากันทุกคนทุกเกท";
    expect(summary(standings)).toEqual([
      ["ก", 386, 1, true, fullTie],
      ["ข", 386, 1, true, fullTie],
      ["ค", 390, 3, false, null],
      ["ง", null, null, false, null],
    ]);
    const third = standings[2].members;
    expect(third.map((m) => [m.athlete.id, m.total, m.counted])).toEqual([
      ["c1", 100, false],
      ["c2", 97, true],
      ["c3", 96, true],
      ["c4", 99, true],
      ["c5", 98, true],
    ]);
    const unscored = standings[3].members;
    expect(unscored.map((m) => [m.result?.matchDate ?? null, m.total, m.counted])).toEqual([
      [date, 96, true],
      [date, 96, true],
      [date, 96, true],
      [date, null, false], // its own team card is unfinished
    ]);
  });

  it.each([
    [
      "at a gate of the best member",
      [memberCard("x1", 96, { 11: 3, 10: 5 }), ...[97, 98, 99].map((t, i) => memberCard(`x${i + 2}`, t))],
      [memberCard("y1", 96), ...[97, 98, 99].map((t, i) => memberCard(`y${i + 2}`, t))],
      "ตัดสินที่ผู้เล่นคนที่ 1 (คอร์ส B เกท 11)",
    ],
    [
      "on the second member's total",
      [95, 95, 98, 98].map((t, i) => memberCard(`x${i + 1}`, t)),
      [95, 96, 97, 98].map((t, i) => memberCard(`y${i + 1}`, t)),
      "ตัดสินที่ผู้เล่นคนที่ 2 (คะแนนรวม A + B)",
    ],
  ])("equal totals decided %s", (_, xCards, yCards, note) => {
    // Team "ข" wins the tie-break although Thai collation puts "ก" first.
    const x = teamRecord("x", "ข", ["x1", "x2", "x3", "x4"]);
    const y = teamRecord("y", "ก", ["y1", "y2", "y3", "y4"]);
    const standings = rankTeams([y, x], [...xCards, ...yCards], TEAM, date, 4, () => "A");
    expect(summary(standings)).toEqual([
      ["ข", standings[0].total, 1, false, note],
      ["ก", standings[0].total, 2, false, note],
    ]);
  });

  it("reads the later course from each team's start course", () => {
    const x = teamRecord("x", "ข", ["x1"]);
    const y = teamRecord("y", "ก", ["y1"]);
    const cards = [memberCard("x1", 96, { 12: 3, 11: 5 }), fullCard({ athleteId: "y1", event: TEAM, matchDate: date }, { 12: 3, 11: 5 })];
    const startB = rankTeams([x, y], cards, TEAM, date, 1, () => "B");
    expect(summary(startB)).toEqual([
      ["ก", 96, 1, false, "ตัดสินที่ผู้เล่นคนที่ 1 (คอร์ส A เกท 12)"],
      ["ข", 96, 2, false, "ตัดสินที่ผู้เล่นคนที่ 1 (คอร์ส A เกท 12)"],
    ]);
    expect(rankTeams([x, y], cards, TEAM, date, 1).map((s) => s.team.name)).toEqual(["ข", "ก"]);
  });
});

describe("teamTieStepLabel", () => {
  it.each([
    [0, "A", "คะแนนรวม A + B"],
    [1, "A", "คะแนนคอร์ส B"],
    [2, "B", "คอร์ส A เกท 12"],
    [25, "A", "คอร์ส A เกท 1"],
    [26, "A", ""],
  ])("step %s, start %s: %j", (step, start, label) => {
    expect(teamTieStepLabel(step, start)).toBe(label);
  });
});

describe("teamInDivision", () => {
  const division = { key: "o55", label: "55+", minAge: 55, maxAge: null };
  const team = (ages: number[]) => ({ members: ages.map((age, i) => athleteRecord({ id: `m${i}`, age })) });
  it.each([
    ["every member in the division", team([55, 70]), division, true],
    ["one member outside", team([55, 54]), division, false],
    ["no division admits all", team([20]), null, true],
    ["a team without members", team([]), null, false],
  ])("%s", (_, t, d, inside) => {
    expect(teamInDivision(t, d)).toBe(inside);
  });
});
