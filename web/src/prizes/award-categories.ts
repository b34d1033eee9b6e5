// The categories the awards page offers, what each one allows (rankings, Gate in One, age
// divisions), and the winner groups a prize can be linked to.

import { uiConfig } from "../domain/config";
import { findAgeDivision } from "../domain/age-divisions";
import { scoringKindOf } from "../domain/match-types";
import type { PrizeConfig } from "../domain/records";
import { isGenderSplitCategory } from "./prize-pot";

export interface WinnerGroup {
  key: string;
  label: string;
}

/** The configured match types, then every category a stored configuration still names. */
export function awardCategories(
  matchTypes: readonly string[],
  configs: readonly Pick<PrizeConfig, "category">[],
): string[] {
  const categories = [...matchTypes];
  for (const { category } of configs) {
    if (!categories.includes(category)) categories.push(category);
  }
  return categories;
}

/** Ranked from score cards, and so has winner rankings and Gate-in-One prizes. */
export function isScoredCategory(category: string): boolean {
  return isGenderSplitCategory(category) || scoringKindOf(category).kind !== "individual";
}

/** Prizes and winner lists may be tied to an age division. */
export function divisionsApply(category: string): boolean {
  return isGenderSplitCategory(category) || scoringKindOf(category).kind === "team";
}

/** The winner group keys a prize may link to: the groups, then each division of each group. */
export function linkTargetKeys(category: string, groups: readonly Pick<WinnerGroup, "key">[]): string[] {
  const keys = groups.map((group) => group.key);
  if (!divisionsApply(category)) return keys;
  for (const division of uiConfig.ageDivisions) {
    for (const group of groups) keys.push(`${group.key}@${division.key}`);
  }
  return keys;
}

/** Splits a winner group key into its group and its division key ("" without "@"). */
export function splitWinnerGroupKey(key: string): { group: string; division: string | null } {
  const at = key.indexOf("@");
  return at < 0 ? { group: key, division: null } : { group: key.slice(0, at), division: key.slice(at + 1) };
}

/** "ชาย", "รวม", or with a division "ชาย รุ่นอายุ 54 ปีลงมา"; an unknown group shows its key. */
export function winnerGroupLabel(key: string, groups: readonly WinnerGroup[]): string {
  const { group, division } = splitWinnerGroupKey(key);
  const label = groups.find((candidate) => candidate.key === group)?.label ?? group;
  const found = division === null ? null : findAgeDivision(division);
  return found ? `${label} ${found.label}` : label;
}
