// What the athlete picker offers for a typed query, and how it names each athlete.

import type { Athlete } from "../domain/records";

type Searchable = Pick<Athlete, "name" | "province" | "matchType">;

/**
 * The athletes, in their given order, whose name, province or match types contain the query
 * (trimmed; letter case ignored). An empty query offers them all.
 */
export function offeredAthletes<A extends Searchable>(athletes: readonly A[], query: string): A[] {
  const q = query.trim().toLowerCase();
  if (q === "") return [...athletes];
  return athletes.filter((a) =>
    [a.name, a.province, a.matchType].some((field) => field.toLowerCase().includes(q)),
  );
}

/**
 * What was typed into a box that showed `shown` and now holds `next`: the text between the part
 * of `shown` kept at its start and the part kept at its end. Typing after a choice thus starts a
 * new search instead of searching for the chosen name with the typing glued on.
 */
export function typedText(shown: string, next: string): string {
  let start = 0;
  while (start < shown.length && start < next.length && shown[start] === next[start]) start++;
  let end = 0;
  while (
    end < shown.length - start &&
    end < next.length - start &&
    shown[shown.length - 1 - end] === next[next.length - 1 - end]
  )
    end++;
  return next.slice(start, next.length - end);
}

/** "ชาย" for a male athlete, "หญิง" for any other sex value. */
export function sexLabel(sex: string): string {
  return sex === "male" ? "ชาย" : "หญิง";
}
