import { afterEach, describe, expect, it } from "vitest";
import { builtInAppConfig, uiConfig } from "../domain/config";
import { athleteRecord } from "../domain/test-fixtures";
import {
  bucketPercentByLabel,
  cashPercentOf,
  computePrizePot,
  floorToCashStep,
  prizeBudgets,
  prizePotGroups,
  type PotGroup,
} from "./prize-pot";

afterEach(() => {
  uiConfig.cashRoundingStep = builtInAppConfig().cashRoundingStep;
});

const defaultBuckets = builtInAppConfig().defaultBuckets;

function groups(...counts: [string, number][]): PotGroup[] {
  return counts.map(([key, count]) => ({ key, label: key, count }));
}

describe("floorToCashStep and cashPercentOf", () => {
  it.each([
    [20, 88.57, 80],
    [20, 100, 100],
    [20, -5, -20],
    [20, 99.99999999999999, 100], // a whole number of steps reached through an inexact division
    [0, 88.57, 88.57],
    [-10, 88.57, 88.57],
  ])("step %d: %d gives %d", (step, amount, expected) => {
    uiConfig.cashRoundingStep = step;
    expect(floorToCashStep(amount)).toBe(expected);
  });

  it.each([
    [10, 5600, 35, 1960], // base × percent / 100, not base × (percent / 100) = 1,959.99…
    [20, 9990, 35, 3480],
    [0, 2469, 50, 1234], // no step: whole baht
    [20, 1000, 0, 0],
  ])("step %d: %d × %d %% gives %d", (step, base, percent, expected) => {
    uiConfig.cashRoundingStep = step;
    expect(cashPercentOf(base, percent)).toBe(expected);
  });
});

describe("prizePotGroups", () => {
  const athletes = [
    athleteRecord({ id: "m1", sex: "male", matchType: "บุคคล, ทีม" }),
    athleteRecord({ id: "m2", sex: "male", matchType: "ทีม" }),
    athleteRecord({ id: "f1", sex: "female", matchType: "บุคคล" }),
    athleteRecord({ id: "x", sex: "", matchType: "บุคคล" }),
    athleteRecord({ id: "o", sex: "female", matchType: "ทีมหญิง" }),
  ];

  it("counts men and women apart in a category paid per sex, and nobody without a sex", () => {
    expect(prizePotGroups("บุคคล", athletes)).toEqual([
      { key: "male", label: "ชาย", count: 1 },
      { key: "female", label: "หญิง", count: 1 },
    ]);
  });

  it("counts every entrant in one group otherwise, matching the type name exactly", () => {
    expect(prizePotGroups("ทีม", athletes)).toEqual([{ key: "all", label: "รวม", count: 2 }]);
  });

  it("answers both groups of a split category even when one is empty", () => {
    expect(prizePotGroups("บุคคล", [athletes[0]]).map((group) => group.count)).toEqual([1, 0]);
  });
});

describe("computePrizePot", () => {
  it("splits a gender-split category's money by head count", () => {
    const pot = computePrizePot({
      sponsorAmount: 10000,
      feePerPerson: 500,
      buckets: defaultBuckets,
      groups: groups(["male", 30], ["female", 20]),
    });
    expect(pot.totalCount).toBe(50);
    expect(pot.totalPot).toBe(35000);
    expect(pot.bonusPercent).toBe(40);
    expect(pot.bucketAmounts.map((bucket) => bucket.amount)).toEqual([7000, 14000, 3500, 7000, 3500]);
    expect(pot.groups).toEqual([
      { key: "male", label: "male", count: 30, bonusPot: 8400, refundPerPerson: 140 },
      { key: "female", label: "female", count: 20, bonusPot: 5600, refundPerPerson: 140 },
    ]);
    expect(prizeBudgets(pot, "3")).toEqual({ prizeBudget: 14000, reserveBudget: 3500, perCategoryBudget: 14000 / 3 });
  });

  it.each([
    [20, 80],
    [0, 620 / 7],
  ])("rounds the refund per person down to a cash step of %d", (step, refund) => {
    uiConfig.cashRoundingStep = step;
    const pot = computePrizePot({ sponsorAmount: 1000, feePerPerson: 300, buckets: defaultBuckets, groups: groups(["all", 7]) });
    expect(pot.totalPot).toBe(3100);
    expect(pot.groups[0].refundPerPerson).toBe(refund);
  });

  it("keeps a refund that is a whole number of steps when the sponsor share per person is not", () => {
    // 10,000 over 15 persons is 666.66… each; 15 % of it is exactly 100 per person.
    const pot = computePrizePot({
      sponsorAmount: 10000,
      feePerPerson: 0,
      buckets: [{ label: "คืนเงิน", percentage: 15 }],
      groups: groups(["male", 7], ["female", 8]),
    });
    expect(pot.groups.map((group) => group.refundPerPerson)).toEqual([100, 100]);
  });

  it("counts the sponsor share in the pot but gives no group money when nobody entered", () => {
    const pot = computePrizePot({
      sponsorAmount: 5000,
      feePerPerson: 500,
      buckets: defaultBuckets,
      groups: groups(["male", 0], ["female", 0]),
    });
    expect(pot.totalPot).toBe(5000);
    expect(prizeBudgets(pot, "").prizeBudget).toBe(2000);
    expect(pot.groups.map((group) => [group.bonusPot, group.refundPerPerson])).toEqual([
      [0, 0],
      [0, 0],
    ]);
  });

  it("gives zeros without a configuration", () => {
    const pot = computePrizePot({ sponsorAmount: 0, feePerPerson: 0, buckets: [], groups: groups(["all", 4]) });
    expect(pot).toMatchObject({ totalPot: 0, bonusPercent: 0, bucketAmounts: [] });
    expect(prizeBudgets(pot, "2")).toEqual({ prizeBudget: 0, reserveBudget: 0, perCategoryBudget: 0 });
  });

  it.each([[undefined], [""], ["0"], ["x"]])("has no per-category budget for the count %j", (count) => {
    const pot = computePrizePot({ sponsorAmount: 100, feePerPerson: 0, buckets: defaultBuckets, groups: [] });
    expect(prizeBudgets(pot, count).perCategoryBudget).toBeNull();
  });
});

describe("bucket labels", () => {
  it("takes the first bucket whose label contains the text", () => {
    const buckets = [
      { label: "รางวัลพิเศษ", percentage: 5 },
      { label: "รางวัล", percentage: 40 },
    ];
    expect(bucketPercentByLabel(buckets, "รางวัล")).toBe(5);
    expect(bucketPercentByLabel(buckets, "")).toBe(5);
    expect(bucketPercentByLabel(buckets, "สำรอง")).toBe(0);
  });

  it("reads the bonus and the refund from one bucket whose label holds both", () => {
    const pot = computePrizePot({
      sponsorAmount: 1000,
      feePerPerson: 0,
      buckets: [{ label: "คืนเงินและรางวัล", percentage: 30 }],
      groups: groups(["all", 5]),
    });
    expect(pot.bonusPercent).toBe(30);
    expect(pot.groups[0]).toMatchObject({ bonusPot: 300, refundPerPerson: 60 });
    expect(prizeBudgets(pot, "").reserveBudget).toBe(0);
  });
});
