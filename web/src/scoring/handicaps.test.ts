import { afterEach, describe, expect, it } from "vitest";
import { applyAppConfig, builtInAppConfig } from "../domain/config";
import { athleteRecord } from "../domain/test-fixtures";
import { computeHandicaps, gapToBest, handicapForDifference } from "./handicaps";

afterEach(() => applyAppConfig(builtInAppConfig()));

describe("handicapForDifference", () => {
  it.each([
    [0, 0],
    [1, 0],
    [3, 0],
    [4, 2],
    [6, 2],
    [7, 4],
    [10, 4],
    [13, 6],
    [16, 8],
    [17, 10],
    [19, 10],
    [20, 10],
    [45, 10],
  ])("with the built-in ranges a gap of %s gives %s", (gap, handicap) => {
    expect(handicapForDifference(gap)).toBe(handicap);
  });

  it.each([
    [30, 3], // above the last range in list order, though not the highest
    [12, 3], // above the last range's max comes first, even inside another range
    [7, 3],
    [2, 1],
    [0, 0],
  ])("with ranges out of order a gap of %s gives %s", (gap, handicap) => {
    applyAppConfig({
      ...builtInAppConfig(),
      handicapRanges: [
        { min: 1, max: 5, handicap: 1 },
        { min: 10, max: 20, handicap: 5 },
        { min: 6, max: 9, handicap: 3 },
      ],
    });
    expect(handicapForDifference(gap)).toBe(handicap);
  });

  it("gives 0 without ranges", () => {
    applyAppConfig({ ...builtInAppConfig(), handicapRanges: [] });
    expect(handicapForDifference(12)).toBe(0);
  });
});

describe("gapToBest", () => {
  it.each([
    [46.5, 40, 7], // 6.5 rounds up
    [43.5, 40, 4],
    [64.1, 47.6, 17], // 16.5 in hundredths; 64.1 - 47.6 in floating point is 16.4999…
    [40.49, 40, 0],
    [39, 40, 0],
  ])("from %s to the best %s is %s", (average, best, gap) => {
    expect(gapToBest(average, best)).toBe(gap);
  });
});

describe("computeHandicaps", () => {
  const round = (athleteId: string, score: number, roundNumber = 1) => ({ athleteId, score, roundNumber });

  it("measures each athlete against the best mean of the same sex", () => {
    const athletes = [
      athleteRecord({ id: "m1", sex: "male" }),
      athleteRecord({ id: "m2", sex: "male" }),
      athleteRecord({ id: "m3", sex: "male" }), // no practice score
      athleteRecord({ id: "f1", sex: "female" }),
      athleteRecord({ id: "f2", sex: "female" }),
      athleteRecord({ id: "x", sex: "" }),
    ];
    const rounds = [
      round("m1", 40),
      round("m2", 46),
      round("m2", 47, 2), // mean 46.5: gap 6.5 → 7 → 4
      round("f1", 60),
      round("f2", 75),
      round("x", 80),
    ];
    expect(computeHandicaps(athletes, rounds)).toEqual(
      new Map([
        ["m1", 0],
        ["m2", 4],
        ["f1", 0],
        ["f2", 8],
      ]),
    );
  });

  it("takes the gap in whole hundredths: means 64.1 and 47.6 give 17, handicap 10", () => {
    const athletes = [athleteRecord({ id: "best" }), athleteRecord({ id: "behind" })];
    const rounds = [
      ...[47, 48, 48, 47, 48].map((score, i) => round("best", score, i + 1)), // 47.6
      ...[64, 64, 64, 64, 64, 64, 64, 64, 64, 65].map((score, i) => round("behind", score, i + 1)), // 64.1
    ];
    expect(computeHandicaps(athletes, rounds).get("behind")).toBe(10);
  });

  it("counts every practice row: repeated games and game numbers of 0 or less too", () => {
    const athletes = [athleteRecord({ id: "a" }), athleteRecord({ id: "b" })];
    const rounds = [round("a", 40), round("b", 40, 0), round("b", 50, -1), round("b", 50, 1), round("b", 50, 1)];
    expect(computeHandicaps(athletes, rounds).get("b")).toBe(4); // mean 47.5: gap 7.5 → 8
  });
});
