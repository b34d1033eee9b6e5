import { describe, expect, it } from "vitest";
import type { Athlete } from "../domain/records";
import {
  FIELDS_MISSING,
  NO_TOURNAMENT,
  NO_TYPE,
  athleteFormOf,
  checkAthleteForm,
  emptyAthleteForm,
  formTypeList,
  toggleType,
  type AthleteFormState,
  type AthleteSubmitContext,
} from "./athlete-form";

const stored: Athlete = {
  id: "a1",
  tournamentId: "t",
  name: "สมชาย  ใจดี",
  age: 40,
  sex: "male",
  address: null,
  province: "ลำปาง",
  phone: null,
  idCard: "1234",
  matchType: "บุคคล,, ทีม ",
  medicalCondition: "ไม่มี",
};

const filled: AthleteFormState = {
  ...emptyAthleteForm(),
  name: "สมหญิง รักดี",
  age: "052",
  sex: "female",
  province: " จ.เชียงใหม่",
  medicalCondition: "ไม่มี",
};

const adding: AthleteSubmitContext = { tournamentId: "t", athletes: [stored], editingId: null, selectedType: "บุคคล" };

describe("checkAthleteForm", () => {
  it("refuses in order: tournament, missing fields, taken name, unknown province, no type", () => {
    const cases: [Partial<AthleteFormState>, Partial<AthleteSubmitContext>, string][] = [
      [{ name: "" }, { tournamentId: null }, NO_TOURNAMENT],
      [{ name: "" }, {}, FIELDS_MISSING],
      [{ age: "" }, {}, FIELDS_MISSING],
      [{ province: "" }, {}, FIELDS_MISSING],
      [{ medicalCondition: "" }, {}, FIELDS_MISSING],
      // the taken name is named as stored, whatever the blanks typed
      [{ name: " สมชาย ใจดี  ", province: "ไม่มีจังหวัดนี้" }, {}, 'มีชื่อ "สมชาย  ใจดี" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ'],
      [{ province: "เชียง" }, {}, 'ไม่พบจังหวัด "เชียง" — พิมพ์แล้วเลือกจากรายการ'],
      [{}, { selectedType: "" }, NO_TYPE],
      [{}, { editingId: "other" }, NO_TYPE],
    ];
    for (const [change, context, error] of cases) {
      expect(checkAthleteForm({ ...filled, ...change }, { ...adding, ...context })).toEqual({ ok: false, error });
    }
  });

  it("passes a blank name and blank medical condition on to the program", () => {
    const result = checkAthleteForm({ ...filled, name: "   ", medicalCondition: " " }, adding);
    expect(result.ok && [result.value.name, result.value.medicalCondition]).toEqual(["   ", " "]);
  });

  it("adds with the selected type alone, the canonical province, the age as a number and empty texts as null", () => {
    expect(checkAthleteForm({ ...filled, matchTypes: ["ทีม"] }, adding)).toEqual({
      ok: true,
      value: {
        tournamentId: "t",
        name: "สมหญิง รักดี",
        age: 52,
        sex: "female",
        address: null,
        province: "เชียงใหม่",
        phone: null,
        idCard: null,
        matchType: "บุคคล",
        medicalCondition: "ไม่มี",
      },
    });
  });

  it("lets an edited athlete keep its own name and sends the ticked types", () => {
    const form = { ...athleteFormOf(stored), name: "สมชาย ใจดี", phone: "0812345678" };
    const result = checkAthleteForm(form, { ...adding, editingId: "a1", selectedType: "คู่ผสม" });
    expect(result.ok && result.value).toMatchObject({
      name: "สมชาย ใจดี",
      matchType: "บุคคล, ทีม",
      phone: "0812345678",
      address: null,
      idCard: "1234",
    });
  });
});

describe("the form's types", () => {
  it("loads an athlete's list split and trimmed", () => {
    expect(athleteFormOf(stored)).toMatchObject({ age: "40", address: "", phone: "", matchTypes: ["บุคคล", "ทีม"] });
  });

  it("ticks to the end and unticks in place", () => {
    expect(toggleType(["ทีม", "บุคคล"], "ทีม", true)).toEqual(["บุคคล", "ทีม"]);
    expect(toggleType(["ทีม", "บุคคล"], "ทีม", false)).toEqual(["บุคคล"]);
  });

  it("lists the configured types, then the form's own others in the form's order", () => {
    expect(formTypeList(["บุคคล", "ทีม"], ["เยาวชน", "ทีม", "อาวุโส"])).toEqual(["บุคคล", "ทีม", "เยาวชน", "อาวุโส"]);
  });
});
