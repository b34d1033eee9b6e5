import { describe, expect, it } from "vitest";
import { thaiLongDate, todayThaiLong } from "./dates";

describe("Thai long dates", () => {
  it.each([
    ["2026-03-15", "15 มีนาคม 2569"],
    ["2025-03-01", "1 มีนาคม 2568"],
    ["2024-02-29", "29 กุมภาพันธ์ 2567"],
    ["0025-01-01", "0025-01-01"],
    ["not a date", "not a date"],
    ["วันเสาร์", "วันเสาร์"],
    ["2025-13-40", "2025-13-40"],
    ["2025-02-29", "2025-02-29"],
    ["2025-02-30", "2025-02-30"],
    ["2025-3-1", "2025-3-1"],
    [" 2025-03-01", " 2025-03-01"],
    ["", ""],
    [null, ""],
    [undefined, ""],
  ])("%j reads %j", (text, expected) => {
    expect(thaiLongDate(text)).toBe(expected);
  });

  it("writes today by the local calendar", () => {
    expect(todayThaiLong(new Date(2026, 2, 1, 23, 30))).toBe("1 มีนาคม 2569");
    expect(todayThaiLong(new Date(2026, 2, 2, 0, 5))).toBe("2 มีนาคม 2569");
  });
});
