import { describe, expect, it } from "vitest";
import { todayThaiLong } from "../domain/dates";
import { documentName, fileNameOf, sheetTitleLines, todayUtcIso, withExtension } from "./export-texts";

// 2026-03-01 23:30 UTC is already 2 March in Thailand.
const lateEvening = new Date("2026-03-01T23:30:00Z");

describe("names and title lines", () => {
  it("names the document by tournament, title and UTC date, leaving out what is missing", () => {
    expect(documentName({ name: "ชิงแชมป์", venue: "ลำปาง" }, "อันดับ", lateEvening)).toBe("ชิงแชมป์ - อันดับ - 2026-03-01");
    expect(documentName(null, "อันดับ", lateEvening)).toBe("อันดับ - 2026-03-01");
    expect(documentName({ name: "", venue: null }, "", lateEvening)).toBe("2026-03-01");
    expect(todayUtcIso(lateEvening)).toBe("2026-03-01");
  });

  it("writes the three title lines of a sheet", () => {
    const date = todayThaiLong(lateEvening);
    expect(date).toMatch(/^\d{1,2} มีนาคม 25\d\d$/);
    expect(sheetTitleLines("อันดับ", "ชาย", { name: "ชิงแชมป์", venue: "ลำปาง" }, "วันที่ 1", lateEvening)).toEqual([
      "อันดับ — ชาย",
      "ชิงแชมป์ · ลำปาง · วันที่ 1",
      `ส่งออกเมื่อ ${date}`,
    ]);
    expect(sheetTitleLines("อันดับ", "", { name: "ชิงแชมป์", venue: null }, undefined, lateEvening)[0]).toBe("อันดับ — ");
    expect(sheetTitleLines("อันดับ", "ชาย", { name: "ชิงแชมป์", venue: "" }, undefined, lateEvening)[1]).toBe("ชิงแชมป์");
    expect(sheetTitleLines("อันดับ", "ชาย", null, "ย่อย", lateEvening)[1]).toBe("ย่อย");
    expect(sheetTitleLines("อันดับ", "ชาย", null, undefined, lateEvening)[1]).toBe("");
  });

  it.each([
    ["/home/a/ผล.xlsx", ".xlsx", "/home/a/ผล.xlsx"],
    ["/home/a/ผล.XLSX", ".xlsx", "/home/a/ผล.XLSX"],
    ["/home/a/result", ".xlsx", "/home/a/result.xlsx"],
    ["/home/a/result.csv", ".xlsx", "/home/a/result.csv.xlsx"],
    ["/home/a/list.Csv", ".csv", "/home/a/list.Csv"],
  ])("gives %j the extension %j as %j", (path, extension, expected) => {
    expect(withExtension(path, extension)).toBe(expected);
  });

  it.each([
    ["/home/a/ผล.xlsx", "ผล.xlsx"],
    ["C:\\Users\\a\\ผล.csv", "ผล.csv"],
    ["C:\\Users/a\\b/c.csv", "c.csv"],
    ["plain.csv", "plain.csv"],
  ])("takes the file name of %j", (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });
});
