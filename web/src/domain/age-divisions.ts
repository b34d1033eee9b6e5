// Age divisions: membership, lookup, and the divisions made from cut ages.

import { uiConfig, type AgeDivision } from "./config";

/**
 * Divisions from ascending cut ages: n cuts give n + 1 divisions keyed div-1 ...
 * div-(n + 1), each bound inclusive. No cuts give no divisions (ages undivided).
 */
export function ageDivisionsFromCuts(cuts: readonly number[]): AgeDivision[] {
  if (cuts.length === 0) return [];
  const n = cuts.length;
  const divisions: AgeDivision[] = [
    { key: "div-1", label: `รุ่นอายุ ${cuts[0] - 1} ปีลงมา`, minAge: null, maxAge: cuts[0] - 1 },
  ];
  for (let i = 1; i < n; i++) {
    const from = cuts[i - 1];
    const to = cuts[i] - 1;
    divisions.push({ key: `div-${i + 1}`, label: `รุ่นอายุ ${from}-${to} ปี`, minAge: from, maxAge: to });
  }
  divisions.push({ key: `div-${n + 1}`, label: `รุ่นอายุ ${cuts[n - 1]} ปีขึ้นไป`, minAge: cuts[n - 1], maxAge: null });
  return divisions;
}

/**
 * The cut ages a list was made from by ageDivisionsFromCuts (labels may have
 * been changed since), an empty list for no divisions, or null for any list
 * that was not made from cuts (such as the built-in defaults).
 */
export function cutsFromAgeDivisions(divisions: readonly AgeDivision[]): number[] | null {
  if (divisions.length === 0) return [];
  if (divisions.length === 1) return null;
  const cuts: number[] = [];
  for (const division of divisions.slice(1)) {
    if (division.minAge === null || division.minAge === undefined) return null;
    cuts.push(division.minAge);
  }
  const rebuilt = ageDivisionsFromCuts(cuts);
  const same = rebuilt.every((expected, i) => {
    const actual = divisions[i];
    return (
      actual.key === expected.key &&
      (actual.minAge ?? null) === expected.minAge &&
      (actual.maxAge ?? null) === expected.maxAge
    );
  });
  return same ? cuts : null;
}

/** True when no division is given, else when the age lies within both inclusive bounds. */
export function isInAgeDivision(athlete: { age: number }, division: AgeDivision | null | undefined): boolean {
  if (!division) return true;
  const { minAge, maxAge } = division;
  return (minAge === null || minAge === undefined || athlete.age >= minAge) &&
    (maxAge === null || maxAge === undefined || athlete.age <= maxAge);
}

/** The first configured division with exactly this key, or null. */
export function findAgeDivision(key: string): AgeDivision | null {
  return uiConfig.ageDivisions.find((division) => division.key === key) ?? null;
}
