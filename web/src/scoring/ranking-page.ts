// The ranking page's settings, texts and display control: its local-storage keys and their
// checks, the titles, headings and explanations of each view, the absent athletes of a day, and
// the address, label, title and place of each match type's display window with the state the
// page sends to every display.

import { uiConfig } from "../domain/config";
import type { Athlete } from "../domain/records";
import { compareThai } from "./thai-collation";

export type Sex = "male" | "female";
export type HatView = "total" | "daily";

/** What every display window is told to show (the payload of "ranking-display:show"). */
export interface RankingDisplayState {
  tournamentId: string;
  date: string;
  divisions: string[];
  divisionsByEvent?: Record<string, string[]>;
}

export const DISPLAY_EVENT = "ranking-display:show";
export const ALL_DIVISIONS = "all";

/** A setting of the page: the first configured type's keys carry no type, every other type's do. */
export function rankingKey(tournamentId: string | null, name: string, type?: string): string | null {
  if (!tournamentId) return null;
  const first = uiConfig.matchTypes[0];
  return type === undefined || type === first ? `ranking:${tournamentId}:${name}` : `ranking:${tournamentId}:${type}:${name}`;
}

export const isText = (value: unknown): boolean => typeof value === "string";
export const isSex = (value: unknown): boolean => value === "male" || value === "female";
export const isHatView = (value: unknown): boolean => value === "total" || value === "daily";
export const isBoolean = (value: unknown): boolean => typeof value === "boolean";
export const isDivisionKey = (value: unknown): boolean =>
  value === "" || uiConfig.ageDivisions.some((division) => division.key === value);
export const isDivisionList = (value: unknown): boolean =>
  Array.isArray(value) && value.length > 0 && value.every((key) => typeof key === "string");

export function displayOnDefault(type: string): boolean {
  return type === uiConfig.matchTypes[0];
}

/**
 * Ticks or unticks a division of the display: the list stays as it was when nothing would be
 * left ticked; otherwise it is rebuilt in the order "all", then the configured divisions, which
 * drops keys of divisions no longer configured.
 */
export function toggleDisplayDivision(list: readonly string[], key: string): string[] {
  const next = new Set(list.includes(key) ? list.filter((k) => k !== key) : [...list, key]);
  if (next.size === 0) return [...list];
  return [ALL_DIVISIONS, ...uiConfig.ageDivisions.map((division) => division.key)].filter((k) => next.has(k));
}

/**
 * The label of a type's display window: "ranking-display" for the first configured type,
 * "ranking-display-" and its position for the others. A type found only on registrations gets a
 * label of its own name, so each shown type keeps one window whatever the athletes are.
 */
export function displayWindowLabel(type: string, configured: readonly string[]): string {
  const n = configured.indexOf(type);
  if (n === 0) return "ranking-display";
  if (n > 0) return `ranking-display-${n}`;
  return `ranking-display-type:${type}`;
}

/** The page address of a type's display window. */
export function displayAddress(state: Pick<RankingDisplayState, "tournamentId" | "date">, divisions: readonly string[], type: string): string {
  const query = new URLSearchParams([
    ["view", "ranking-display"],
    ["tournament", state.tournamentId],
    ["date", state.date],
    ["divisions", divisions.join(",")],
    ["event", type],
  ]);
  return `index.html?${query.toString()}`;
}

export function displayWindowTitle(type: string, tournamentName: string): string {
  return `อันดับ${type} — ${tournamentName}`;
}

/** Where the display of the type at position `i` opens: both x and y at 60 + 60 × i. */
export function displayWindowOffset(i: number): number {
  return 60 + 60 * i;
}

export const DISPLAY_WINDOW_SIZE = { width: 1280, height: 800 };

export function sexLabel(sex: string): string {
  return sex === "male" ? "ชาย" : "หญิง";
}

/** The course played later by someone starting on `start`. */
export function laterCourse(start: string): string {
  return start === "A" ? "B" : "A";
}

export interface RankingTexts {
  title: string;
  subtitle: string;
  heading: string;
  explanation: string;
}

export interface RankingTextInput {
  type: string;
  kind: "individual" | "pair" | "team";
  count: number;
  open: boolean;
  dayView: boolean;
  sex: string;
  /** The label of the selected age division, or null for all. */
  divisionLabel: string | null;
  date: string;
  start: string;
  /** The men's start course (pairs and teams). */
  menStart: string;
  tournamentName: string;
}

