// Sample records for the unit tests: every key filled with a plain value, a case's own values
// given in `extra`.
import type { Athlete, Tournament } from "./records";

export function tournamentRecord(extra: Partial<Tournament> = {}): Tournament {
  return {
    id: "t1",
    name: "ชิงแชมป์",
    eventDate: null,
    venue: null,
    startCourseMale: "A",
    startCourseFemale: "A",
    format: "hat",
    ...extra,
  };
}

export function athleteRecord(extra: Partial<Athlete> = {}): Athlete {
  return {
    id: "a",
    tournamentId: "t",
    name: "ชื่อ",
    age: 40,
    sex: "male",
    address: null,
    province: "",
    phone: null,
    idCard: null,
    matchType: "บุคคล",
    medicalCondition: "ไม่มี",
    ...extra,
  };
}
