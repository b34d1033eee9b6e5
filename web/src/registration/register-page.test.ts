import { describe, expect, it } from "vitest";
import { builtInAppConfig } from "../domain/config";
import type { Athlete } from "../domain/records";
import { athleteRecord } from "../domain/test-fixtures";
import {
  athleteTableHeading,
  defaultSelectedType,
  deleteTeamQuestion,
  duplicateNameIds,
  emptyAthletesText,
  exportTitle,
  filterAthletes,
  filterWords,
  memberChip,
  printTitle,
  searchAthletes,
  shortLabel,
  tabBadge,
} from "./register-page";

const athlete = (id: string, fields: Partial<Athlete>) => athleteRecord({ id, name: id, age: 30, ...fields });

const senior = { key: "div-2", label: "รุ่นอายุ 55 ปีขึ้นไป", minAge: 55, maxAge: null };

describe("tabs", () => {
  const modes = builtInAppConfig().registrationModes;
  it("read the default modes as แบบเดี่ยว (บุคคล), แบบทีม (ทีม 4-6 คน) and แบบคู่ (คู่ผสม 2 คน)", () => {
    expect(modes.map((m) => [m.label, tabBadge(m), shortLabel(m)])).toEqual([
      ["แบบเดี่ยว", "บุคคล", "เดี่ยว"],
      ["แบบทีม", "ทีม 4-6 คน", "ทีม"],
      ["แบบคู่", "คู่ผสม 2 คน", "คู่"],
    ]);
  });

  it("start at the first mode, else the first type, else nothing", () => {
    expect(defaultSelectedType(modes, ["x"])).toBe("บุคคล");
    expect(defaultSelectedType([], ["x"])).toBe("x");
    expect(defaultSelectedType([], [])).toBe("");
  });
});

describe("the athlete list", () => {
  const athletes = [
    athlete("a", { name: "สมชาย  ใจดี", sex: "male", age: 60, phone: "0899", province: "ลำปาง" }),
    athlete("b", { name: " สมชาย ใจดี", sex: "female", age: 40, matchType: "ทีม" }),
    athlete("c", { name: "Anan", sex: "female", age: 55, matchType: "บุคคล, คู่ผสม" }),
    athlete("d", { name: "anan", sex: "male", age: 54 }),
  ];

  it.each([
    [{ type: "", sex: "", division: null }, ["a", "b", "c", "d"]],
    [{ type: "บุคคล", sex: "", division: null }, ["a", "c", "d"]],
    [{ type: "บุคคล", sex: "female", division: null }, ["c"]],
    [{ type: "", sex: "", division: senior }, ["a", "c"]],
    [{ type: "คู่ผสม", sex: "male", division: null }, []],
  ] as const)("filters %j to %j", (filters, ids) => {
    expect(filterAthletes(athletes, filters).map((a) => a.id)).toEqual(ids);
  });

  it("searches name, province, types and phone without regard to case", () => {
    expect(searchAthletes(athletes, " ANAN ").map((a) => a.id)).toEqual(["c", "d"]);
    expect(searchAthletes(athletes, "ลำปาง").map((a) => a.id)).toEqual(["a"]);
    expect(searchAthletes(athletes, "0899").map((a) => a.id)).toEqual(["a"]);
    expect(searchAthletes(athletes, "คู่").map((a) => a.id)).toEqual(["c"]);
  });

  it("flags names registered twice once blanks are evened out, but not names differing in case", () => {
    expect([...duplicateNameIds(athletes)]).toEqual(["a", "b"]);
  });
});

describe("headings and titles", () => {
  it.each([
    ["บุคคล", "", { filtered: 3, shown: 3, searching: false }, "นักกีฬาที่ลง บุคคล (3)"],
    ["", "", { filtered: 5, shown: 5, searching: false }, "นักกีฬาทุกประเภท (5)"],
    ["บุคคล", "หญิง รุ่นอายุ 55 ปีขึ้นไป", { filtered: 2, shown: 0, searching: true }, "นักกีฬาที่ลง บุคคล หญิง รุ่นอายุ 55 ปีขึ้นไป (0/2)"],
  ])("the table heading of %j %j reads %j", (type, words, counts, heading) => {
    expect(athleteTableHeading(type, words, counts)).toBe(heading);
  });

  it("joins the filter words and builds the export and print titles", () => {
    expect(filterWords("female", senior)).toBe("หญิง รุ่นอายุ 55 ปีขึ้นไป");
    expect(filterWords("", null)).toBe("");
    expect(exportTitle("", "ชาย")).toBe("รายชื่อนักกีฬา ทุกประเภท ชาย");
    expect(printTitle("บุคคล", "")).toBe("รายชื่อนักกีฬา — บุคคล");
  });

  it.each([
    ["บุคคล", "ชาย", 2, "xyz", 'ไม่พบนักกีฬาที่ตรงกับ "xyz"'],
    ["", "ชาย", 0, "", "ไม่มีนักกีฬาทุกประเภท ชาย"],
    ["ทีม", "", 0, "", "ยังไม่มีนักกีฬาที่ลงประเภท ทีม"],
    ["", "", 0, "", "ยังไม่มีนักกีฬา"],
  ])("an empty table of %j %j reads its line", (type, words, filtered, search, line) => {
    expect(emptyAthletesText(type, words, filtered, search)).toBe(line);
  });

  it("shows members as chips and asks before a team or pair goes", () => {
    expect(memberChip({ name: "ก", sex: "male" })).toBe("ก (ช)");
    expect(memberChip({ name: "ข", sex: "" })).toBe("ข (ญ)");
    expect(deleteTeamQuestion({ name: "คู่ที่ 1" }, true)).toBe(
      'ลบ "คู่ที่ 1" ออกจากรายการ? (ตัวนักกีฬายังอยู่ครบ) ใบคะแนนของคู่นี้จะถูกลบด้วย',
    );
    expect(deleteTeamQuestion({ name: "ทีม A" }, false)).toBe('ลบ "ทีม A" ออกจากรายการ? (ตัวนักกีฬายังอยู่ครบ)');
  });
});
