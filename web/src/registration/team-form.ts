// The team and pair form of the registration page: member slots, who each slot may offer, and
// the checks a save makes before it calls the program.

import type { RegistrationMode } from "../domain/config";
import type { Athlete, Team } from "../domain/records";
import { NO_TOURNAMENT, type Checked } from "./athlete-form";

export interface TeamFormState {
  /** Id of the team being edited; null for a new one. */
  id: string | null;
  name: string;
  /** One athlete id per slot; empty text for an empty slot. */
  slots: string[];
}

export interface SaveTeamArgs {
  tournamentId: string;
  id: string | null;
  name: string;
  matchType: string;
  athleteIds: string[];
}

export const MEMBER_TWICE = "มีนักกีฬาซ้ำกัน กรุณาเลือกคนละคน";

export function emptyTeamForm(): TeamFormState {
  return { id: null, name: "", slots: [] };
}

export function teamFormOf(team: Team): TeamFormState {
  return { id: team.id, name: team.name, slots: team.members.map((m) => m.id) };
}

/** "4-6" for a range, "2" when the bounds agree. */
export function memberRange(mode: Pick<RegistrationMode, "minMembers" | "maxMembers">): string {
  return mode.minMembers === mode.maxMembers ? `${mode.minMembers}` : `${mode.minMembers}-${mode.maxMembers}`;
}

/** The number of slots shown: the slots held, and never fewer than the mode's minimum. */
export function slotCount(slots: readonly string[], mode: Pick<RegistrationMode, "minMembers">): number {
  return Math.max(slots.length, mode.minMembers);
}

function padded(slots: readonly string[], count: number): string[] {
  const result = slots.slice(0, count);
  while (result.length < count) result.push("");
  return result;
}

/** Writes a choice into a slot, growing the list with empty slots as needed. */
export function chooseInSlot(slots: readonly string[], index: number, id: string): string[] {
  const result = padded(slots, Math.max(slots.length, index + 1));
  result[index] = id;
  return result;
}

/** The shown slots without the one at `index`. */
export function removeSlot(slots: readonly string[], index: number, count: number): string[] {
  const result = padded(slots, count);
  result.splice(index, 1);
  return result;
}

/** The shown slots and one more, empty. */
export function addSlot(slots: readonly string[], count: number): string[] {
  return [...padded(slots, count), ""];
}

/** Ids of the members of the type's teams, the team being edited excepted. */
export function takenIds(teams: readonly Team[], type: string, editingId: string | null): Set<string> {
  const taken = new Set<string>();
  for (const team of teams) {
    if (team.matchType !== type || team.id === editingId) continue;
    for (const member of team.members) taken.add(member.id);
  }
  return taken;
}

/**
 * Who a slot may offer: its own choice, and every athlete that is neither in another team of
 * the type nor chosen in another slot.
 */
export function slotCandidates<A extends Pick<Athlete, "id">>(
  athletes: readonly A[],
  shownSlots: readonly string[],
  index: number,
  taken: ReadonlySet<string>,
): A[] {
  const own = shownSlots[index] ?? "";
  const elsewhere = new Set(shownSlots.filter((id, i) => i !== index && id !== ""));
  return athletes.filter((a) => a.id === own || (!taken.has(a.id) && !elsewhere.has(a.id)));
}

export const teamSizeText = (type: string, mode: Pick<RegistrationMode, "minMembers" | "maxMembers">, chosen: number) =>
  `${type} ต้องมีสมาชิก ${memberRange(mode)} คน (ตอนนี้เลือกไว้ ${chosen} คน)`;

export interface TeamSaveContext {
  tournamentId: string | null;
  type: string;
  mode: Pick<RegistrationMode, "minMembers" | "maxMembers">;
  shortLabel: string;
  /** The name a pair gets when its name is left empty; null for a type that is not a pair. */
  automaticName: string | null;
}

/** The checks of a save, in order; the first failure is the answer. */
export function checkTeamForm(form: TeamFormState, context: TeamSaveContext): Checked<SaveTeamArgs> {
  const { tournamentId, type, mode, shortLabel, automaticName } = context;
  if (!tournamentId) return { ok: false, error: NO_TOURNAMENT };
  const members = padded(form.slots, slotCount(form.slots, mode)).filter((id) => id !== "");
  let name = form.name.trim();
  if (name === "" && automaticName !== null) name = automaticName;
  if (name === "") return { ok: false, error: `กรุณาตั้งชื่อ${shortLabel}` };
  if (members.length < mode.minMembers || members.length > mode.maxMembers) {
    return { ok: false, error: teamSizeText(type, mode, members.length) };
  }
  if (new Set(members).size !== members.length) return { ok: false, error: MEMBER_TWICE };
  return { ok: true, value: { tournamentId, id: form.id, name, matchType: type, athleteIds: members } };
}
