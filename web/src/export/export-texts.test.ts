import { describe, expect, it } from "vitest";
import {
  documentName,
  documentTitle,
  fileBaseName,
  fileNameOf,
  sheetTitleLines,
  todayUtcIso,
  withExtension,
} from "./export-texts";

// 2026-03-01 23:30 UTC is already 2 March in Thailand.
const lateEvening = new Date("2026-03-01T23:30:00Z");
// Noon of 1 March wherever the tests run.
const localNoon = new Date(2026, 2, 1, 12);

const bytes = (text: string) => new TextEncoder().encode(text).length;

describe("names and title lines", () => {
  it("names the document by tournament, title and UTC date, leaving out what is missing", () => {
    const named = (tournament: { name: string } | null, title: string) =>
      documentTitle(documentName(tournament ? { ...tournament, venue: null } : null, title, lateEvening));
    expect(named({ name: "ชิงแชมป์" }, "อันดับ")).toBe("ชิงแชมป์ - อันดับ - 2026-03-01");
    expect(named(null, "อันดับ")).toBe("อันดับ - 2026-03-01");
    expect(named({ name: "" }, "")).toBe("2026-03-01");
    expect(todayUtcIso(lateEvening)).toBe("2026-03-01");
  });

  it("writes the three title lines of a sheet", () => {
    expect(sheetTitleLines("อันดับ", "ชาย", { name: "ชิงแชมป์", venue: "ลำปาง" }, "วันที่ 1", localNoon)).toEqual([
      "อันดับ — ชาย",
      "ชิงแชมป์ · ลำปาง · วันที่ 1",
      "ส่งออกเมื่อ 1 มีนาคม 2569",
    ]);
    expect(sheetTitleLines("อันดับ", "", { name: "ชิงแชมป์", venue: null }, undefined, localNoon)[0]).toBe("อันดับ — ");
    expect(sheetTitleLines("อันดับ", "ชาย", { name: "ชิงแชมป์", venue: "" }, undefined, localNoon)[1]).toBe("ชิงแชมป์");
    expect(sheetTitleLines("อันดับ", "ชาย", null, "ย่อย", localNoon)[1]).toBe("ย่อย");
    expect(sheetTitleLines("อันดับ", "ชาย", null, undefined, localNoon)[1]).toBe("");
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

describe("file names", () => {
  it.each([
    [{ tournament: "ชิงแชมป์", kind: ["ใบบันทึกคะแนน บุคคล"] }, "ชิงแชมป์ - ใบบันทึกคะแนน บุคคล"],
    [{ tournament: "ทีม ก/ข", kind: ["a\\b", "", "2026-03-01"] }, "ทีม ก-ข - a-b - 2026-03-01"],
    [{ tournament: " ..ลับ\t", kind: ["รายชื่อ"] }, "ลับ - รายชื่อ"],
    [{ tournament: null, kind: ["อันดับ", "2026-03-01"] }, "อันดับ - 2026-03-01"],
  ])("names %j as %j", (name, expected) => {
    expect(fileBaseName(name, ".pdf")).toBe(expected);
  });

  // A cluster of three characters in nine bytes: a byte or character count that ignores it cuts
  // the marks off their letter.
  const longName = "ที่".repeat(40);

  it.each([
    ["ใบบันทึกคะแนน บุคคล", ".pdf", 21],
    ["ใบลงทะเบียนผู้มาแข่งขัน จัดกลุ่มแข่ง", ".pdf", 15],
    ["ผลการแข่งขัน - 2026-03-01", ".xlsx", 21],
  ])("keeps %j whole behind a shortened tournament name (%s)", (kind, extension, clusters) => {
    const name = fileBaseName({ tournament: longName, kind: [kind] }, extension);
    expect(name).toBe(`${"ที่".repeat(clusters)}… - ${kind}`);
    expect(bytes(name + extension)).toBeLessThanOrEqual(255);
  });

  it("tells two documents of one long-named tournament apart", () => {
    const cards = fileBaseName({ tournament: longName, kind: ["ใบบันทึกคะแนน บุคคล"] }, ".pdf");
    const signIn = fileBaseName({ tournament: longName, kind: ["ใบลงทะเบียนผู้มาแข่งขัน จัดกลุ่มแข่ง"] }, ".pdf");
    expect(cards).not.toBe(signIn);
  });

  it("cuts what the document is only when that alone is too long, at whole characters", () => {
    const kind = "ที่".repeat(30);
    expect(fileBaseName({ tournament: "ชิงแชมป์", kind: [kind] }, ".pdf")).toBe("ที่".repeat(27));
    expect(fileBaseName({ tournament: longName, kind: [] }, ".pdf")).toBe(`${"ที่".repeat(27)}…`);
  });
});
