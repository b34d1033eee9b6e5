// What the grouping page prints and exports of a tab: the print sections (one per side), the
// rows of the group lists, and the groups of the score cards.

import { teamNameOf } from "../domain/teams";
import type { Team } from "../domain/records";
import { divisionLabel, sexText, type NumberedGroup, type TabView } from "./grouping-logic";
import type { ScoreCardGroup } from "./score-card-geometry";

export interface PrintSection {
  sex: string | null;
  /** Every group of the side in its numbered order, empty ones included. */
  groups: NumberedGroup[];
  playerCount: number;
}

/**
 * One section per side: a side with a sex only when one of its groups has a member, the side
 * without a sex always.
 */
export function printSections(view: TabView): PrintSection[] {
  return view.sides
    .filter((side) => side.sex === null || side.groups.some((entry) => entry.group.athleteIds.length > 0))
    .map((side) => ({ sex: side.sex, groups: side.groups, playerCount: side.placedCount }));
}

/** "N กลุ่ม · M คน" */
export function countsText(groupCount: number, playerCount: number): string {
  return `${groupCount} กลุ่ม · ${playerCount} คน`;
}

/** The export name of a section's table. */
export function listTableName(view: TabView, sex: string | null): string {
  return sex ? `กลุ่ม${sexText(sex)}` : `กลุ่ม ${view.type}`;
}

export interface ListRow {
  key: string;
  /** The group's first row shows the group's cells (every row exports them). */
  first: boolean;
  groupName: string;
  startCourse: string;
  division: string;
  place: number;
  name: string;
  sex: string;
  province: string;
  /** Pair tab only: the athlete's pair, or "-". */
  pair: string | null;
}

/** The rows of a section's group list, group by group: one per member; groups without members give none. */
export function listRows(view: TabView, section: PrintSection, teams: readonly Team[]): ListRow[][] {
  return section.groups
    .filter((entry) => entry.group.athleteIds.length > 0)
    .map((entry) =>
      entry.group.athleteIds.map((id, i) => {
        const athlete = view.byId.get(id);
        return {
          key: `${entry.index}:${id}`,
          first: i === 0,
          groupName: entry.displayName,
          startCourse: entry.group.startCourse,
          division: divisionLabel(entry.group.ageDivision),
          place: i + 1,
          name: athlete?.name ?? "",
          sex: sexText(athlete?.sex),
          province: athlete?.province ?? "",
          pair: view.pairTab ? (teamNameOf(teams, id, view.type) ?? "-") : null,
        };
      }),
    );
}

/**
 * The score cards' groups, in side order, only those with members: one player per member, or
 * per pair with both names; the note is the distinct provinces and, for a pair, its name.
 */
export function scoreCardGroups(view: TabView): ScoreCardGroup[] {
  const groups: ScoreCardGroup[] = [];
  for (const side of view.sides) {
    for (const entry of side.groups) {
      if (entry.group.athleteIds.length === 0) continue;
      groups.push({
        label: entry.displayName,
        startCourse: entry.group.startCourse,
        players: entry.units.map((unit) => {
          const athletes = unit.map((id) => view.byId.get(id)).filter((a) => a !== undefined);
          const provinces = [...new Set(athletes.map((a) => a.province).filter((p) => p !== ""))];
          const pairName = view.pairTab ? view.pairOf.get(unit[0])?.name : undefined;
          return {
            names: athletes.map((a) => a.name),
            note: [...provinces, ...(pairName ? [pairName] : [])].join(" · "),
          };
        }),
      });
    }
  }
  return groups;
}

/** The score cards' heading text after the fixed title: the tournament, "ณ" and its venue. */
export function scoreCardTitle(tournament: { name: string; venue: string | null } | null): string {
  if (!tournament) return "";
  return tournament.venue ? `${tournament.name} ณ ${tournament.venue}` : tournament.name;
}