/** The title and subtitle of the page (print, export), and the heading and explanation of its standings. */
export function rankingTexts(input: RankingTextInput): RankingTexts {
  const { type, kind, count, open, dayView, sex, date, start, menStart } = input;
  const suffix = input.divisionLabel ? ` ${input.divisionLabel}` : "";
  const day = date || "ยังไม่มีวันแข่ง";
  const label = sexLabel(sex);
  const dateText = date ? `วันที่ ${date}` : "";
  if (kind === "team") {
    return {
      title: `อันดับ${type}${suffix}`,
      subtitle: dateText,
      heading: `อันดับ${type}${suffix} — ${day}`,
      explanation:
        `คะแนนทีม = ผลรวม ${count} คนที่คะแนนน้อยที่สุดของทีม (จากใบคะแนนรายการ${type} ไม่ใช่คะแนนบุคคล) น้อยกว่าชนะ — ` +
        `เสมอกันตามกติกา IWbF: เทียบผู้เล่นที่ดีที่สุดของแต่ละทีม คะแนนรวม A + B น้อยกว่าชนะ → เท่ากันดูคอร์ส ${laterCourse(menStart)}` +
        ` (แข่งหลังสุด) → ไล่เกท 12, 11, 10 ... ถ้าเท่ากันทุกขั้นเทียบคนถัดไป — ทีมที่คะแนนยังไม่ครบ ${count} คนไม่จัดอันดับ อยู่ท้ายตาราง` +
        ` · ชายหญิงอยู่ทีมเดียวกันได้ (ไม่แยกทีมชาย/หญิง) · รุ่นอายุ: ทีมอยู่ในรุ่นเมื่อสมาชิกทุกคนอายุเข้ารุ่น`,
    };
  }
  if (kind === "pair") {
    return {
      title: `อันดับ${type}`,
      subtitle: dateText,
      heading: `อันดับ${type} — ${day}`,
      explanation: `ทั้งคู่ตีใบคะแนนเดียวกัน เรียงจากคะแนนรวมน้อยไปมาก — เสมอกันตามกติกาสมาคม (ใช้คอร์สเริ่มของชาย: เริ่มคอร์ส ${menStart})`,
    };
  }
  const tieRule =
    `เสมอกันตามกติกาสมาคม:${label}เริ่มคอร์ส ${start} จึงดูคะแนนคอร์ส ${laterCourse(start)} (คอร์สที่เล่นทีหลัง) ` +
    `น้อยกว่าได้อันดับดีกว่า ถ้ายังเท่ากันไล่ดูเกท 12, 11, 10 ... ทีละเกท`;
  const subtitle = [dayView ? dateText : "", `เริ่มคอร์ส ${start}`].filter((part) => part !== "").join(" · ");
  if (dayView) {
    const name = open ? "อันดับ OPEN " : "อันดับรายวัน";
    const ranking = open
      ? "เรียงจากคะแนนรวม (คอร์ส A + คอร์ส B) น้อยไปมาก ไม่มีแฮนดิแคป"
      : "เรียงจากคะแนนสุทธิ (คะแนนรวม − แต้มต่อ) น้อยไปมาก แต้มต่อมาจากค่าเฉลี่ยเกมซ้อม (หน้าแฮนดิแคป) ไม่มีคะแนนซ้อม = 0";
    return {
      title: `${name}${label}${suffix}`,
      subtitle,
      heading: `${name}${label}${suffix} — ${day}`,
      explanation: `${ranking} — ${tieRule}`,
    };
  }
  return {
    title: `อันดับสะสม${label}${suffix}`,
    subtitle,
    heading: `อันดับสะสม${label}${suffix} — ${input.tournamentName}`,
    explanation: `ค่าเฉลี่ยคิดเฉพาะวันที่ลงแข่งจริง เรียงจากค่าเฉลี่ยน้อยไปมาก — ${tieRule} (คอร์สเริ่มที่ตั้งตรงนี้ใช้กับหน้ารางวัลด้วย)`,
  };
}

/** The athletes of the sex with no row in the day's ranking, in Thai name order. */
export function absentAthletes(athletes: readonly Athlete[], sex: string, ranked: ReadonlySet<string>): Athlete[] {
  return athletes
    .filter((athlete) => athlete.sex === sex && !ranked.has(athlete.id))
    .sort((p, q) => compareThai(p.name, q.name));
}

/** The date to show after a load: the selected one when it is still a match day, else the latest. */
export function latestKeptDate(selected: string, days: readonly string[]): string {
  return days.includes(selected) ? selected : (days[days.length - 1] ?? "");
}

/** The hint under the display panel. */
export function displayHint(shown: readonly string[]): string {
  if (shown.length === 0) return "ยังไม่ได้เลือกประเภทที่จะแสดง — ติ๊กในแท็บที่ต้องการ";
  return `กดปุ่มจอแสดงอันดับ = เปิด ${shown.length} หน้าต่าง: ${shown.join(", ")} (ประเภทละหน้าต่าง)`;
}

export function displayButtonLabel(shownCount: number): string {
  return shownCount > 1 ? `🖥️ จอแสดงอันดับ (${shownCount} จอ)` : "🖥️ จอแสดงอันดับ";
}

export function displayOpenFailedText(type: string, reason: string): string {
  return `เปิดหน้าต่างแสดงอันดับ${type}ไม่สำเร็จ: ${reason}`;
}
