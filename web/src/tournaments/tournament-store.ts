// The tournament list and the current tournament as plain state, with the change each tournament
// command makes to it once it has answered. Every change is a function of the newest state, so
// answers that arrive in any order never undo one another.

import type { Tournament } from "../domain/records";

export interface TournamentState {
  /** The last listed tournaments, kept up to date by the commands' answers. */
  tournaments: Tournament[];
  /** The current tournament's id as chosen; it need not be in the list. */
  currentId: string | null;
  /** The text of the last failed reload; null after a successful one. */
  error: string | null;
}

export type Format = "hat" | "open";
export type Sex = "male" | "female";

export const OUTSIDE_PROVIDER_MESSAGE = "useTournaments must be used inside <TournamentProvider>";

export function initialState(storedId: string | null): TournamentState {
  return { tournaments: [], currentId: storedId, error: null };
}

/** The listed tournament whose id is the current id, or null. */
export function currentOf(state: TournamentState): Tournament | null {
  if (!state.currentId) return null;
  return state.tournaments.find((t) => t.id === state.currentId) ?? null;
}

/**
 * A new list answered: it replaces the old one as answered; the current id stays when it is
 * listed, else the first listed tournament becomes current (none with an empty list).
 */
export function listed(state: TournamentState, tournaments: Tournament[]): TournamentState {
  const keep = state.currentId !== null && state.currentId !== "" && tournaments.some((t) => t.id === state.currentId);
  return {
    tournaments,
    currentId: keep ? state.currentId : (tournaments[0]?.id ?? null),
    error: null,
  };
}

/** The list could not be read: only the error changes. */
export function listFailed(state: TournamentState, error: string): TournamentState {
  return { ...state, error };
}

/** A created tournament goes to the front (the list is not sorted again) and becomes current. */
export function created(state: TournamentState, tournament: Tournament): TournamentState {
  return { ...state, tournaments: [tournament, ...state.tournaments], currentId: tournament.id };
}

/** A deleted tournament leaves the list; when it was current, no tournament is current. */
export function removed(state: TournamentState, id: string): TournamentState {
  return {
    ...state,
    tournaments: state.tournaments.filter((t) => t.id !== id),
    currentId: state.currentId === id ? null : state.currentId,
  };
}

function patched(state: TournamentState, id: string, patch: Partial<Tournament>): TournamentState {
  return { ...state, tournaments: state.tournaments.map((t) => (t.id === id ? { ...t, ...patch } : t)) };
}

export function formatSet(state: TournamentState, id: string, format: string): TournamentState {
  return patched(state, id, { format });
}

export function startCourseSet(state: TournamentState, id: string, sex: Sex, course: string): TournamentState {
  return patched(state, id, sex === "male" ? { startCourseMale: course } : { startCourseFemale: course });
}

export interface TournamentDetails {
  name: string;
  eventDate: string | null;
  venue: string | null;
}

/**
 * The values `update_tournament` is sent and the entry then takes: the name trimmed, the date
 * unchanged or null when empty, the venue trimmed or null when nothing is left.
 */
export function detailsToSend(name: string, eventDate?: string | null, venue?: string | null): TournamentDetails {
  const trimmedVenue = venue?.trim() ?? "";
  return {
    name: name.trim(),
    eventDate: eventDate ? eventDate : null,
    venue: trimmedVenue === "" ? null : trimmedVenue,
  };
}

export function detailsSet(state: TournamentState, id: string, details: TournamentDetails): TournamentState {
  return patched(state, id, details);
}
