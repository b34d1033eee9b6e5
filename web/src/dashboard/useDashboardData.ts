import { useEffect, useState } from "react";
import { getAthletes } from "../registration/api";
import { getMatchResults, listMatchDates } from "../scoring/api";
import { EMPTY_DASHBOARD_DATA, dashboardLoad, type DashboardLoad } from "./dashboard";

const NOTHING: DashboardLoad = { data: EMPTY_DASHBOARD_DATA, errors: [] };

/**
 * The athletes, match days and individual score cards of a tournament, read whenever the id
 * changes; empty without a tournament. The page changes once all three reads have settled: it
 * shows each list it got and the failure text of each it did not. The answers of a read that a
 * later change of tournament has overtaken are dropped.
 */
export function useDashboardData(tournamentId: string | null): DashboardLoad {
  const [load, setLoad] = useState<DashboardLoad>(NOTHING);

  useEffect(() => {
    if (tournamentId === null) {
      setLoad(NOTHING);
      return;
    }
    let current = true;
    void Promise.allSettled([
      getAthletes(tournamentId),
      listMatchDates(tournamentId),
      getMatchResults(tournamentId),
    ]).then(([athletes, matchDates, cards]) => {
      if (current) setLoad(dashboardLoad(athletes, matchDates, cards));
    });
    return () => {
      current = false;
    };
  }, [tournamentId]);

  return load;
}
