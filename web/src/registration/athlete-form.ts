// The athlete form of the registration page: its empty and loaded states, and the checks a
// submit makes before it calls the program.

import { joinMatchTypeList, parseMatchTypeList } from "../domain/match-types";
import type { Athlete } from "../domain/records";
import { resolveProvince } from "./provinces";

export interface AthleteFormState {
  name: string;
  age: string;
  sex: "male" | "female";
  address: string;
  province: string;
  phone: string;
  idCard: string;
  medicalCondition: string;
  /** The ticked match types, in the order they were ticked. */
  matchTypes: string[];
}

/** The arguments of add_athlete: the record without its id (update_athlete adds `id`). */
export type AthleteArgs = Omit<Athlete, "id">;

export const NO_TOURNAMENT = "กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อน";
export const FIELDS_MISSING = 'กรุณากรอกชื่อ, อายุ, จังหวัด และโรคประจำตัว (ถ้าไม่มีให้ใส่ "ไม่มี")';
export const NO_TYPE = "กรุณาเลือกประเภทการแข่งขันอย่างน้อย 1 ประเภท";

export const nameTakenText = (stored: string) => `มีชื่อ "${stored}" ในรายชื่อแล้ว — ห้ามลงทะเบียนชื่อซ้ำ`;
export const provinceNotFoundText = (typed: string) => `ไม่พบจังหวัด "${typed}" — พิมพ์แล้วเลือกจากรายการ`;

export function emptyAthleteForm(): AthleteFormState {
  return {
    name: "",
    age: "",
    sex: "male",
    address: "",
    province: "",
    phone: "",
    idCard: "",
    medicalCondition: "",
    matchTypes: [],
  };
}

export function athleteFormOf(athlete: Athlete): AthleteFormState {
  return {
    name: athlete.name,
    age: String(athlete.age),
    // The form offers only the two values; a stored value of neither reads as female, as the
    // tables show it.
    sex: athlete.sex === "male" ? "male" : "female",
    address: athlete.address ?? "",
    province: athlete.province,
    phone: athlete.phone ?? "",
    idCard: athlete.idCard ?? "",
    medicalCondition: athlete.medicalCondition,
    matchTypes: parseMatchTypeList(athlete.matchType),
  };
}

/** A name as names are compared: trimmed, every run of white space one blank. */
export function comparableName(name: string): string {
  return name.trim().replace(/\s+/g, " ");
}

/** Ticks or unticks a type: a ticked type goes to the end of the list. */
export function toggleType(types: readonly string[], type: string, ticked: boolean): string[] {
  const without = types.filter((t) => t !== type);
  return ticked ? [...without, type] : without;
}

/** The configured types, then the form's own types that are not configured, in the form's order. */
export function formTypeList(configured: readonly string[], formTypes: readonly string[]): string[] {
  return [...configured, ...formTypes.filter((t) => !configured.includes(t))];
}

export interface AthleteSubmitContext {
  tournamentId: string | null;
  /** Every athlete of the tournament. */
  athletes: readonly Pick<Athlete, "id" | "name">[];
  /** Id of the athlete being edited; null when adding. */
  editingId: string | null;
  /** The page's selected type: the one type an added athlete gets. */
  selectedType: string;
}

export type Checked<T> = { ok: true; value: T } | { ok: false; error: string };

/** The checks of a submit, in order; the first failure is the answer. */
export function checkAthleteForm(form: AthleteFormState, context: AthleteSubmitContext): Checked<AthleteArgs> {
  const { tournamentId, athletes, editingId, selectedType } = context;
  if (!tournamentId) return { ok: false, error: NO_TOURNAMENT };
  if (form.name === "" || form.age === "" || form.province === "" || form.medicalCondition === "") {
    return { ok: false, error: FIELDS_MISSING };
  }
  const wanted = comparableName(form.name);
  const clash = athletes.find((a) => a.id !== editingId && comparableName(a.name) === wanted);
  if (clash) return { ok: false, error: nameTakenText(clash.name) };
  const province = resolveProvince(form.province);
  if (province === null) return { ok: false, error: provinceNotFoundText(form.province) };
  const types = editingId !== null ? form.matchTypes : selectedType !== "" ? [selectedType] : [];
  if (types.length === 0) return { ok: false, error: NO_TYPE };
  return {
    ok: true,
    value: {
      tournamentId,
      name: form.name,
      age: Number(form.age),
      sex: form.sex,
      address: form.address === "" ? null : form.address,
      province,
      phone: form.phone === "" ? null : form.phone,
      idCard: form.idCard === "" ? null : form.idCard,
      matchType: joinMatchTypeList(types),
      medicalCondition: form.medicalCondition,
    },
  };
}
