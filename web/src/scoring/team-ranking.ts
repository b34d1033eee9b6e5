// The team ranking of one match day. A team's score is the sum of its best `count` complete
// member cards (of the team type's event, not the members' individual or pair cards); a team
// with fewer has no score. Equal totals are separated member by member, best counted member
// first: the member's total, then the tie-break key of the member's card. Teams equal for every
// counted member share a rank, and the next rank skips (1, 1, 3).

import { isInAgeDivision } from "../domain/age-divisions";
import type { AgeDivision } from "../domain/config";
import type { Athlete, MatchResult, Team } from "../domain/records";
import { memberCardsOn } from "./card-finders";
import { isCardComplete } from "./card-status";
import { compareThai } from "./thai-collation";
import { compareTieBreakKeys, firstKeyDifference, tieBreakKey, tieBreakStepLabel } from "./tie-break";

export interface TeamMemberScore {
  athlete: Athlete;
  result: MatchResult | null;
  /** The card's total when the card is complete, else null. */
  total: number | null;
  /** True for the members whose totals make up the team total. */
  counted: boolean;
}

export interface TeamStanding {
  team: Team;
  /** One entry per member, in membership order. */
  members: TeamMemberScore[];
  total: number | null;
  rank: number | null;
  tied: boolean;
  tieNote: string | null;
}

/** Where two teams' counted members first differ: member index `player`, key position `step`. */
export interface CountedMembersComparison {
  order: -1 | 1;
  player: number;
  step: number;
}

export const TEAM_TOTAL_STEP_LABEL = "คะแนนรวม A + B";
export const TEAM_FULL_TIE_NOTE = "เสมอ — ผู้เล่นที่นับคะแนนเท่ากันทุกคนทุกเกท";

/** True when the team has members and every one of them is in the division (no division admits all). */
export function teamInDivision(team: Pick<Team, "members">, division: AgeDivision | null | undefined): boolean {
  return team.members.length > 0 && team.members.every((member) => isInAgeDivision(member, division));
}

/** The card's total followed by the tie-break key of its gates. */
export function memberTieBreakKey(card: Pick<MatchResult, "total" | "gates">, startCourse: string): number[] {
  return [card.total, ...tieBreakKey(card.gates, startCourse)];
}

/** The label of a position of a member key: the total first, then the tie-break steps; empty past the end. */
export function teamTieStepLabel(step: number, startCourse: string): string {
  return step === 0 ? TEAM_TOTAL_STEP_LABEL : tieBreakStepLabel(step - 1, startCourse);
}

/**
 * Compares two teams' counted member keys, best member first (a missing member reads as an
 * empty key, worse than any); null when every counted member is equal at every position.
 */
export function compareCountedMembers(
  p: readonly (readonly number[])[],
  q: readonly (readonly number[])[],
): CountedMembersComparison | null {
  const players = Math.max(p.length, q.length);
  for (let k = 0; k < players; k++) {
    const { order, decidedAt } = compareTieBreakKeys(p[k] ?? [], q[k] ?? []);
    if (order !== 0 && decidedAt !== null) return { order, player: k, step: decidedAt };
  }
  return null;
}

interface Scored {
  standing: TeamStanding;
  countedKeys: number[][];
  startCourse: string;
}

function scoreTeam(team: Team, cardOf: Map<string, MatchResult>, count: number, startCourse: string): Scored {
  const members = team.members.map((athlete): TeamMemberScore => {
    const result = cardOf.get(athlete.id) ?? null;
    const total = result !== null && isCardComplete(result.gates) ? result.total : null;
    return { athlete, result, total, counted: false };
  });
  const ranked = members
    .filter((member) => member.total !== null)
    .map((member) => ({ member, key: memberTieBreakKey(member.result as MatchResult, startCourse) }))
    .sort((p, q) => Math.sign(firstKeyDifference(p.key, q.key)));
  const counted = ranked.slice(0, Math.max(0, count));
  for (const { member } of counted) member.counted = true;
  const total =
    counted.length === count ? counted.reduce((sum, { member }) => sum + (member.total as number), 0) : null;
  return {
    standing: { team, members, total, rank: null, tied: false, tieNote: null },
    countedKeys: counted.map(({ key }) => key),
    startCourse,
  };
}

function compareScored(p: Scored, q: Scored): number {
  const a = p.standing.total;
  const b = q.standing.total;
  if (a === null || b === null) {
    if (a === b) return compareThai(p.standing.team.name, q.standing.team.name);
    return a === null ? 1 : -1;
  }
  if (a !== b) return a < b ? -1 : 1;
  const members = compareCountedMembers(p.countedKeys, q.countedKeys);
  return members !== null ? members.order : compareThai(p.standing.team.name, q.standing.team.name);
}

/**
 * Ranks the teams of one match day: scored teams by total, then member by member, fully tied
 * teams in Thai name order; unscored teams last in name order, without rank or note.
 */
export function rankTeams(
  teams: readonly Team[],
  cards: readonly MatchResult[],
  eventKey: string,
  date: string,
  count: number,
  startCourseOfTeam: (team: Team) => string = () => "A",
): TeamStanding[] {
  const cardOf = memberCardsOn(cards, eventKey, date);
  const sorted = teams.map((team) => scoreTeam(team, cardOf, count, startCourseOfTeam(team))).sort(compareScored);
  sorted.forEach((entry, i) => {
    const standing = entry.standing;
    if (standing.total === null) return;
    const before = sorted[i - 1];
    const sharesRank =
      before !== undefined &&
      before.standing.total === standing.total &&
      compareCountedMembers(before.countedKeys, entry.countedKeys) === null;
    standing.rank = sharesRank ? before.standing.rank : i + 1;

    const neighbour = [before, sorted[i + 1]].find(
      (other) => other !== undefined && other.standing.total === standing.total,
    );
    if (neighbour === undefined) return;
    const decided = compareCountedMembers(entry.countedKeys, neighbour.countedKeys);
    if (decided === null) {
      standing.tied = true;
      standing.tieNote = TEAM_FULL_TIE_NOTE;
    } else {
      const label = teamTieStepLabel(decided.step, entry.startCourse);
      standing.tieNote = `ตัดสินที่ผู้เล่นคนที่ ${decided.player + 1} (${label})`;
    }
  });
  return sorted.map(({ standing }) => standing);
}
