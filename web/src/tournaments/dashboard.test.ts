import { describe, expect, it } from "vitest";
import type { Tournament } from "../domain/records";
import { EMPTY_DASHBOARD_DATA, dashboardCounters, formatEventDate, tournamentChips } from "./dashboard";

const t = (extra: Partial<Tournament>): Tournament => ({
  id: "t1",
  name: "ชิงแชมป์",
  eventDate: null,
  venue: null,
  startCourseMale: "A",
  startCourseFemale: "A",
  format: "hat",
  ...extra,
});

describe("counters", () => {
  it("count athletes by sex, match days and individual cards; other sexes count only in the total", () => {
    const data = {
      athletes: [{ sex: "male" }, { sex: "female" }, { sex: "male" }, { sex: "other" }],
      matchDates: ["2025-01-01", "2025-01-02"],
      individualCards: [{}, {}, {}],
    };
    expect(dashboardCounters(true, data, 4)).toEqual([
      { label: "นักกีฬาทั้งหมด", value: "4" },
      { label: "ชาย / หญิง", value: "2 / 1" },
      { label: "วันแข่ง", value: "2" },
      { label: "ใบคะแนนที่บันทึก", value: "3" },
      { label: "ทัวร์นาเมนต์ทั้งหมด", value: "4" },
    ]);
  });

  it("without a current tournament only the tournament count is shown", () => {
    expect(dashboardCounters(false, EMPTY_DASHBOARD_DATA, 2).map((c) => c.value)).toEqual(["-", "-", "-", "-", "2"]);
  });
});

describe("banner", () => {
  it.each([
    ["2025-03-01", "1 มีนาคม 2568"],
    ["2024-02-29", "29 กุมภาพันธ์ 2567"],
    ["not a date", "not a date"],
    ["2025-13-40", "2025-13-40"],
  ])("date %s reads %s", (text, expected) => {
    expect(formatEventDate(text)).toBe(expected);
  });

  it.each([
    [{ venue: "สนามกลาง", eventDate: "2025-03-01", format: "open" }, ["📍 สนามกลาง", "📅 1 มีนาคม 2568", "🏁 OPEN"]],
    [{}, ["🎩 เปิดหมวก"]],
    [{ eventDate: "วันเสาร์", format: "anything" }, ["📅 วันเสาร์", "🎩 เปิดหมวก"]],
  ])("chips of %j", (extra, expected) => {
    expect(tournamentChips(t(extra))).toEqual(expected);
  });
});
