import { useCallback, useEffect, useRef, useState } from "react";
import type { Athlete, GroupEntry, Team } from "../domain/records";
import { errorText } from "../platform/error-text";
import * as api from "./api";
import { groupsByTypeFrom, type GroupsByType } from "./grouping-logic";
import { createSaveChain } from "./grouping-save-chain";

export interface GroupsPageData {
  /** True once the current tournament's data has loaded; edits wait for it. */
  ready: boolean;
  athletes: Athlete[];
  teams: Team[];
  groupsByType: GroupsByType;
  error: string | null;
  /** Shows a tab's new list at once and stores it. */
  save(matchType: string, groups: GroupEntry[]): void;
}

interface Loaded {
  tournamentId: string | null;
  athletes: Athlete[];
  teams: Team[];
  groupsByType: GroupsByType;
}

const NOTHING: Loaded = { tournamentId: null, athletes: [], teams: [], groupsByType: new Map() };

/**
 * The grouping page's data: athletes, teams and groups of the current tournament, loaded
 * together whenever it changes. Saves go out one at a time in edit order (see the save chain);
 * the page keeps the last list the store confirmed for every type, and a failed save puts all
 * types back to it and shows the failure. A load waits for the saves already sent.
 */
export function useGroupsPageData(tournamentId: string | null): GroupsPageData {
  const [loaded, setLoaded] = useState<Loaded>(NOTHING);
  const [error, setError] = useState<string | null>(null);
  const currentId = useRef(tournamentId);
  currentId.current = tournamentId;
  // What the store holds, as far as this page knows: the loaded groups plus every confirmed save.
  const stored = useRef<{ tournamentId: string | null; groupsByType: GroupsByType }>(NOTHING);

  const [chain] = useState(() =>
    createSaveChain<GroupEntry[]>({
      send: (job) => api.saveGroups(job.tournamentId, job.matchType, job.groups),
      stored: (job) => {
        if (stored.current.tournamentId !== job.tournamentId) return;
        const groupsByType = new Map(stored.current.groupsByType).set(job.matchType, job.groups);
        stored.current = { tournamentId: job.tournamentId, groupsByType };
        if (currentId.current === job.tournamentId) setError(null);
      },
      failed: (job, cause) => {
        if (currentId.current !== job.tournamentId) return;
        const back = stored.current;
        if (back.tournamentId === job.tournamentId) {
          setLoaded((now) =>
            now.tournamentId === job.tournamentId ? { ...now, groupsByType: back.groupsByType } : now,
          );
        }
        setError(errorText(cause));
      },
    }),
  );

  useEffect(() => {
    if (tournamentId === null) {
      stored.current = NOTHING;
      setLoaded(NOTHING);
      return;
    }
    let live = true;
    void (async () => {
      await chain.idle();
      if (!live) return;
      try {
        const [athletes, teams, groups] = await Promise.all([
          api.getAthletes(tournamentId),
          api.getTeams(tournamentId),
          api.getGroups(tournamentId),
        ]);
        if (!live) return;
        const groupsByType = groupsByTypeFrom(groups);
        stored.current = { tournamentId, groupsByType };
        setLoaded({ tournamentId, athletes, teams, groupsByType });
        setError(null);
      } catch (failure) {
        if (live) setError(errorText(failure));
      }
    })();
    return () => {
      live = false;
    };
  }, [tournamentId, chain]);

  const ready = tournamentId !== null && loaded.tournamentId === tournamentId;
  const save = useCallback(
    (matchType: string, groups: GroupEntry[]) => {
      const id = currentId.current;
      // Nothing is saved before the tournament's groups have loaded: the list would replace them.
      if (id === null || stored.current.tournamentId !== id) return;
      setLoaded((now) =>
        now.tournamentId === id ? { ...now, groupsByType: new Map(now.groupsByType).set(matchType, groups) } : now,
      );
      chain.submit({ tournamentId: id, matchType, groups });
    },
    [chain],
  );

  const shown = ready ? loaded : NOTHING;
  return {
    ready,
    athletes: shown.athletes,
    teams: shown.teams,
    groupsByType: shown.groupsByType,
    error,
    save,
  };
}
