// What the dashboard shows: its counters, its chips and its link cards.

import { thaiLongDate } from "../domain/dates";
import { individualResults } from "../domain/match-types";
import type { Athlete, MatchResult, Tournament } from "../domain/records";
import { errorText } from "../platform/error-text";

/** The lists the counters count; a list that could not be read is null. */
export interface DashboardData {
  athletes: Pick<Athlete, "sex">[] | null;
  matchDates: unknown[] | null;
  /** The individual score cards only. */
  individualCards: unknown[] | null;
}

export const EMPTY_DASHBOARD_DATA: DashboardData = { athletes: [], matchDates: [], individualCards: [] };

/** What one read of the three lists gave: each list it got, and the failure text of each it did not. */
export interface DashboardLoad {
  data: DashboardData;
  errors: string[];
}

/** The settled reads of the athletes, the match days and the score cards, as the dashboard shows them. */
export function dashboardLoad(
  athletes: PromiseSettledResult<Pick<Athlete, "sex">[]>,
  matchDates: PromiseSettledResult<unknown[]>,
  cards: PromiseSettledResult<Pick<MatchResult, "event">[]>,
): DashboardLoad {
  const errors: string[] = [];
  const got = <T>(read: PromiseSettledResult<T>): T | null => {
    if (read.status === "fulfilled") return read.value;
    errors.push(errorText(read.reason));
    return null;
  };
  const data = { athletes: got(athletes), matchDates: got(matchDates), individualCards: got(cards) };
  return {
    data: { ...data, individualCards: data.individualCards && individualResults(data.individualCards) },
    errors,
  };
}

export interface Counter {
  label: string;
  value: string;
}

/** The five counters in order; without a current tournament only the tournament count is shown. */
export function dashboardCounters(hasCurrent: boolean, data: DashboardData, tournamentCount: number): Counter[] {
  // A list that could not be read shows "-" (its failure is on the page's error line).
  const shown = (list: unknown[] | null, value: () => string) => (hasCurrent && list !== null ? value() : "-");
  const athletes = data.athletes ?? [];
  const count = (sex: string) => athletes.filter((a) => a.sex === sex).length;
  return [
    { label: "นักกีฬาทั้งหมด", value: shown(data.athletes, () => String(athletes.length)) },
    { label: "ชาย / หญิง", value: shown(data.athletes, () => `${count("male")} / ${count("female")}`) },
    { label: "วันแข่ง", value: shown(data.matchDates, () => String(data.matchDates?.length)) },
    { label: "ใบคะแนนที่บันทึก", value: shown(data.individualCards, () => String(data.individualCards?.length)) },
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
