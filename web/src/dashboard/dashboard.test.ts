import { describe, expect, it } from "vitest";
import { tournamentRecord } from "../domain/test-fixtures";
import { EMPTY_DASHBOARD_DATA, dashboardCounters, dashboardLoad, tournamentChips } from "./dashboard";

const t = tournamentRecord;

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

describe("a read of several lists", () => {
  const got = <T>(value: T): PromiseSettledResult<T> => ({ status: "fulfilled", value });
  const failed = (reason: unknown): PromiseRejectedResult => ({ status: "rejected", reason });

  it("shows each list it got and the failure text of each it did not", () => {
    const load = dashboardLoad(
      got([{ sex: "male" }, { sex: "female" }, { sex: "female" }]),
      failed("database is locked"),
      got([{ event: "" }, { event: "ทีม" }]),
    );
    expect(load.errors).toEqual(["database is locked"]);
    expect(dashboardCounters(true, load.data, 1).map((c) => c.value)).toEqual(["3", "1 / 2", "-", "1", "1"]);
  });

  it("keeps every failure, each once per list, with the athletes still counted", () => {
    const load = dashboardLoad(got([]), failed("a"), failed(new Error("b")));
    expect(load.errors).toEqual(["a", "b"]);
    expect(dashboardCounters(true, load.data, 0).map((c) => c.value)).toEqual(["0", "0 / 0", "-", "-", "0"]);
  });
});

describe("banner", () => {
  it.each([
    [{ venue: "สนามกลาง", eventDate: "2025-03-01", format: "open" }, ["📍 สนามกลาง", "📅 1 มีนาคม 2568", "🏁 OPEN"]],
    [{}, ["🎩 เปิดหมวก"]],
    [{ eventDate: "วันเสาร์", format: "anything" }, ["📅 วันเสาร์", "🎩 เปิดหมวก"]],
  ])("chips of %j", (extra, expected) => {
    expect(tournamentChips(t(extra))).toEqual(expected);
  });
});
