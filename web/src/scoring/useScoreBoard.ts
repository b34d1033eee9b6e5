import { useCallback, useEffect, useRef, useState } from "react";
import type { Athlete, Team } from "../domain/records";
import { errorText } from "../platform/error-text";
import { getAthletes, getTeams } from "../registration/api";
import { usePersistedState } from "../widgets/usePersistedState";
import { createMatchDate, deleteGateScore, deleteMatchDate, getMatchResults, listMatchDates, setGateScore } from "./api";
import { CellSaves } from "./cell-saves";
import {
  buildScoreMatrix,
  cellCommit,
  cellKey,
  keptDate,
  pairWithoutMembersText,
  setMatrixCell,
  setNestedCell,
  withMatchDay,
  type Nested,
  type ScoreMatrix,
  type ScoreRow,
} from "./score-board";

/**
 * A cell whose typed text is not the stored value yet: its save is in flight, or failed (or the
 * text was refused). The text is kept so that the cell shows it again when it is drawn anew.
 */
export interface UnsavedCell {
  state: "saving" | "failed";
  text: string;
}

const isText = (value: unknown) => typeof value === "string";

export interface ScoreBoard {
  athletes: Athlete[];
  teams: Team[];
  matchDays: string[];
  date: string;
  setDate: (date: string) => void;
  matrix: ScoreMatrix;
  unsaved: Nested<UnsavedCell>;
  error: string | null;
  saving: number;
  lastSaved: Date | null;
  markSaved: () => void;
  /** Settles once every cell save sent so far has been answered. */
  settled: () => Promise<void>;
  commit: (row: ScoreRow, event: string, course: string, gate: number, text: string) => void;
  addMatchDay: (date: string) => Promise<boolean>;
  deleteMatchDay: () => Promise<void>;
}

/**
 * The score board's data: the tournament's athletes, teams, match days and the matrix of every
 * stored stroke, loaded whenever the tournament changes, and the saves of single cells.
 *
 * A cell's save goes out the moment it is committed; saves of one cell go out in the order they
 * were typed (see CellSaves). While a cell's newest text is not stored, the cell is listed in
 * `unsaved`: the grid leaves its typed text alone, and shows it as failed when its save failed
 * or its text was refused (0).
 */
export function useScoreBoard(tournamentId: string | null): ScoreBoard {
  const [athletes, setAthletes] = useState<Athlete[]>([]);
  const [teams, setTeams] = useState<Team[]>([]);
  const [matchDays, setMatchDays] = useState<string[]>([]);
  const [matrix, setMatrix] = useState<ScoreMatrix>({});
  const [unsaved, setUnsaved] = useState<Nested<UnsavedCell>>({});
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(0);
  const [lastSaved, setLastSaved] = useState<Date | null>(null);
  const [date, setDate] = usePersistedState(tournamentId ? `scoreboard:${tournamentId}:date` : null, "", isText);

  const latest = useRef({ tournamentId, date, matrix, matchDays });
  latest.current = { tournamentId, date, matrix, matchDays };
  const saves = useRef(new CellSaves());
  const loads = useRef(0);

  const load = useCallback(async () => {
    const ticket = ++loads.current;
    const id = latest.current.tournamentId;
    if (!id) {
      setAthletes([]);
      setTeams([]);
      setMatchDays([]);
      setDate("");
      setMatrix({});
      return;
    }
    try {
      const [athleteList, cards, days, teamList] = await Promise.all([
        getAthletes(id),
        getMatchResults(id),
        listMatchDates(id),
        getTeams(id),
      ]);
      if (ticket !== loads.current) return;
      setAthletes(athleteList);
      setTeams(teamList);
      setMatchDays(days);
      setDate((selected) => keptDate(selected, days));
      setMatrix(buildScoreMatrix(cards));
      setError(null);
    } catch (failure) {
      if (ticket === loads.current) setError(errorText(failure));
    }
  }, [setDate]);

  useEffect(() => {
    void load();
  }, [tournamentId, load]);

  const commit = useCallback((row: ScoreRow, event: string, course: string, gate: number, text: string) => {
    const { tournamentId: id, date: day, matrix: stored } = latest.current;
    if (!id || !day) return;
    if (row.athleteId === null) {
      setError(pairWithoutMembersText(row.name));
      return;
    }
    const cell = cellKey(course, gate);
    const decision = cellCommit(text, stored[day]?.[row.key]?.[cell]);
    if (decision.kind === "unchanged") {
      // The text is the stored value again: nothing to keep unsaved.
      setUnsaved((map) => (map[day]?.[row.key]?.[cell] ? setNestedCell(map, day, row.key, cell, null) : map));
      return;
    }
    const saveKey = `${id}|${day}|${row.key}|${cell}`;
    if (decision.kind === "refused") {
      // Nothing is sent, and the cell must not look saved: it is marked as a failed save is.
      saves.current.supersede(saveKey);
      setUnsaved((map) => setNestedCell(map, day, row.key, cell, { state: "failed", text }));
      return;
    }

    const args = { tournamentId: id, athleteId: row.athleteId, matchDate: day, event, teamId: row.teamId, course, gateNumber: gate };
    const value = decision.kind === "set" ? decision.strokes : null;
    setSaving((n) => n + 1);
    setUnsaved((map) => setNestedCell(map, day, row.key, cell, { state: "saving", text }));
    void saves.current
      .run(saveKey, () =>
        value === null ? deleteGateScore(args) : setGateScore({ ...args, strokes: value }),
      )
      .then((outcome) => {
        if (outcome.ok) {
          // Saves of a cell settle in the order they were sent, so the matrix follows the program.
          setMatrix((m) => setMatrixCell(m, day, row.key, cell, value));
          setError(null);
          setLastSaved(new Date());
          if (outcome.newest) setUnsaved((map) => setNestedCell(map, day, row.key, cell, null));
        } else {
          setError(errorText(outcome.error));
          if (outcome.newest) setUnsaved((map) => setNestedCell(map, day, row.key, cell, { state: "failed", text }));
        }
        setSaving((n) => n - 1);
      });
  }, []);

  const markSaved = useCallback(() => setLastSaved(new Date()), []);
  const settled = useCallback(() => saves.current.settled(), []);

  const addMatchDay = useCallback(
    async (newDate: string): Promise<boolean> => {
      const { tournamentId: id, matchDays: days } = latest.current;
      if (!id || newDate === "" || days.includes(newDate)) return false;
      try {
        await createMatchDate(id, newDate);
        setMatchDays((list) => (list.includes(newDate) ? list : withMatchDay(list, newDate)));
        setDate(newDate);
        setError(null);
        return true;
      } catch (failure) {
        setError(errorText(failure));
        return false;
      }
    },
    [setDate],
  );

  const deleteMatchDay = useCallback(async () => {
    const { tournamentId: id, date: day } = latest.current;
    if (!id || !day) return;
    try {
      await deleteMatchDate(id, day);
      const remaining = latest.current.matchDays.filter((d) => d !== day);
      setMatchDays(remaining);
      setDate(remaining[0] ?? "");
      setError(null);
      await load();
    } catch (failure) {
      setError(errorText(failure));
    }
  }, [load, setDate]);

  return {
    athletes,
    teams,
    matchDays,
    date,
    setDate,
    matrix,
    unsaved,
    error,
    saving,
    lastSaved,
    markSaved,
    settled,
    commit,
    addMatchDay,
    deleteMatchDay,
  };
}
