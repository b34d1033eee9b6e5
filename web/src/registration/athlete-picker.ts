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

/** "ชาย" for a male athlete, "หญิง" for any other sex value. */
export function sexLabel(sex: string): string {
  return sex === "male" ? "ชาย" : "หญิง";
}
