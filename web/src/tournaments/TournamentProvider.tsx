import { createContext, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { Tournament } from "../domain/records";
import { errorText } from "../platform/error-text";
import * as api from "./api";
import { readStoredTournamentId, writeStoredTournamentId } from "./stored-tournament-id";
import {
  created,
  currentOf,
  detailsSet,
  detailsToSend,
  formatSet,
  initialState,
  listFailed,
  listed,
  removed,
  startCourseSet,
  type Sex,
  type TournamentState,
} from "./tournament-store";

export interface TournamentContextValue {
  /** The listed tournaments in the order of the last listing, patched by later commands. */
  tournaments: Tournament[];
  /** The listed tournament whose id is the current id, or null. */
  current: Tournament | null;
  setCurrentId(id: string | null): void;
  /** Reloads the list; never rejects (a failure goes to `error`). */
  refresh(): Promise<void>;
  /** Creates a tournament and makes it current. */
  create(name: string, eventDate?: string | null, venue?: string | null, format?: string): Promise<Tournament>;
  remove(id: string): Promise<void>;
  /** Sets the start course of one sex in the current tournament. */
  setStartCourse(sex: Sex, course: string): Promise<void>;
  setFormat(tournamentId: string, format: string): Promise<void>;
  update(tournamentId: string, name: string, eventDate?: string | null, venue?: string | null): Promise<void>;
  /** The text of the last failed reload; null after a successful one. */
  error: string | null;
}

export const TournamentContext = createContext<TournamentContextValue | null>(null);

/**
 * Holds the tournament list and the current tournament for the whole page. The list is read
 * once after mounting; every operation then patches it when its command answers. A failed
 * command rejects with its text and changes nothing.
 */
export function TournamentProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<TournamentState>(() => initialState(readStoredTournamentId()));
  const latest = useRef(state);
  latest.current = state;

  useEffect(() => {
    writeStoredTournamentId(state.currentId);
  }, [state.currentId]);

  const refresh = useCallback(async () => {
    try {
      const tournaments = await api.listTournaments();
      setState((s) => listed(s, tournaments));
    } catch (failure) {
      setState((s) => listFailed(s, errorText(failure)));
    }
  }, []);

  // The list is read once per page load (a second mount of the same provider reads nothing).
  const loaded = useRef(false);
  useEffect(() => {
    if (loaded.current) return;
    loaded.current = true;
    void refresh();
  }, [refresh]);

  const setCurrentId = useCallback((id: string | null) => setState((s) => ({ ...s, currentId: id })), []);

  const create = useCallback(
    async (name: string, eventDate?: string | null, venue?: string | null, format = "hat") => {
      const tournament = await api.createTournament({
        name,
        eventDate: eventDate ?? null,
        venue: venue ?? null,
        format,
      });
      setState((s) => created(s, tournament));
      return tournament;
    },
    [],
  );

  const remove = useCallback(async (id: string) => {
    await api.deleteTournament(id);
    setState((s) => removed(s, id));
  }, []);

  const setStartCourse = useCallback(async (sex: Sex, course: string) => {
    const tournamentId = latest.current.currentId;
    if (!tournamentId) return;
    await api.setStartCourse(tournamentId, sex, course);
    setState((s) => startCourseSet(s, tournamentId, sex, course));
  }, []);

  const setFormat = useCallback(async (tournamentId: string, format: string) => {
    await api.setTournamentFormat(tournamentId, format);
    setState((s) => formatSet(s, tournamentId, format));
  }, []);

  const update = useCallback(
    async (tournamentId: string, name: string, eventDate?: string | null, venue?: string | null) => {
      const details = detailsToSend(name, eventDate, venue);
      await api.updateTournament({ tournamentId, ...details });
      setState((s) => detailsSet(s, tournamentId, details));
    },
    [],
  );

  const value = useMemo<TournamentContextValue>(
    () => ({
      tournaments: state.tournaments,
      current: currentOf(state),
      setCurrentId,
      refresh,
      create,
      remove,
      setStartCourse,
      setFormat,
      update,
      error: state.error,
    }),
    [state, setCurrentId, refresh, create, remove, setStartCourse, setFormat, update],
  );

  return <TournamentContext.Provider value={value}>{children}</TournamentContext.Provider>;
}
