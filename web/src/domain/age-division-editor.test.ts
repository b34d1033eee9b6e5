import { describe, expect, it } from "vitest";
import {
  confirmationText,
  currentLine,
  cutProblem,
  divisionsToSave,
  editingLine,
  initialCutTexts,
  resizeCuts,
  summary,
} from "./age-division-editor";
import { ageDivisionsFromCuts, cutsFromAgeDivisions } from "./age-divisions";
import { builtInAppConfig } from "./config";

const INCOMPLETE = "ใส่อายุที่แบ่งให้ครบ (2-120 ปี)";
const ORDER = "อายุที่แบ่งต้องเรียงจากน้อยไปมาก";

describe("cutProblem", () => {
  it.each([
    [["55"], null],
    [["2", "120"], null],
    [["40", "55", "60", "70"], null],
    [["055"], null],
    [[], null],
    [["40", "40"], ORDER],
    [["55", "40"], ORDER],
    [["1"], INCOMPLETE],
    [["121"], INCOMPLETE],
    [[""], INCOMPLETE],
    [["  "], INCOMPLETE],
    [["0"], INCOMPLETE],
    // A range fault is named before an order fault.
    [["60", "40", "1"], INCOMPLETE],
    [["40", "", "30"], INCOMPLETE],
  ])("%j", (texts, problem) => {
    expect(cutProblem(texts)).toBe(problem);
  });
});

describe("what a save sends", () => {
  it("the built-in divisions start the editor at cut 55 and save two position-keyed divisions", () => {
    const texts = initialCutTexts(cutsFromAgeDivisions(builtInAppConfig().ageDivisions));
    expect(texts).toEqual(["55"]);
    expect(divisionsToSave(texts)).toEqual([
      { key: "div-1", label: "รุ่นอายุ 54 ปีลงมา", minAge: null, maxAge: 54 },
      { key: "div-2", label: "รุ่นอายุ 55 ปีขึ้นไป", minAge: 55, maxAge: null },
    ]);
  });

  it("cuts 2 and 120 give up to 1, 2 to 119, and 120 and over", () => {
    expect(divisionsToSave(["2", "120"]).map((d) => [d.minAge, d.maxAge])).toEqual([
      [null, 1],
      [2, 119],
      [120, null],
    ]);
  });

  it.each([
    ["undivided", []],
    ["a problem", ["40", "40"]],
  ])("sends an empty list when %s", (_name, texts) => {
    expect(divisionsToSave(texts)).toEqual([]);
  });

  it("reads a leading zero as the plain number", () => {
    expect(divisionsToSave(["045"])).toEqual(ageDivisionsFromCuts([45]));
  });
});

describe("texts of the card", () => {
  it.each([
    [["55"], "จะได้: รุ่นอายุ 54 ปีลงมา / รุ่นอายุ 55 ปีขึ้นไป"],
    [["40", "55"], "จะได้: รุ่นอายุ 39 ปีลงมา / รุ่นอายุ 40-54 ปี / รุ่นอายุ 55 ปีขึ้นไป"],
    [[], "จะได้: ไม่จำกัดอายุ (ไม่แบ่งรุ่น)"],
    [["40", "40"], ORDER],
    [["121"], INCOMPLETE],
  ])("while editing %j", (texts, line) => {
    expect(editingLine(texts)).toBe(line);
  });

  it.each([
    [
      "the built-in divisions, with the note",
      builtInAppConfig().ageDivisions,
      "ตอนนี้ใช้: รุ่นอายุ 54 ปีลงมา / รุ่นอายุ 55 ปีขึ้นไป / รุ่นอายุ 69 ปีลงมา / รุ่นอายุ 70 ปีขึ้นไป" +
        " (รุ่นตั้งต้น — กด แก้ไข เพื่อตั้งใหม่)",
    ],
    ["divisions made from cuts", ageDivisionsFromCuts([60]), "ตอนนี้ใช้: รุ่นอายุ 59 ปีลงมา / รุ่นอายุ 60 ปีขึ้นไป"],
    ["no divisions", [], "ตอนนี้ใช้: ไม่จำกัดอายุ (ไม่แบ่งรุ่น)"],
  ])("while not editing, %s", (_name, divisions, line) => {
    expect(currentLine(divisions, cutsFromAgeDivisions(divisions))).toBe(line);
  });

  it.each([
    [
      ["40", "55"],
      "บันทึกรุ่นอายุ: 3 รุ่น — รุ่นอายุ 39 ปีลงมา / รุ่นอายุ 40-54 ปี / รุ่นอายุ 55 ปีขึ้นไป\n" +
        "\n" +
        "ค่านี้ใช้ทั้งระบบ ทุกทัวร์นาเมนต์และทุกหน้า (ลงทะเบียน จัดกลุ่ม อันดับ รางวัล จอแสดงอันดับ)\n" +
        "กลุ่มและรางวัลที่ผูกรุ่นอายุไว้แล้วอาจต้องเลือกรุ่นใหม่ — ยืนยัน?",
    ],
    [
      [],
      "บันทึกรุ่นอายุ: ไม่จำกัดอายุ (ไม่แบ่งรุ่น)\n" +
        "\n" +
        "ค่านี้ใช้ทั้งระบบ ทุกทัวร์นาเมนต์และทุกหน้า (ลงทะเบียน จัดกลุ่ม อันดับ รางวัล จอแสดงอันดับ)\n" +
        "กลุ่มและรางวัลที่ผูกรุ่นอายุไว้แล้วอาจต้องเลือกรุ่นใหม่ — ยืนยัน?",
    ],
  ])("confirmation for %j", (texts, text) => {
    expect(confirmationText(texts)).toBe(text);
  });

  it("the summary of an undivided choice", () => {
    expect(summary([])).toBe("ไม่จำกัดอายุ (ไม่แบ่งรุ่น)");
  });
});

describe("resizeCuts", () => {
  it.each([
    ["default cut to 4 divisions", ["55"], 4, ["55", "65", "75"]],
    ["no cut to 3 divisions", [], 3, ["55", "65"]],
    ["5 divisions back to 2", ["30", "40", "50", "60"], 2, ["30"]],
    ["2 divisions up to 4 again", ["30"], 4, ["30", "40", "50"]],
    ["to undivided", ["30", "40"], 1, []],
    ["the same count", ["30", "x"], 3, ["30", "x"]],
    ["from an emptied last cut", ["30", ""], 4, ["30", "", "55"]],
    ["from a last cut of 0", ["0"], 3, ["0", "55"]],
    ["from a last cut that is not a number", ["5a"], 3, ["5a", "55"]],
    ["from a leading-zero cut", ["07"], 3, ["07", "17"]],
  ])("%s", (_name, texts, count, resized) => {
    expect(resizeCuts(texts, count)).toEqual(resized);
  });

  it("keeps the typed texts untouched when dropping", () => {
    const texts = ["70", "40"];
    expect(resizeCuts(texts, 2)).toEqual(["70"]);
    expect(texts).toEqual(["70", "40"]);
  });
});
