// What the age-division editor shows and saves, worked out from the cut texts
// as typed. The user picks a number of divisions and the ages between them; the
// divisions themselves always come from ageDivisionsFromCuts.

import type { AgeDivision } from "./config";
import { ageDivisionsFromCuts } from "./age-divisions";

export const DEFAULT_CUTS: readonly number[] = [55];
export const MAX_DIVISIONS = 5;
export const MIN_CUT_AGE = 2;
export const MAX_CUT_AGE = 120;

export const PROBLEM_INCOMPLETE = "ใส่อายุที่แบ่งให้ครบ (2-120 ปี)";
export const PROBLEM_ORDER = "อายุที่แบ่งต้องเรียงจากน้อยไปมาก";
export const UNDIVIDED = "ไม่จำกัดอายุ (ไม่แบ่งรุ่น)";
export const BUILT_IN_NOTE = " (รุ่นตั้งต้น — กด แก้ไข เพื่อตั้งใหม่)";
const CONFIRM_SCOPE = "ค่านี้ใช้ทั้งระบบ ทุกทัวร์นาเมนต์และทุกหน้า (ลงทะเบียน จัดกลุ่ม อันดับ รางวัล จอแสดงอันดับ)";
const CONFIRM_REBIND = "กลุ่มและรางวัลที่ผูกรุ่นอายุไว้แล้วอาจต้องเลือกรุ่นใหม่ — ยืนยัน?";

/** The texts the editor starts from (and returns to on cancel). */
export function initialCutTexts(currentCuts: readonly number[] | null): string[] {
  return (currentCuts ?? DEFAULT_CUTS).map(String);
}

export function divisionCount(cutTexts: readonly string[]): number {
  return cutTexts.length + 1;
}

function readCuts(cutTexts: readonly string[]): number[] {
  return cutTexts.map((text) => Number(text.trim()));
}

/** The reason the cuts cannot be saved, or null. */
export function cutProblem(cutTexts: readonly string[]): string | null {
  const cuts = readCuts(cutTexts);
  const incomplete = cutTexts.some(
    (text, i) => text.trim() === "" || !(cuts[i] >= MIN_CUT_AGE && cuts[i] <= MAX_CUT_AGE),
  );
  if (incomplete) return PROBLEM_INCOMPLETE;
  if (cuts.some((cut, i) => i > 0 && cut <= cuts[i - 1])) return PROBLEM_ORDER;
  return null;
}

/** The list a save sends: empty when undivided or while there is a problem. */
export function divisionsToSave(cutTexts: readonly string[]): AgeDivision[] {
  if (cutTexts.length === 0 || cutProblem(cutTexts) !== null) return [];
  return ageDivisionsFromCuts(readCuts(cutTexts));
}

export function joinLabels(divisions: readonly AgeDivision[]): string {
  return divisions.map((division) => division.label).join(" / ");
}

export function summary(cutTexts: readonly string[]): string {
  return cutTexts.length === 0 ? UNDIVIDED : joinLabels(divisionsToSave(cutTexts));
}

/** The second line while editing. */
export function editingLine(cutTexts: readonly string[]): string {
  return cutProblem(cutTexts) ?? `จะได้: ${summary(cutTexts)}`;
}

/** The second line while not editing: the divisions in force. */
export function currentLine(configured: readonly AgeDivision[], currentCuts: readonly number[] | null): string {
  const shown = configured.length === 0 ? UNDIVIDED : joinLabels(configured);
  return `ตอนนี้ใช้: ${shown}${currentCuts === null ? BUILT_IN_NOTE : ""}`;
}

export function confirmationText(cutTexts: readonly string[]): string {
  const what =
    cutTexts.length === 0 ? summary(cutTexts) : `${divisionCount(cutTexts)} รุ่น — ${summary(cutTexts)}`;
  return [`บันทึกรุ่นอายุ: ${what}`, "", `${CONFIRM_SCOPE}\n${CONFIRM_REBIND}`].join("\n");
}

/**
 * The cut texts for a newly chosen division count: extra cuts are dropped, and
 * missing ones are appended in steps of 10 from the last cut (from 45 when there
 * is none, or it reads as 0 or not a number).
 */
export function resizeCuts(cutTexts: readonly string[], count: number): string[] {
  const wanted = count - 1;
  if (wanted <= cutTexts.length) return cutTexts.slice(0, Math.max(0, wanted));
  const last = cutTexts.length > 0 ? Number(cutTexts[cutTexts.length - 1].trim()) : NaN;
  const base = Number.isNaN(last) || last === 0 ? 45 : last;
  const added = Array.from({ length: wanted - cutTexts.length }, (_, k) => String(base + 10 * (k + 1)));
  return [...cutTexts, ...added];
}
