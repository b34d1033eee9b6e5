import { useCallback, useEffect, useRef, useState } from "react";
import type { Athlete } from "../domain/records";
import { errorText } from "../platform/error-text";
import { getAthletes } from "../registration/api";
import { deletePracticeScore, getPracticeRounds, setPracticeScore } from "./api";
import { gridFromRounds, withScore, type ScoreGrid } from "./handicap-page";

export interface HandicapData {
  athletes: Athlete[];
  grid: ScoreGrid;
  gameCount: number;
  /** The failure texts of the last load or save, one a line; null when there is none. */
  error: string | null;
  addGame: () => void;
  /** Stores (a number) or deletes (null) one game's score; the grid follows on success. */
  saveScore: (athleteId: string, game: number, score: number | null) => Promise<void>;
}

interface Held {
  /** The tournament the lists belong to. */
  tournamentId: string | null;
  athletes: Athlete[];
  grid: ScoreGrid;
}

const EMPTY: Held = { tournamentId: null, athletes: [], grid: new Map() };

/**
 * The athletes and practice scores of the current tournament, read again whenever its id
 * changes; empty without a tournament. Each list that arrives is shown; a list that failed keeps
 * what the page had for the same tournament (nothing of another), and its failure is shown.
 * Answers that a later change of tournament has overtaken are dropped.
 */
export function useHandicapData(tournamentId: string | null): HandicapData {
  const [held, setHeld] = useState<Held>(EMPTY);
  const [gameCount, setGameCount] = useState(1);
  const [error, setError] = useState<string | null>(null);
  const currentId = useRef(tournamentId);
  currentId.current = tournamentId;

  useEffect(() => {
    if (tournamentId === null) {
      setHeld(EMPTY);
      setGameCount(1);
      setError(null);
      return;
    }
    let current = true;
    void Promise.allSettled([getAthletes(tournamentId), getPracticeRounds(tournamentId)]).then(
      ([athletes, rounds]) => {
        if (!current) return;
        const stored = rounds.status === "fulfilled" ? gridFromRounds(rounds.value) : null;
        setHeld((before) => {
          const same = before.tournamentId === tournamentId;
          return {
            tournamentId,
            athletes: athletes.status === "fulfilled" ? athletes.value : same ? before.athletes : [],
            grid: stored ? stored.grid : same ? before.grid : new Map(),
          };
        });
        if (stored) setGameCount(stored.gameCount);
        const failures = [athletes, rounds].flatMap((read) => (read.status === "rejected" ? [errorText(read.reason)] : []));
        setError(failures.length > 0 ? failures.join("\n") : null);
      },
    );
    return () => {
      current = false;
    };
  }, [tournamentId]);

  const addGame = useCallback(() => setGameCount((count) => count + 1), []);

  const saveScore = useCallback(
    async (athleteId: string, game: number, score: number | null) => {
      if (tournamentId === null) return;
      const args = { tournamentId, athleteId, roundNumber: game };
      try {
        if (score === null) await deletePracticeScore(args);
        else await setPracticeScore({ ...args, score });
      } catch (failure) {
        if (currentId.current === tournamentId) setError(errorText(failure));
        return;
      }
      if (currentId.current !== tournamentId) return;
      setError(null);
      setHeld((before) =>
        before.tournamentId === tournamentId ? { ...before, grid: withScore(before.grid, athleteId, game, score) } : before,
      );
    },
    [tournamentId],
  );

  const shown = held.tournamentId === tournamentId ? held : EMPTY;
  return { athletes: shown.athletes, grid: shown.grid, gameCount, error, addGame, saveScore };
}
