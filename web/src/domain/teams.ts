// Teams and pairs: whose team an athlete plays in, and automatic pair names.

import type { Team } from "./records";

export function teamNameOf(teams: readonly Team[], athleteId: string, type: string): string | null {
  const team = teams.find((t) => t.matchType === type && t.members.some((member) => member.id === athleteId));
  return team ? team.name : null;
}

const PAIR_PREFIX = "คู่ที่";
const NUMBERED_PAIR = new RegExp(`^${PAIR_PREFIX}\\s*([0-9]+)$`);

/** "คู่ที่ N" with N one above the highest numbered pair of the type (gaps are not refilled). */
export function nextPairName(teams: readonly Pick<Team, "name" | "matchType">[], type: string): string {
  let highest = 0;
  for (const team of teams) {
    if (team.matchType !== type) continue;
    const match = NUMBERED_PAIR.exec(team.name.trim());
    if (match) highest = Math.max(highest, Number(match[1]));
  }
  return `${PAIR_PREFIX} ${highest + 1}`;
}
