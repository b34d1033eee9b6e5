// Who wins what: the winners view's rows per winner group with what each place pays and the
// refund each person gets back once, the printed announcement's sections, the printed prize list
// of a sheet, and the divisions chosen for the announcement.

import { uiConfig } from "../domain/config";
import { findAgeDivision } from "../domain/age-divisions";
import { splitWinnerGroupKey, winnerGroupLabel, type WinnerGroup } from "./award-categories";
import { amountText } from "../domain/money-text";
import type { PotGroupMoney } from "./prize-pot";
import { amountValue, parsePrizeLink, type PrizeEditRow } from "./prize-rows";
import type { RankedWinner, WinnerRanking } from "./winner-ranking";

export interface WinnerRow {
  group: PotGroupMoney;
  /** The winner group key that was ranked. */
  key: string;
  /** The place, from 1. */
  rank: number;
  /** Who stands at that place; null where the category has no rankings. */
  row: RankedWinner | null;
  /** A row of the age-division part. */
  byDivision: boolean;
  /** Money returned with this row: the group's refund, or 0 when the person got it on an earlier row. */
  refund: number;
}

export interface AnnouncementSection {
  key: string;
  groupKey: string;
  title: string;
  rows: RankedWinner[];
  /** Some printed place pays a prize. */
  hasPrize: boolean;
}

/** Key "all" of the print divisions: the overall places of every age. */
export const ALL_DIVISIONS = "all";

/** The prize money of a place: every row of the category, on any sheet, linked to exactly it. */
export function prizeForPlace(rows: readonly PrizeEditRow[], key: string, place: number): number {
  const link = `${key}:${place}`;
  return rows.reduce((sum, row) => (row.link === link ? sum + amountValue(row.amount) : sum), 0);
}

/** The places the rows link to, of any group: the table lists at least `awardsTopN` places. */
function highestPlace(rows: readonly PrizeEditRow[]): number {
  return rows.reduce((max, row) => Math.max(max, parsePrizeLink(row.link)?.rank ?? 0), uiConfig.awardsTopN);
}

/** Every group of the category has a ranking (the category is ranked from its cards). */
export function hasRankings(groups: readonly WinnerGroup[], ranking: WinnerRanking): boolean {
  return groups.every((group) => ranking(group.key) !== null);
}

/**
 * The winners view's rows in display order: each place of each group (of the chosen division),
 * then, when no division is chosen, the paid places of every age division. A person is refunded on
 * the first row that names them only; rows without a name always carry the refund.
 */
export function winnerRows(
  groups: readonly PotGroupMoney[],
  rows: readonly PrizeEditRow[],
  ranking: WinnerRanking,
  winnerDivision: string,
): WinnerRow[] {
  const listed: Omit<WinnerRow, "refund">[] = [];
  const maxPlace = highestPlace(rows);
  const rankedKey = (group: WinnerGroup) => (winnerDivision === "" ? group.key : `${group.key}@${winnerDivision}`);
  for (let place = 1; place <= maxPlace; place++) {
    for (const group of groups) {
      const key = rankedKey(group);
      const ranked = ranking(key);
      const entry = ranked?.[place - 1] ?? null;
      if (ranked === null || entry !== null) listed.push({ group, key, rank: place, row: entry, byDivision: false });
    }
  }
  if (winnerDivision === "") {
    for (const division of uiConfig.ageDivisions) {
      const suffix = `@${division.key}`;
      const places = [
        ...new Set(
          rows.flatMap((row) => {
            const link = parsePrizeLink(row.link);
            return link && link.group.endsWith(suffix) ? [link.rank] : [];
          }),
        ),
      ].sort((p, q) => p - q);
      for (const place of places) {
        for (const group of groups) {
          const key = group.key + suffix;
          const entry = ranking(key)?.[place - 1] ?? null;
          if (entry !== null && prizeForPlace(rows, key, place) > 0) {
            listed.push({ group, key, rank: place, row: entry, byDivision: true });
          }
        }
      }
    }
  }
  const refunded = new Set<string>();
  return listed.map((row): WinnerRow => {
    const id = row.row?.athlete.id;
    if (id !== undefined && refunded.has(id)) return { ...row, refund: 0 };
    if (id !== undefined) refunded.add(id);
    return { ...row, refund: row.group.refundPerPerson };
  });
}

/** "200 บาท" when every group refunds the same, else "ชาย 140 · หญิง 160 บาท". */
export function refundSummary(groups: readonly PotGroupMoney[]): string {
  const amounts = new Set(groups.map((group) => group.refundPerPerson));
  if (amounts.size <= 1) return `${amountText(groups[0]?.refundPerPerson ?? 0)} บาท`;
  return groups.map((group) => `${group.label} ${amountText(group.refundPerPerson)}`).join(" · ") + " บาท";
}

