// What the registration page derives from its lists and settings: tab texts, the filtered and
// searched athletes, duplicate names, headings, titles and empty-table lines.

import type { AgeDivision, RegistrationMode } from "../domain/config";
import { isInAgeDivision } from "../domain/age-divisions";
import { hasMatchType } from "../domain/match-types";
import type { Athlete, Team } from "../domain/records";
import { comparableName } from "./athlete-form";
import { sexLabel } from "./athlete-picker";
import { memberRange } from "./team-form";

export type SexFilter = "" | "male" | "female";

export const isSexFilter = (value: unknown): value is SexFilter =>
  value === "" || value === "male" || value === "female";
export const isText = (value: unknown): value is string => typeof value === "string";

/** The selected type of a first visit: the first mode's type, else the first type, else none. */
export function defaultSelectedType(modes: readonly RegistrationMode[], matchTypes: readonly string[]): string {
  return modes[0]?.matchType ?? matchTypes[0] ?? "";
}

/** The small text beside a tab's label: the type, and the member range of a multi-member mode. */
export function tabBadge(mode: RegistrationMode): string {
  return mode.maxMembers > 1 ? `${mode.matchType} ${memberRange(mode)} คน` : mode.matchType;
}

/** The mode's label without its first "แบบ": "แบบทีม" reads ทีม. */
export function shortLabel(mode: Pick<RegistrationMode, "label">): string {
  return mode.label.replace("แบบ", "");
}

export interface AthleteFilters {
  type: string;
  sex: SexFilter;
  division: AgeDivision | null;
}

export function filterAthletes<A extends Pick<Athlete, "matchType" | "sex" | "age">>(
  athletes: readonly A[],
  { type, sex, division }: AthleteFilters,
): A[] {
  return athletes.filter(
    (a) => (type === "" || hasMatchType(a, type)) && (sex === "" || a.sex === sex) && isInAgeDivision(a, division),
  );
}

/** The search text as it is compared: trimmed and lower-cased; empty means no search. */
export const searchKey = (search: string) => search.trim().toLowerCase();

/** The athletes whose name, province, match types or phone contain the search, letter case ignored. */
export function searchAthletes<A extends Pick<Athlete, "name" | "province" | "matchType" | "phone">>(
  athletes: readonly A[],
  search: string,
): A[] {
  const q = searchKey(search);
  if (q === "") return [...athletes];
  return athletes.filter((a) =>
    [a.name, a.province, a.matchType, a.phone ?? ""].some((field) => field.toLowerCase().includes(q)),
  );
}

/** Ids of the athletes whose name, compared as names are, is registered more than once. */
export function duplicateNameIds(athletes: readonly Pick<Athlete, "id" | "name">[]): Set<string> {
  const counts = new Map<string, number>();
  for (const a of athletes) {
    const key = comparableName(a.name);
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  return new Set(athletes.filter((a) => (counts.get(comparableName(a.name)) ?? 0) > 1).map((a) => a.id));
}

/** "ชาย" or "หญิง" for the sex filter and the division's label, joined by a blank. */
export function filterWords(sex: SexFilter, division: AgeDivision | null): string {
  return [sex === "" ? "" : sexLabel(sex), division?.label ?? ""].filter((w) => w !== "").join(" ");
}

/** The type filter, or "ทุกประเภท" when every type is shown. */
export const typeWord = (typeFilter: string) => (typeFilter === "" ? "ทุกประเภท" : typeFilter);

const withWords = (text: string, words: string) => (words === "" ? text : `${text} ${words}`);

export interface ListCounts {
  filtered: number;
  shown: number;
  searching: boolean;
}

export function athleteTableHeading(typeFilter: string, words: string, counts: ListCounts): string {
  const base = typeFilter === "" ? "นักกีฬาทุกประเภท" : `นักกีฬาที่ลง ${typeFilter}`;
  const count = counts.searching ? `${counts.shown}/${counts.filtered}` : `${counts.filtered}`;
  return `${withWords(base, words)} (${count})`;
}

/** Title of the athlete list's export. */
export const exportTitle = (typeFilter: string, words: string) => withWords(`รายชื่อนักกีฬา ${typeWord(typeFilter)}`, words);

/** Title of the printed athlete list. */
export const printTitle = (typeFilter: string, words: string) => withWords(`รายชื่อนักกีฬา — ${typeWord(typeFilter)}`, words);

/** The line of an athlete table that shows nobody. */
export function emptyAthletesText(typeFilter: string, words: string, filteredCount: number, search: string): string {
  if (filteredCount > 0) return `ไม่พบนักกีฬาที่ตรงกับ "${search}"`;
  if (words !== "") return `ไม่มีนักกีฬา${typeWord(typeFilter)} ${words}`;
  if (typeFilter !== "") return `ยังไม่มีนักกีฬาที่ลงประเภท ${typeFilter}`;
  return "ยังไม่มีนักกีฬา";
}

/** A member as the team table shows it: the name and (ช) or (ญ). */
export const memberChip = (member: Pick<Athlete, "name" | "sex">) =>
  `${member.name} (${member.sex === "male" ? "ช" : "ญ"})`;

export function deleteTeamQuestion(team: Pick<Team, "name">, pair: boolean): string {
  const question = `ลบ "${team.name}" ออกจากรายการ? (ตัวนักกีฬายังอยู่ครบ)`;
  return pair ? `${question} ใบคะแนนของคู่นี้จะถูกลบด้วย` : question;
}

export const DELETE_ATHLETE_QUESTION = "ลบนักกีฬาคนนี้และคะแนนทั้งหมดของเขา?";
