import { useEffect, useState } from "react";
import { invoke } from "../app/platform";
import { individualResults } from "../domain/match-types";
import type { Athlete, MatchResult } from "../domain/records";
import { EMPTY_DASHBOARD_DATA, type DashboardData } from "./dashboard";

/**
 * The athletes, match days and individual score cards of a tournament, read whenever the id
 * changes; empty without a tournament. A failed read keeps what was shown before, and the
 * answers of a read that a later change of tournament has overtaken are dropped.
 */
export function useDashboardData(tournamentId: string | null): DashboardData {
  const [data, setData] = useState<DashboardData>(EMPTY_DASHBOARD_DATA);

  useEffect(() => {
    if (tournamentId === null) {
      setData(EMPTY_DASHBOARD_DATA);
      return;
    }
    let current = true;
    Promise.all([
      invoke<Athlete[]>("get_athletes", { tournamentId }),
      invoke<string[]>("list_match_dates", { tournamentId }),
      invoke<MatchResult[]>("get_match_results", { tournamentId }),
    ]).then(
      ([athletes, matchDates, results]) => {
        if (current) setData({ athletes, matchDates, individualCards: individualResults(results) });
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [tournamentId]);

  return data;
}
