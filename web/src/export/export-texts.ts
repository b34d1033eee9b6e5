// The texts of the export toolkit: messages, menu entries, title lines, dates and file names.

import { todayThaiLong } from "../domain/dates";
import { byteLength, FILE_NAME_BYTES, fileNamePart, headWithin, shortenedWithin } from "../domain/file-names";

export const NOTHING_TO_EXPORT = "ไม่มีข้อมูลให้ส่งออก";
export const SAVED_PREFIX = "บันทึกแล้ว: ";
export const EXPORT_FAILED_PREFIX = "ส่งออกไม่สำเร็จ: ";
export const EXPORTED_ON_PREFIX = "ส่งออกเมื่อ ";
export const PRINTED_ON_PREFIX = "พิมพ์เมื่อ ";
export const MENU_LABEL = "Export ▾";
export const MENU_BUSY_LABEL = "กำลังส่งออก...";

/** What the menu says when its window is closed while an exported file is being saved. */
export const EXPORT_CLOSE_TEXTS = {
  waiting: "กำลังบันทึกไฟล์ที่ส่งออก — หน้าต่างจะปิดเองเมื่อบันทึกเสร็จ",
  unfinished:
    "หน้าต่างนี้ยังไม่ปิด เพราะบันทึกไฟล์ที่ส่งออกยังไม่เสร็จ — รอให้เสร็จแล้วปิดหน้าต่างอีกครั้ง หรือปิดอีกครั้งตอนนี้เพื่อยกเลิกการส่งออก",
  failed: "หน้าต่างนี้ยังไม่ปิด เพราะส่งออกไม่สำเร็จ — ส่งออกอีกครั้ง หรือปิดหน้าต่างอีกครั้งเพื่อปิดโดยไม่ส่งออก",
};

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

/**
 * What a printed or exported document is called, in two parts: the tournament's name, and what
 * the document is (its title, often a date), which tells two documents of a tournament apart.
 */
export interface DocumentName {
  tournament?: string | null;
  kind: readonly (string | null | undefined)[];
}

/** The name of a page's export: the tournament's name, the title and today's UTC date. */
export function documentName(tournament: ExportTournament | null, title: string, now: Date = new Date()): DocumentName {
  return { tournament: tournament?.name, kind: [title, todayUtcIso(now)] };
}

/** The name in one line, the present parts joined by " - " (the document title while printing). */
export function documentTitle({ tournament, kind }: DocumentName): string {
  return present([tournament, ...kind]).join(" - ");
}

/**
 * The file name, without `extension`, that a document proposes: its title made safe for a file
 * name and, with the extension, at most 255 bytes. A name too long is shortened in the
 * tournament's part, marked with "…", so that what says which document it is stays whole; only
 * when that alone is too long is it cut at its end. Cuts fall between whole characters.
 */
export function fileBaseName(name: DocumentName, extension: string): string {
  const room = FILE_NAME_BYTES - byteLength(extension);
  const tournament = fileNamePart(name.tournament);
  const kind = present(name.kind.map(fileNamePart)).join(" - ");
  let fitted = present([tournament, kind]).join(" - ");
  if (byteLength(fitted) > room) {
    const tail = kind === "" ? "" : " - " + kind;
    const head = shortenedWithin(tournament, room - byteLength(tail));
    fitted = head !== "" ? head + tail : headWithin(kind, room).trimEnd();
  }
  // A name that starts with a dot is a hidden file.
  return fitted.replace(/^[.\s]+/, "");
}

/** The path with the extension (".xlsx", ".csv") appended unless it already ends so, in any case. */
export function withExtension(path: string, extension: string): string {
  return path.toLowerCase().endsWith(extension.toLowerCase()) ? path : path + extension;
}

/** The last component of a path, after its last slash or backslash. */
export function fileNameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}
