import { useCallback, useEffect, useRef, useState } from "react";
import type { Athlete, MatchResult, PracticeRound, Team } from "../domain/records";
import { errorText } from "../platform/error-text";
import { getAthletes, getTeams } from "../registration/api";
import { usePersistedState } from "../widgets/usePersistedState";
import { getMatchResults, getPracticeRounds, listMatchDates } from "./api";
import { isText, latestKeptDate, rankingKey } from "./ranking-page";

export interface RankingData {
  athletes: Athlete[];
  cards: MatchResult[];
  dates: string[];
  teams: Team[];
  rounds: PracticeRound[];
  date: string;
  setDate: (date: string) => void;
  error: string | null;
  setError: (error: string | null) => void;
}

interface Lists {
  athletes: Athlete[];
  cards: MatchResult[];
  dates: string[];
  teams: Team[];
  rounds: PracticeRound[];
}

const EMPTY: Lists = { athletes: [], cards: [], dates: [], teams: [], rounds: [] };

/**
 * The five lists of the ranking page, loaded together whenever the tournament changes; a failed
 * load shows its error and keeps the lists it had. The selected date is kept per tournament and
 * falls back to the latest match day.
 */
export function useRankingData(tournamentId: string | null): RankingData {
  const [lists, setLists] = useState<Lists>(EMPTY);
  const [error, setError] = useState<string | null>(null);
  const [date, setDate] = usePersistedState(rankingKey(tournamentId, "date"), "", isText);
  const loads = useRef(0);

  const load = useCallback(async () => {
    const ticket = ++loads.current;
    if (!tournamentId) {
      setLists(EMPTY);
      return;
    }
    try {
      const [athletes, cards, days, teams, rounds] = await Promise.all([
        getAthletes(tournamentId),
        getMatchResults(tournamentId),
        listMatchDates(tournamentId),
        getTeams(tournamentId),
        getPracticeRounds(tournamentId),
      ]);
      if (ticket !== loads.current) return;
      const dates = [...days].sort();
      setLists({ athletes, cards, dates, teams, rounds });
      setDate((selected) => latestKeptDate(selected, dates));
      setError(null);
    } catch (failure) {
      if (ticket === loads.current) setError(errorText(failure));
    }
  }, [tournamentId, setDate]);

  useEffect(() => {
    void load();
  }, [load]);

  return { ...lists, date, setDate, error, setError };
}
