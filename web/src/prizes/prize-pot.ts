// A prize category's money: who is counted and in which groups, the pot, the bucket amounts, each
// group's prize money and refund per person, and the budgets the awards page pays prizes from.
// Figures are plain doubles; only cash handed out is rounded (down to the cash step).

import { uiConfig } from "../domain/config";
import { hasMatchType } from "../domain/match-types";
import type { Athlete } from "../domain/records";

export interface PotGroup {
  /** "male", "female" or "all". */
  key: string;
  label: string;
  count: number;
}

export interface PotBucket {
  label: string;
  percentage: number;
}

export interface PrizePotInput {
  sponsorAmount: number;
  feePerPerson: number;
  buckets: readonly PotBucket[];
  groups: readonly PotGroup[];
}

export interface BucketAmount extends PotBucket {
  amount: number;
}

export interface PotGroupMoney extends PotGroup {
  bonusPot: number;
  refundPerPerson: number;
}

export interface PrizePot {
  totalCount: number;
  totalPot: number;
  bonusPercent: number;
  bucketAmounts: BucketAmount[];
  groups: PotGroupMoney[];
}

/** The budgets prizes are paid from. */
export interface PrizeBudgets {
  prizeBudget: number;
  reserveBudget: number;
  /** The prize budget shared among the competing categories; null without a positive count. */
  perCategoryBudget: number | null;
}

/**
 * The largest multiple of `step` not above `amount`. The quotient is trimmed to 15 significant
 * digits first: an amount that is a whole number of steps but reached through a division that is
 * not exact in binary (7 × (10,000 / 15) × 15 / 100 / 7 = 99.99999999999999) must not lose a step.
 */
function floorToMultiple(amount: number, step: number): number {
  return Math.floor(Number((amount / step).toPrecision(15))) * step + 0; // + 0 turns -0 into 0
}

/** Rounded down to a multiple of `cashRoundingStep`; unchanged when the step is 0 or less. */
export function floorToCashStep(amount: number): number {
  const step = uiConfig.cashRoundingStep;
  return step > 0 ? floorToMultiple(amount, step) : amount;
}

/**
 * `percent` of `base` as cash: (base × percent) / 100, in that order so that 5,600 × 35 % is 1,960
 * and not 1,959.99…, rounded down to the cash step, or to whole baht when there is no step.
 */
export function cashPercentOf(base: number, percent: number): number {
  const amount = (base * percent) / 100;
  return uiConfig.cashRoundingStep > 0 ? floorToCashStep(amount) : floorToMultiple(amount, 1);
}

/** The percentage of the first bucket whose label contains `label`; 0 when none does. */
export function bucketPercentByLabel(buckets: readonly PotBucket[], label: string): number {
  return buckets.find((bucket) => bucket.label.includes(label))?.percentage ?? 0;
}

const POT_GROUP_LABELS: Readonly<Record<string, string>> = {
  male: "ชาย",
  female: "หญิง",
  all: "รวม",
};

export function isGenderSplitCategory(category: string): boolean {
  return uiConfig.awardsGenderSplitMatchTypes.includes(category);
}

/** The persons entered in the category: men and women apart where it is paid per sex, else one group. */
export function prizePotGroups(category: string, athletes: readonly Athlete[]): PotGroup[] {
  const entrants = athletes.filter((athlete) => hasMatchType(athlete, category));
  if (!isGenderSplitCategory(category)) {
    return [{ key: "all", label: POT_GROUP_LABELS.all, count: entrants.length }];
  }
  return ["male", "female"].map((sex) => ({
    key: sex,
    label: POT_GROUP_LABELS[sex],
    count: entrants.filter((athlete) => athlete.sex === sex).length,
  }));
}

/**
 * The category's money. The sponsor share is spread over the groups by head count, so the group
 * pots add up to the whole pot whenever anyone is counted; with nobody counted the sponsor share
 * still makes the pot but no group gets any of it.
 */
export function computePrizePot(input: PrizePotInput): PrizePot {
  const { sponsorAmount, feePerPerson, buckets, groups } = input;
  const totalCount = groups.reduce((sum, group) => sum + group.count, 0);
  const sponsorPerPerson = totalCount > 0 ? sponsorAmount / totalCount : 0;
  const bonusPercent = bucketPercentByLabel(buckets, uiConfig.awardsBonusBucketLabel);
  const refundPercent = bucketPercentByLabel(buckets, uiConfig.awardsRefundBucketLabel);
  const totalPot = totalCount * feePerPerson + sponsorAmount;
  return {
    totalCount,
    totalPot,
    bonusPercent,
    bucketAmounts: buckets.map((bucket) => ({
      label: bucket.label,
      percentage: bucket.percentage,
      amount: (totalPot * bucket.percentage) / 100,
    })),
    groups: groups.map((group) => {
      const groupPot = group.count * (feePerPerson + sponsorPerPerson);
      const refundPot = (groupPot * refundPercent) / 100;
      return {
        key: group.key,
        label: group.label,
        count: group.count,
        bonusPot: (groupPot * bonusPercent) / 100,
        refundPerPerson: group.count > 0 ? floorToCashStep(refundPot / group.count) : 0,
      };
    }),
  };
}

/** The reserve bucket's amount: the first bucket whose label contains the reserve label, else none. */
export function reserveBucket(pot: PrizePot): BucketAmount | null {
  return pot.bucketAmounts.find((bucket) => bucket.label.includes(uiConfig.awardsReserveBucketLabel)) ?? null;
}

/**
 * The budgets of a category's pot. `categoryCount` is the text typed for the number of competing
 * categories; empty or not a number counts as 0 (no sharing).
 */
export function prizeBudgets(pot: PrizePot, categoryCount: string | undefined): PrizeBudgets {
  const prizeBudget = (pot.totalPot * pot.bonusPercent) / 100;
  const count = Number(categoryCount ?? "");
  return {
    prizeBudget,
    reserveBudget: reserveBucket(pot)?.amount ?? 0,
    perCategoryBudget: count > 0 ? prizeBudget / count : null,
  };
}
