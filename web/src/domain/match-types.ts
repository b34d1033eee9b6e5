// Match types: an athlete's list of types, and how a type registers and scores.

import { uiConfig, type RegistrationMode } from "./config";
import type { Athlete, MatchResult } from "./records";

export type ScoringKind = { kind: "individual" } | { kind: "pair" } | { kind: "team"; count: number };

/** The event key of individual play, carried by its score cards. */
export const INDIVIDUAL_EVENT = "";

/** Splits at every comma, trims each part and drops the empty ones. */
export function parseMatchTypeList(text: string): string[] {
  return text
    .split(",")
    .map((part) => part.trim())
    .filter((part) => part !== "");
}

export function joinMatchTypeList(types: readonly string[]): string {
  return types.join(", ");
}

export function hasMatchType(athlete: Pick<Athlete, "matchType">, type: string): boolean {
  return parseMatchTypeList(athlete.matchType).includes(type);
}

/** The configured types in order, then every other type the athletes name, once each, by first appearance. */
export function allMatchTypes(athletes: readonly Pick<Athlete, "matchType">[]): string[] {
  const result = [...uiConfig.matchTypes];
  const seen = new Set(result);
  for (const athlete of athletes) {
    for (const type of parseMatchTypeList(athlete.matchType)) {
      if (!seen.has(type)) {
        seen.add(type);
        result.push(type);
      }
    }
  }
  return result;
}

/** The configured mode of a type; a type without one registers as single players. */
export function registrationModeOf(type: string): RegistrationMode {
  return (
    uiConfig.registrationModes.find((mode) => mode.matchType === type) ?? {
      matchType: type,
      label: type,
      minMembers: 1,
      maxMembers: 1,
    }
  );
}

export function isMultiMemberType(type: string): boolean {
  return registrationModeOf(type).maxMembers > 1;
}

/**
 * How cards of a type are scored. A team counts its best `countBest` member
 * cards (else the smaller of 4 and `minMembers`), and always at least one, so a
 * mode with a minimum or count of 0 or less still yields a score.
 */
export function scoringKindOf(type: string): ScoringKind {
  const mode = registrationModeOf(type);
  if (mode.maxMembers <= 1) return { kind: "individual" };
  const shared = mode.sharedScorecard;
  if (shared === true || ((shared === undefined || shared === null) && mode.maxMembers === 2)) {
    return { kind: "pair" };
  }
  const count = mode.countBest ?? Math.min(4, mode.minMembers);
  return { kind: "team", count: Math.max(1, count) };
}

/** The `event` that score cards of a type carry: empty for individual play, else the type itself. */
export function eventKeyOf(type: string): string {
  return scoringKindOf(type).kind === "individual" ? INDIVIDUAL_EVENT : type;
}

export function individualResults<R extends Pick<MatchResult, "event">>(results: readonly R[]): R[] {
  return results.filter((result) => result.event === INDIVIDUAL_EVENT);
}
