// What the standings tables write beside the engine's figures: the rank badge colours, the tie
// note, the course cells, and the provinces of a team or a pair.

import type { MatchResult, Team } from "../domain/records";
import { courseTotalIfComplete } from "./card-status";

/** Put before an engine's tie note wherever a page shows it. */
export const TIE_NOTE_PREFIX = "คะแนนเท่ากัน · ";

export function tieNoteText(note: string | null | undefined): string | null {
  return note ? TIE_NOTE_PREFIX + note : null;
}

/** Colours of a rank badge: gold, silver and bronze for the first three, grey after. */
export function rankBadgeClass(rank: number): string {
  switch (rank) {
    case 1:
      return "bg-amber-400 text-amber-950";
    case 2:
      return "bg-slate-300 text-slate-800";
    case 3:
      return "bg-orange-300 text-orange-950";
    default:
      return "bg-gray-100 text-gray-600";
  }
}

/** A course cell: the course total when the course is complete on the card, else "-". */
export function courseCellText(card: MatchResult | null | undefined, course: "A" | "B"): string {
  if (!card) return "-";
  const total = courseTotalIfComplete(card, course);
  return total === null ? "-" : String(total);
}

function distinctProvinces(team: Pick<Team, "members">, leaveOut: string | null): string[] {
  const seen: string[] = [];
  for (const member of team.members) {
    const province = (member.province ?? "").trim();
    if (province === "" || province === leaveOut || seen.includes(province)) continue;
    seen.push(province);
  }
  return seen;
}

/** The members' provinces of a team, without one that merely repeats the team's name. */
export function teamProvinces(team: Pick<Team, "name" | "members">): string {
  return distinctProvinces(team, team.name.trim()).join(" / ");
}

/** The members' provinces of a pair, or "-" when none is known. */
export function pairProvinces(pair: Pick<Team, "members">): string {
  return distinctProvinces(pair, null).join(" / ") || "-";
}

/** What the team cell exports: the name, its provinces in parentheses, then the tie note. */
export function teamCellExportValue(name: string, provinces: string, tieNote: string | null): string {
  let value = name;
  if (provinces !== "") value += ` (${provinces})`;
  const note = tieNoteText(tieNote);
  if (note !== null) value += " · " + note;
  return value;
}
