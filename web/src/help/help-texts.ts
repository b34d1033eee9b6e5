// The sentences of the help page that state a configuration value, composed from the values the
// program uses now. Numbers are written in the plain number form (12, 2.5).

import type { DefaultBucket, HandicapRange, RegistrationMode } from "../domain/config";

/** "แบบเดี่ยว (บุคคล), แบบทีม (ทีม 4-6 คน), ..." */
export function registrationModesText(modes: readonly RegistrationMode[]): string {
  return modes
    .map((m) => {
      const count =
        m.maxMembers > 1 ? ` ${m.minMembers}${m.maxMembers !== m.minMembers ? `-${m.maxMembers}` : ""} คน` : "";
      return `${m.label} (${m.matchType}${count})`;
    })
    .join(", ");
}

/** "กลุ่มละ 3-5 คน", or "กลุ่มละ 4 คน" when both bounds are the same. */
export function groupSizeText(min: number, max: number): string {
  return `กลุ่มละ ${min}${max !== min ? `-${max}` : ""} คน`;
}

/** "พาร์สนาม 48 = 12 ประตู × พาร์ 4" */
export function courseParText(coursePar: number, gates: number, gatePar: number): string {
  return `พาร์สนาม ${coursePar} = ${gates} ประตู × พาร์ ${gatePar}`;
}

/** "1-3 → 0, ..., 17-19 → 10, เกิน 19 → 10"; empty without ranges. */
export function handicapRangesText(ranges: readonly HandicapRange[]): string {
  if (ranges.length === 0) return "";
  const last = ranges[ranges.length - 1];
  return `${ranges.map((r) => `${r.min}-${r.max} → ${r.handicap}`).join(", ")}, เกิน ${last.max} → ${last.handicap}`;
}

/** "ประตู 1-12" */
export function gateRangeText(gates: number): string {
  return `ประตู 1-${gates}`;
}

/** "ค่าเริ่มต้น: คืนเงินทุก ๆ คน 20% · ... (แก้เปอร์เซ็นต์ได้ ระบบเตือนถ้ารวมไม่ครบ 100%)" */
export function defaultBucketsText(buckets: readonly DefaultBucket[]): string {
  const list = buckets.map((b) => `${b.label} ${b.percentage}%`).join(" · ");
  return `ค่าเริ่มต้น: ${list} (แก้เปอร์เซ็นต์ได้ ระบบเตือนถ้ารวมไม่ครบ 100%)`;
}

/** " (อันดับ 1-5 แบ่ง 35 / 26 / 17 / 12 / 10%) และ " */
export function top5PercentsText(percents: readonly number[]): string {
  return ` (อันดับ 1-5 แบ่ง ${percents.join(" / ")}%) และ `;
}

/** " (อันดับ 1-10 แบ่ง 25 / 18 / ... / 4%)" */
export function rankPercentsText(percents: readonly number[]): string {
  return ` (อันดับ 1-10 แบ่ง ${percents.join(" / ")}%)`;
}

/** "ยอดที่ได้จากสูตรปัดลงให้หารด้วย 20 ลงตัว (จ่ายเป็นเงินสดได้พอดี) แล้วแก้ต่อได้" */
export function cashRoundingText(step: number): string {
  return `ยอดที่ได้จากสูตรปัดลงให้หารด้วย ${step} ลงตัว (จ่ายเป็นเงินสดได้พอดี) แล้วแก้ต่อได้`;
}
