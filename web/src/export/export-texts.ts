// The texts of the export toolkit: messages, menu entries, title lines, dates and file names.

import { todayThaiLong } from "../domain/dates";

export const NOTHING_TO_EXPORT = "ไม่มีข้อมูลให้ส่งออก";
export const SAVED_PREFIX = "บันทึกแล้ว: ";
export const EXPORT_FAILED_PREFIX = "ส่งออกไม่สำเร็จ: ";
export const EXPORTED_ON_PREFIX = "ส่งออกเมื่อ ";
export const PRINTED_ON_PREFIX = "พิมพ์เมื่อ ";
export const MENU_LABEL = "Export ▾";
export const MENU_BUSY_LABEL = "กำลังส่งออก...";

export type ExportFormat = "pdf" | "excel" | "csv";

export interface ExportFormatEntry {
  key: ExportFormat;
  icon: string;
  label: string;
  hint: string;
}

/** The menu entries, in the order the menu always shows them. */
export const exportFormats: readonly ExportFormatEntry[] = [
  { key: "pdf", icon: "📄", label: "PDF", hint: "พิมพ์ หรือบันทึกเป็นไฟล์ PDF" },
  { key: "excel", icon: "📊", label: "Excel", hint: "ไฟล์ .xlsx เอาไปแก้/คำนวณต่อได้" },
  { key: "csv", icon: "🧾", label: "CSV", hint: "ไฟล์ .csv ข้อความล้วน เปิดได้ทุกโปรแกรม" },
];

export const DEFAULT_FORMATS: readonly ExportFormat[] = ["pdf", "excel"];

/** What a flow has to say under the menu: null for nothing (a cancelled dialog, a print). */
export type ExportOutcome = { ok: boolean; text: string } | null;

/** The tournament facts an export names: either may be missing. */
export interface ExportTournament {
  name?: string | null;
  venue?: string | null;
}

/** Today's date in UTC as YYYY-MM-DD (before 07:00 Thai time, that is still yesterday). */
export function todayUtcIso(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

function present(parts: readonly (string | null | undefined)[]): string[] {
  return parts.filter((part): part is string => typeof part === "string" && part !== "");
}

/** The tournament's name, its venue and the subtitle, the present ones joined by " · ". */
export function tournamentLine(tournament: ExportTournament | null, subtitle?: string): string {
  return present([tournament?.name, tournament?.venue, subtitle]).join(" · ");
}

/** The three title lines above an exported sheet. */
export function sheetTitleLines(
  title: string,
  sheetName: string,
  tournament: ExportTournament | null,
  subtitle: string | undefined,
  now: Date = new Date(),
): string[] {
  return [`${title} — ${sheetName}`, tournamentLine(tournament, subtitle), EXPORTED_ON_PREFIX + todayThaiLong(now)];
}

/** The tournament's name, the title and today's UTC date, the present ones joined by " - ". */
export function documentName(tournament: ExportTournament | null, title: string, now: Date = new Date()): string {
  return present([tournament?.name, title, todayUtcIso(now)]).join(" - ");
}

/** The path with the extension (".xlsx", ".csv") appended unless it already ends so, in any case. */
export function withExtension(path: string, extension: string): string {
  return path.toLowerCase().endsWith(extension.toLowerCase()) ? path : path + extension;
}

/** The last component of a path, after its last slash or backslash. */
export function fileNameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}
