// The rows of the sign-in sheet: the players of one print section, group by group, with the
// numbers and rules that keep a group (and the two players of a pair) together on paper.

import { thaiLongDate } from "../domain/dates";
import type { Athlete } from "../domain/records";
import { divisionLabel, sexText, type TabView } from "./grouping-logic";
import { countsText, type PrintSection } from "./grouping-print";

export interface SignInRow {
  key: string;
  /** The group's cells go on its first row, which also carries the heavy rule. */
  groupStart: boolean;
  groupName: string;
  /** The division under the group's name, when the group has a division key. */
  division: string | null;
  /** The place number (per player, or per pair in a pair tab); null on a pair's second row. */
  number: number | null;
  athlete: Athlete | undefined;
  athleteId: string;
}

/** The rows of one section, grouped: groups without members print nothing. */
export function signInGroups(view: TabView, section: PrintSection): SignInRow[][] {
  const groups: SignInRow[][] = [];
  for (const entry of section.groups) {
    if (entry.group.athleteIds.length === 0) continue;
    const rows: SignInRow[] = [];
    entry.units.forEach((unit, u) => {
      unit.forEach((id, m) => {
        rows.push({
          key: `${entry.index}:${id}`,
          groupStart: rows.length === 0,
          groupName: entry.displayName,
          division: entry.group.ageDivision ? divisionLabel(entry.group.ageDivision) : null,
          number: m === 0 ? u + 1 : null,
          athlete: view.byId.get(id),
          athleteId: id,
        });
      });
    });
    groups.push(rows);
  }
  return groups;
}

export function signInTitle(type: string, sex: string | null): string {
  return `ใบลงทะเบียนผู้มาแข่งขัน — ${type}${sex ? ` ${sexText(sex)}` : ""}`;
}

export function signInSubtitle(eventDate: string | null | undefined, section: PrintSection): string {
  const parts = eventDate ? [`วันที่ ${thaiLongDate(eventDate)}`] : [];
  parts.push(countsText(section.groups.length, section.playerCount));
  return parts.join(" · ");
}
