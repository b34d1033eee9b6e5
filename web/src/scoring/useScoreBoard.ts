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
  /**
   * Sends again every cell whose save failed, then settles once every cell save sent so far has
   * been answered; rejects with the failure text (and shows it) when a cell's typed stroke is
   * still not stored.
   */
  finish: () => Promise<void>;
  commit: (row: ScoreRow, event: string, course: string, gate: number, text: string) => void;
  addMatchDay: (date: string) => Promise<boolean>;
  deleteMatchDay: () => Promise<void>;
}

/** One save of a cell: where its answer goes, and what is sent. */
interface CellSave {
  key: string;
  day: string;
  rowKey: string;
  cell: string;
  args: { tournamentId: string; athleteId: string; matchDate: string; event: string; teamId: string | null; course: string; gateNumber: number };
  /** The strokes to store, or null to delete the gate. */
  value: number | null;
  text: string;
}

/**
 * The score board's data: the tournament's athletes, teams, match days and the matrix of every
 * stored stroke, loaded whenever the tournament changes, and the saves of single cells.
 *
 * A cell's save goes out the moment it is committed; saves of one cell go out in the order they
 * were typed (see CellSaves). While a cell's newest text is not stored, the cell is listed in
 * `unsaved`: the grid leaves its typed text alone, and shows it as failed when its save failed
 * or its text was refused (0). A cell whose newest save failed is kept with that save, which
 * `finish` sends again before the window closes.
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
  // Save key → the newest save of a cell that failed, with its failure text.
  const failed = useRef(new Map<string, { save: CellSave; error: string }>());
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
    failed.current.clear();
    void load();
  }, [tournamentId, load]);

  const send = useCallback((save: CellSave) => {
    const { key, day, rowKey, cell, args, value, text } = save;
    setSaving((n) => n + 1);
    setUnsaved((map) => setNestedCell(map, day, rowKey, cell, { state: "saving", text }));
    void saves.current
      .run(key, () => (value === null ? deleteGateScore(args) : setGateScore({ ...args, strokes: value })))
      .then((outcome) => {
        if (outcome.ok) {
          // Saves of a cell settle in the order they were sent, so the matrix follows the program.
          setMatrix((m) => setMatrixCell(m, day, rowKey, cell, value));
          setError(null);
          setLastSaved(new Date());
          if (outcome.newest) {
            failed.current.delete(key);
            setUnsaved((map) => setNestedCell(map, day, rowKey, cell, null));
          }
        } else {
          const error = errorText(outcome.error);
          setError(error);
          if (outcome.newest) {
            failed.current.set(key, { save, error });
            setUnsaved((map) => setNestedCell(map, day, rowKey, cell, { state: "failed", text }));
          }
        }
        setSaving((n) => n - 1);
      });
  }, []);

  const commit = useCallback((row: ScoreRow, event: string, course: string, gate: number, text: string) => {
    const { tournamentId: id, date: day, matrix: stored } = latest.current;
    if (!id || !day) return;
    if (row.athleteId === null) {
      setError(pairWithoutMembersText(row.name));
      return;
    }
    const cell = cellKey(course, gate);
    const key = `${id}|${day}|${row.key}|${cell}`;
    const storedValue = stored[day]?.[row.key]?.[cell];
    const args = { tournamentId: id, athleteId: row.athleteId, matchDate: day, event, teamId: row.teamId, course, gateNumber: gate };
    const decision = cellCommit(text, storedValue);
    if (decision.kind === "unchanged" && saves.current.busy(key)) {
      // Another value of the cell is still on its way: the stored one, typed again, goes after it.
      send({ key, day, rowKey: row.key, cell, args, value: storedValue ?? null, text });
      return;
    }
    if (decision.kind === "unchanged") {
      // The text is the stored value again: nothing to keep unsaved.
      failed.current.delete(key);
      setUnsaved((map) => (map[day]?.[row.key]?.[cell] ? setNestedCell(map, day, row.key, cell, null) : map));
      return;
    }
    if (decision.kind === "refused") {
      // Nothing is sent, and the cell must not look saved: it is marked as a failed save is.
      failed.current.delete(key);
      saves.current.supersede(key);
      setUnsaved((map) => setNestedCell(map, day, row.key, cell, { state: "failed", text }));
      return;
    }
    send({ key, day, rowKey: row.key, cell, args, value: decision.kind === "set" ? decision.strokes : null, text });
  }, [send]);

  const markSaved = useCallback(() => setLastSaved(new Date()), []);
  const finish = useCallback(async () => {
    for (const { save } of failed.current.values()) if (!saves.current.busy(save.key)) send(save);
    await saves.current.settled();
    const left = failed.current.values().next();
    if (!left.done) {
      setError(left.value.error);
      throw left.value.error;
    }
  }, [send]);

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
      // The day's strokes are gone, typed or stored.
      for (const [key, { save }] of failed.current) if (save.day === day) failed.current.delete(key);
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
    finish,
    commit,
    addMatchDay,
    deleteMatchDay,
  };
}
