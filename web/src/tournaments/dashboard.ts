// What the dashboard shows: its counters, its chips and its link cards.

import { thaiLongDate } from "../domain/dates";
import type { Athlete, Tournament } from "../domain/records";

export interface DashboardData {
  athletes: Pick<Athlete, "sex">[];
  matchDates: unknown[];
  /** The individual score cards only. */
  individualCards: unknown[];
}

export const EMPTY_DASHBOARD_DATA: DashboardData = { athletes: [], matchDates: [], individualCards: [] };

export interface Counter {
  label: string;
  value: string;
}

/** The five counters in order; without a current tournament only the tournament count is shown. */
export function dashboardCounters(hasCurrent: boolean, data: DashboardData, tournamentCount: number): Counter[] {
  const shown = (value: string) => (hasCurrent ? value : "-");
  const count = (sex: string) => data.athletes.filter((a) => a.sex === sex).length;
  return [
    { label: "นักกีฬาทั้งหมด", value: shown(String(data.athletes.length)) },
    { label: "ชาย / หญิง", value: shown(`${count("male")} / ${count("female")}`) },
    { label: "วันแข่ง", value: shown(String(data.matchDates.length)) },
    { label: "ใบคะแนนที่บันทึก", value: shown(String(data.individualCards.length)) },
    { label: "ทัวร์นาเมนต์ทั้งหมด", value: String(tournamentCount) },
  ];
}

/** The chips of the banner: venue and date when set, then the format. */
export function tournamentChips(t: Tournament): string[] {
  const chips: string[] = [];
  if (t.venue) chips.push(`📍 ${t.venue}`);
  if (t.eventDate) chips.push(`📅 ${thaiLongDate(t.eventDate)}`);
  chips.push(t.format === "open" ? "🏁 OPEN" : "🎩 เปิดหมวก");
  return chips;
}

export interface DashboardCard {
  title: string;
  description: string;
  to: string;
  icon: string;
}

export const DASHBOARD_CARDS: readonly DashboardCard[] = [
  { title: "ลงทะเบียน", description: "เพิ่มข้อมูลนักกีฬา", to: "/register", icon: "📝" },
  { title: "กระดานคะแนน", description: "กรอกคะแนนแบบตาราง", to: "/score-board", icon: "🧮" },
  { title: "แฮนดิแคป", description: "คำนวณแฮนดิแคป", to: "/handicap", icon: "📊" },
  { title: "ผลการแข่งขัน/อันดับ", description: "ดูผลและการจัดอันดับ", to: "/ranking", icon: "🏆" },
  { title: "รางวัล", description: "Top 5 และเงินรางวัล", to: "/awards", icon: "🎁" },
  { title: "งบประมาณ", description: "คำนวณการจ่ายเงิน", to: "/budget", icon: "💰" },
  { title: "วิธีใช้", description: "กฎและคำแนะนำ", to: "/help", icon: "ℹ️" },
];
