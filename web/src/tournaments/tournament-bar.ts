// Texts of the tournament bar and what each of its actions sends.

import { formatLabels } from "../domain/config";
import { byteLength, FILE_NAME_BYTES, fileNamePart, shortenedWithin } from "../domain/file-names";
import type { Tournament } from "../domain/records";

/** The format choices, in the order they are offered. */
export const FORMATS = ["hat", "open"] as const;

export const FORMAT_HINTS: Record<string, string> = {
  open: "OPEN: หน้าอันดับแสดงคะแนนคอร์ส A, คอร์ส B และคะแนนรวมของวันแข่ง",
  hat: "เปิดหมวก: หน้าอันดับแสดงอันดับสะสมทุกวันแข่ง (ค่าเฉลี่ย / ครั้งที่ลง)",
};

/** The hint under the format cards of the create form. */
export function formatHint(format: string): string {
  return format === "open" ? FORMAT_HINTS.open : FORMAT_HINTS.hat;
}

export function formatLabel(format: string): string {
  return formatLabels[format] ?? format;
}

/** The one filter of the backup and restore dialogs. */
export const TOURNAMENT_FILE_FILTERS = [{ name: "Tallyrook Database", extensions: ["db"] }];

export const NO_TOURNAMENTS_TEXT = 'ยังไม่มีทัวร์นาเมนต์ กด "จัดการ" เพื่อสร้าง';

export const BACKUP_EXPLANATION =
  'แต่ละทัวร์นาเมนต์เป็นไฟล์ .db ของตัวเอง — "สำรองข้อมูล" คัดลอกไฟล์ของทัวร์นาเมนต์ ที่เลือกอยู่ไปเก็บนอกโปรแกรม (เช่น Desktop, USB) "นำเข้า" ใช้เปิดไฟล์ที่สำรองไว้ หรือรับไฟล์จากเครื่องอื่น';

/** What the bar says when its window is closed while a backup is being written. */
export const BACKUP_CLOSE_TEXTS = {
  waiting: "กำลังสำรองข้อมูล — หน้าต่างจะปิดเองเมื่อสำรองเสร็จ",
  unfinished:
    "หน้าต่างนี้ยังไม่ปิด เพราะสำรองข้อมูลยังไม่เสร็จ — รอให้เสร็จแล้วปิดหน้าต่างอีกครั้ง หรือปิดอีกครั้งตอนนี้เพื่อยกเลิกการสำรอง",
  failed: "หน้าต่างนี้ยังไม่ปิด เพราะสำรองข้อมูลไม่สำเร็จ — สำรองอีกครั้ง หรือปิดหน้าต่างอีกครั้งเพื่อปิดโดยไม่สำรอง",
};

export const RESTORE_QUESTION =
  "นำเข้าไฟล์ทัวร์นาเมนต์ — ถ้ามีทัวร์นาเมนต์เดียวกันอยู่แล้ว ข้อมูลของทัวร์นั้นจะถูกแทนที่ด้วยไฟล์ที่เลือก ดำเนินการต่อ?";

export function deleteQuestion(name: string): string {
  return `ลบทัวร์นาเมนต์ "${name}" และข้อมูลคะแนนทั้งหมดของทัวร์นี้?`;
}

/** A selector entry: the name, the date in parentheses when there is one, and the format. */
export function optionLabel(t: Tournament): string {
  const date = t.eventDate !== null ? ` (${t.eventDate})` : "";
  return `${t.name}${date} · ${formatLabel(t.format)}`;
}

/** The small line under a row's name: the date and the venue that exist, or null. */
export function rowDetail(t: Tournament): string | null {
  const parts = [t.eventDate, t.venue].filter((p): p is string => !!p);
  return parts.length > 0 ? parts.join(" · ") : null;
}

/**
 * The proposed backup file name: "tallyrook-", the tournament's name as a file name can hold it,
 * "-", today (UTC) and ".db". A name that would make it longer than the file systems take is
 * shortened at its end between whole characters, marked with "…"; the date and ".db" stay whole.
 */
export function backupFileName(tournamentName: string, now: Date): string {
  const head = "tallyrook-";
  const tail = `-${now.toISOString().slice(0, 10)}.db`;
  const room = FILE_NAME_BYTES - byteLength(head) - byteLength(tail);
  return head + shortenedWithin(fileNamePart(tournamentName), room) + tail;
}

/** The one path of an open-dialog answer; a cancel or a list of paths gives null. */
export function singlePath(answer: unknown): string | null {
  return typeof answer === "string" ? answer : null;
}

export interface CreateForm {
  name: string;
  date: string;
  venue: string;
  format: string;
}

export const EMPTY_CREATE_FORM: CreateForm = { name: "", date: "", venue: "", format: "hat" };

export interface CreateRequest {
  name: string;
  eventDate?: string;
  venue?: string;
  format: string;
}

/** What a submitted create form asks the store for; null when the name is blank. */
export function createRequest(form: CreateForm): CreateRequest | null {
  const name = form.name.trim();
  if (name === "") return null;
  const venue = form.venue.trim();
  return {
    name,
    eventDate: form.date === "" ? undefined : form.date,
    venue: venue === "" ? undefined : venue,
    format: form.format,
  };
}

export interface EditForm {
  id: string;
  name: string;
  date: string;
  venue: string;
}

/** The edit row's fields for a tournament: an absent date or venue is the empty text. */
export function editFormOf(t: Tournament): EditForm {
  return { id: t.id, name: t.name, date: t.eventDate ?? "", venue: t.venue ?? "" };
}

export interface UpdateRequest {
  tournamentId: string;
  name: string;
  eventDate?: string;
  venue?: string;
}

/** What a submitted edit row asks the store for; null when no row is open or the name is blank. */
export function updateRequest(form: EditForm | null): UpdateRequest | null {
  if (form === null || form.name.trim() === "") return null;
  return {
    tournamentId: form.id,
    name: form.name,
    eventDate: form.date === "" ? undefined : form.date,
    venue: form.venue === "" ? undefined : form.venue,
  };
}
