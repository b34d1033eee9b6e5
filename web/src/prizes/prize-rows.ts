// Prize rows as the awards page edits them, and their stored form. A stored category list holds
// the prize rows, one marker row per named prize sheet and the Gate-in-One rows; the editor sees
// only the prize rows.

import type { Prize, PrizeInput } from "../domain/records";

export const GATE_IN_ONE_GROUP = "gate-in-one";
export const GATE_IN_ONE_NONE_GROUP = "gate-in-one-none";
export const PRIZE_SHEET_GROUP = "prize-sheet";

/** The label of the unnamed prize sheet. */
export const UNNAMED_SHEET_LABEL = "รายการรางวัล";

export type PrizeSource = "budget" | "reserve";

export const sourceLabels: Readonly<Record<PrizeSource, string>> = {
  budget: "งบรางวัล",
  reserve: "เงินสำรอง",
};

/** A prize row being edited; every field is text as held in the form. */
export interface PrizeEditRow {
  name: string;
  /** Decimal digits, possibly empty. */
  amount: string;
  source: PrizeSource;
  /** Empty for an unlinked prize, else the winner group key, ":" and the place (male:1, all@u54:3). */
  link: string;
  /** The typed winner of an unlinked prize; kept while a link is set, but not saved then. */
  recipient: string;
  /** The prize sheet; empty is the unnamed sheet. */
  sheet: string;
}

export interface PrizeLink {
  group: string;
  rank: number;
}

export function prizeSheetLabel(sheet: string): string {
  return sheet === "" ? UNNAMED_SHEET_LABEL : sheet;
}

/** The numeric value of an amount text; 0 when it is empty or not a number. */
export function amountValue(text: string): number {
  const value = Number(text);
  return Number.isNaN(value) ? 0 : value;
}

/** "group:place" with a non-empty group and a place above 0, else null. */
export function parsePrizeLink(link: string): PrizeLink | null {
  const pieces = link.split(":");
  if (pieces.length < 2) return null;
  const group = pieces[0];
  const rank = Number(pieces[1]);
  return group !== "" && rank > 0 ? { group, rank } : null;
}

export function isGateInOneRow(prize: Pick<Prize, "rankGroup">): boolean {
  return prize.rankGroup === GATE_IN_ONE_GROUP || prize.rankGroup === GATE_IN_ONE_NONE_GROUP;
}

function isSheetMarker(prize: Pick<Prize, "rankGroup">): boolean {
  return prize.rankGroup === PRIZE_SHEET_GROUP;
}

function isPrizeRow(prize: Pick<Prize, "rankGroup">): boolean {
  return !isGateInOneRow(prize) && !isSheetMarker(prize);
}

export function prizeToEditRow(prize: Prize): PrizeEditRow {
  const linked = prize.rankGroup !== null && prize.rankGroup !== "" && prize.rank !== null && prize.rank !== 0;
  return {
    name: prize.name,
    amount: String(prize.amount),
    source: prize.source === "reserve" ? "reserve" : "budget",
    link: linked ? `${prize.rankGroup}:${prize.rank}` : "",
    recipient: prize.recipient ?? "",
    sheet: prize.sheet ?? "",
  };
}

/** The row as save_prizes takes it: a linked row sends no recipient, the unnamed sheet is null. */
export function editRowToPrizeInput(row: PrizeEditRow): PrizeInput {
  const link = parsePrizeLink(row.link);
  return {
    name: row.name,
    amount: amountValue(row.amount),
    source: row.source,
    rankGroup: link?.group ?? null,
    rank: link?.rank ?? null,
    recipient: link ? null : row.recipient,
    sheet: row.sheet === "" ? null : row.sheet,
  };
}

/** A category's prize rows in stored order, without its Gate-in-One rows and sheet markers. */
export function storedPrizeRows(prizes: readonly Prize[]): PrizeEditRow[] {
  return prizes.filter(isPrizeRow).map(prizeToEditRow);
}

/** The sheet names of a category: those of its markers, then those its rows name, each once. */
export function storedSheetNames(prizes: readonly Prize[]): string[] {
  const names = [...prizes.filter(isSheetMarker), ...prizes.filter(isPrizeRow)].map((prize) => prize.sheet ?? "");
  return [...new Set(names)];
}

/** One marker row per sheet, so that empty sheets and the sheet order survive a save. */
export function sheetMarkerRows(sheets: readonly string[]): PrizeInput[] {
  if (sheets.length === 1 && sheets[0] === "") return [];
  return sheets.map((sheet) => ({
    name: prizeSheetLabel(sheet),
    amount: 0,
    source: "budget",
    rankGroup: PRIZE_SHEET_GROUP,
    rank: null,
    recipient: null,
    gates: null,
    sheet: sheet === "" ? null : sheet,
  }));
}
