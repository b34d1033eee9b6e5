import { describe, expect, it } from "vitest";
import { readThaiDate, thaiDateText, thaiLongDate, thaiMonthYear, todayThaiLong } from "./dates";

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

describe("dates in a date box", () => {
  it.each([
    ["2025-03-21", "21/03/2568"],
    ["2024-02-29", "29/02/2567"],
    ["", ""],
    ["2025-02-30", "2025-02-30"],
    ["not a date", "not a date"],
  ])("%j shows as %j", (stored, shown) => {
    expect(thaiDateText(stored)).toBe(shown);
  });

  it.each([
    ["21/03/2568", "2025-03-21"],
    ["21/3/2568", "2025-03-21"],
    ["1-3-2568", "2025-03-01"],
    [" 1.3.2568 ", "2025-03-01"],
    ["1 3 2568", "2025-03-01"],
    ["21032568", "2025-03-21"],
    ["210368", "2025-03-21"],
    ["21/03/68", "2025-03-21"],
    ["21/03/2025", "2025-03-21"],
    ["29/02/2567", "2024-02-29"],
    ["29/02/2568", null],
    ["31/04/2568", null],
    ["00/01/2568", null],
    ["21/13/2568", null],
    ["2132568", null],
    ["21/03", null],
    ["21/03/568", null],
    ["2025-03-21", "2025-03-21"],
    ["2025-02-29", null],
    ["01/01/1899", null],
    ["", null],
    ["วันนี้", null],
  ])("%j reads as %j", (text, stored) => {
    expect(readThaiDate(text)).toBe(stored);
  });

  it("reads back every date it shows", () => {
    for (const stored of ["2025-01-01", "2025-12-31", "2026-02-28", "2028-02-29"])
      expect(readThaiDate(thaiDateText(stored))).toBe(stored);
  });

  it("names a month with its Buddhist-era year", () => {
    expect(thaiMonthYear(new Date(2025, 11, 1))).toBe("ธันวาคม 2568");
  });
});