/** A division's label without its leading "รุ่นอายุ": รุ่นอายุ 54 ปีลงมา shows as 54 ปีลงมา. */
export function shortDivisionLabel(label: string): string {
  return label.replace(/^รุ่นอายุ\s*/, "");
}

/** The label of the division a winner group key names; null without one. */
export function divisionLabelOf(key: string): string | null {
  const { division } = splitWinnerGroupKey(key);
  return division === null ? null : (findAgeDivision(division)?.label ?? null);
}

/**
 * The printed announcement of a ranked category: for each chosen division ("all" first), each
 * group's ranking down to the top places or the last linked place, whichever is further.
 */
export function announcementSections(
  groups: readonly WinnerGroup[],
  rows: readonly PrizeEditRow[],
  ranking: WinnerRanking,
  divisionKeys: readonly string[],
): AnnouncementSection[] {
  const sections: AnnouncementSection[] = [];
  for (const division of divisionKeys) {
    for (const group of groups) {
      const key = division === ALL_DIVISIONS ? group.key : `${group.key}@${division}`;
      const linkedPlace = rows.reduce((max, row) => {
        const link = parsePrizeLink(row.link);
        return link && link.group === key ? Math.max(max, link.rank) : max;
      }, 0);
      const entries = (ranking(key) ?? []).slice(0, Math.max(uiConfig.awardsTopN, linkedPlace));
      if (entries.length === 0) continue;
      const divisionTitle =
        division === ALL_DIVISIONS ? "อันดับรวมทุกรุ่น" : (findAgeDivision(division)?.label ?? division);
      sections.push({
        key,
        groupKey: group.key,
        title: `${divisionTitle} — ${group.label}`,
        rows: entries,
        hasPrize: entries.some((_, i) => prizeForPlace(rows, key, i + 1) > 0),
      });
    }
  }
  return sections;
}

/** A stored list of print divisions: a non-empty list of keys (else the overall places are printed). */
export function isPrintDivisions(stored: unknown): boolean {
  return Array.isArray(stored) && stored.length > 0 && stored.every((key) => typeof key === "string");
}

/**
 * The print divisions after ticking or unticking one: "all" first, then the configured divisions
 * in their order (keys no longer configured drop out); null when nothing would be left ticked.
 */
export function togglePrintDivision(current: readonly string[], key: string): string[] | null {
  const ticked = current.includes(key) ? current.filter((k) => k !== key) : [...current, key];
  if (ticked.length === 0) return null;
  const order = [ALL_DIVISIONS, ...uiConfig.ageDivisions.map((division) => division.key)];
  return order.filter((k) => ticked.includes(k));
}

/** The name of the winner a linked row points at, or null. */
export function linkedWinner(row: Pick<PrizeEditRow, "link">, ranking: WinnerRanking): RankedWinner | null {
  const link = parsePrizeLink(row.link);
  return link ? (ranking(link.group)?.[link.rank - 1] ?? null) : null;
}

/** Who receives a row's prize as printed: the linked winner, else the typed recipient; "-" for nobody. */
export function recipientText(row: PrizeEditRow, ranking: WinnerRanking): string {
  if (parsePrizeLink(row.link)) return linkedWinner(row, ranking)?.athlete.name ?? "-";
  return row.recipient.trim() || "-";
}

export interface PrizeListSection {
  title: string;
  /** Each row with the place it shows: a linked row's place, else its position in the section. */
  rows: { row: PrizeEditRow; place: number; winner: RankedWinner | null }[];
}

/**
 * The printed prize list of a sheet: its rows by winner group (link targets in order, then the
 * unlinked rows), each section in place order. Rows linked to a group that is no longer a link
 * target are left out.
 */
export function prizeListSections(
  sheetRows: readonly PrizeEditRow[],
  targetKeys: readonly string[],
  groups: readonly WinnerGroup[],
  category: string,
  ranking: WinnerRanking,
): PrizeListSection[] {
  const sections: PrizeListSection[] = [];
  for (const key of [...targetKeys, ""]) {
    const inSection = sheetRows
      .map((row) => ({ row, link: parsePrizeLink(row.link) }))
      .filter(({ link }) => (link?.group ?? "") === key)
      .sort((p, q) => (p.link?.rank ?? 0) - (q.link?.rank ?? 0));
    if (inSection.length === 0) continue;
    const title =
      key === "" ? "รางวัลพิเศษ" : groups.length > 1 ? `รางวัล${winnerGroupLabel(key, groups)}` : `รางวัล ${category}`;
    sections.push({
      title,
      rows: inSection.map(({ row, link }, i) => ({
        row,
        place: link?.rank ?? i + 1,
        winner: link ? linkedWinner(row, ranking) : null,
      })),
    });
  }
  return sections;
}
