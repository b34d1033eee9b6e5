// Edits of a category's prize list in the setup view: its prize sheets (add, rename, delete), a
// new prize row, a row's winner link and the sheet-wide changes of group and money source.

import { winnerGroupLabel, type WinnerGroup } from "./award-categories";
import { parsePrizeLink, prizeSheetLabel, type PrizeEditRow, type PrizeSource } from "./prize-rows";

/** A category's rows and sheet list after a sheet operation, with the sheet to show. */
export interface SheetEdit {
  rows: PrizeEditRow[];
  sheets: string[];
  active: string;
}

const sheetName = (n: number) => `แผ่น ${n}`;

/**
 * A new sheet "แผ่น n". The first one added to a category that only had the unnamed sheet moves
 * every row onto "แผ่น 1", so the category then has the sheets แผ่น 1 and แผ่น 2.
 */
export function addSheet(sheets: readonly string[], rows: readonly PrizeEditRow[]): SheetEdit {
  let n = sheets.length + 1;
  while (sheets.includes(sheetName(n))) n++;
  const added = sheetName(n);
  if (sheets.length === 1 && sheets[0] === "") {
    return { rows: rows.map((row) => ({ ...row, sheet: sheetName(1) })), sheets: [sheetName(1), added], active: added };
  }
  return { rows: [...rows], sheets: [...sheets, added], active: added };
}

/** "มีแผ่นชื่อ "แผ่น 2" อยู่แล้ว" */
export function sheetClashText(name: string): string {
  return `มีแผ่นชื่อ "${name}" อยู่แล้ว`;
}

/**
 * The sheet renamed to the trimmed text, its rows with it; null when the text is empty or the
 * name unchanged; the clash text when another sheet has that name.
 */
export function renameSheet(
  sheets: readonly string[],
  rows: readonly PrizeEditRow[],
  from: string,
  typed: string,
): SheetEdit | { clash: string } | null {
  const name = typed.trim();
  if (name === "" || name === from) return null;
  if (sheets.includes(name)) return { clash: sheetClashText(name) };
  return {
    rows: rows.map((row) => (row.sheet === from ? { ...row, sheet: name } : row)),
    sheets: sheets.map((sheet) => (sheet === from ? name : sheet)),
    active: name,
  };
}

/** The question before a sheet with rows goes: "ลบแผ่น "แผ่น 2" พร้อมรางวัล 3 รายการในแผ่นนี้?" */
export function deleteSheetQuestion(sheet: string, rowCount: number): string {
  return `ลบแผ่น "${prizeSheetLabel(sheet)}" พร้อมรางวัล ${rowCount} รายการในแผ่นนี้?`;
}

export function deleteSheet(sheets: readonly string[], rows: readonly PrizeEditRow[], sheet: string): SheetEdit {
  const left = sheets.filter((name) => name !== sheet);
  return { rows: rows.filter((row) => row.sheet !== sheet), sheets: left, active: left[0] ?? "" };
}

/** The row "+ เพิ่มรางวัล" adds: the place after the sheet's last row when that one is linked. */
export function newPrizeRow(sheetRows: readonly PrizeEditRow[], sheet: string): PrizeEditRow {
  const last = sheetRows.length > 0 ? parsePrizeLink(sheetRows[sheetRows.length - 1].link) : null;
  const next = last ? { name: `อันดับ ${last.rank + 1}`, link: `${last.group}:${last.rank + 1}` } : { name: "", link: "" };
  return { ...next, amount: "", source: "budget", recipient: "", sheet };
}

/** The row linked to another group at its own place (1 when it had none); "" unlinks it. */
export function withLinkGroup(row: PrizeEditRow, group: string): PrizeEditRow {
  if (group === "") return { ...row, link: "" };
  return { ...row, link: `${group}:${parsePrizeLink(row.link)?.rank ?? 1}` };
}

/** The row at another place of its group; an empty or zero place is place 1. */
export function withLinkPlace(row: PrizeEditRow, placeText: string): PrizeEditRow {
  const link = parsePrizeLink(row.link);
  if (!link) return row;
  const place = Number(placeText) > 0 ? Number(placeText) : 1;
  return { ...row, link: `${link.group}:${place}` };
}

/** Every linked row of the sheet moved to one group, each keeping its place. */
export function moveSheetToGroup(rows: readonly PrizeEditRow[], sheet: string, group: string): PrizeEditRow[] {
  return rows.map((row) => (row.sheet === sheet && parsePrizeLink(row.link) ? withLinkGroup(row, group) : row));
}

export function setSheetSource(rows: readonly PrizeEditRow[], sheet: string, source: PrizeSource): PrizeEditRow[] {
  return rows.map((row) => (row.sheet === sheet ? { ...row, source } : row));
}

/** The question before a named or paid row goes; null for a row that goes without asking. */
export function deletePrizeQuestion(row: Pick<PrizeEditRow, "name" | "amount">): string | null {
  if (row.name.trim() === "" && row.amount === "") return null;
  return `ลบรางวัล "${row.name.trim() || "แถวนี้"}"?`;
}

/**
 * The label of a link target in the winner select. A category with one group and no divisions
 * has one target, "อันดับ"; otherwise each target is named, so that the choices can be told apart.
 */
export function linkTargetLabel(key: string, groups: readonly WinnerGroup[], targets: readonly string[]): string {
  return targets.length > 1 ? `อันดับ ${winnerGroupLabel(key, groups)}` : "อันดับ";
}

/** A stored category-count record: a JSON object of texts. */
export function isCategoryCounts(stored: unknown): boolean {
  return (
    stored !== null &&
    typeof stored === "object" &&
    !Array.isArray(stored) &&
    Object.values(stored).every((text) => typeof text === "string")
  );
}
