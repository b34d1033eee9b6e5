import { useEffect, useRef, useState } from "react";
import { individualResults } from "../domain/match-types";
import type { Sponsor } from "../domain/records";
import { errorText } from "../platform/error-text";
import { getAthletes, getTeams } from "../registration/api";
import { listTournaments } from "../tournaments/api";
import { getMatchResults, getSponsors, listMatchDates } from "./api";
import { DISPLAY_REFRESH_MS, LoadSequence, keptDisplayData, keptIfEqual, type DisplayData } from "./ranking-display";

export interface DisplayLoad {
  data: DisplayData | null;
  sponsors: Sponsor[];
  lastUpdate: Date | null;
  error: string | null;
}

const NOTHING: DisplayLoad = { data: null, sponsors: [], lastUpdate: null, error: null };

/** One load of the six lists of a display window. */
export async function loadDisplayData(tournamentId: string): Promise<{ data: DisplayData; sponsors: Sponsor[] }> {
  const [tournaments, athletes, cards, days, sponsors, teams] = await Promise.all([
    listTournaments(),
    getAthletes(tournamentId),
    getMatchResults(tournamentId),
    listMatchDates(tournamentId),
    getSponsors(tournamentId),
    getTeams(tournamentId),
  ]);
  const sorted = [...days].sort();
  return {
    data: {
      tournament: tournaments.find((t) => t.id === tournamentId) ?? null,
      athletes,
      cards,
      individualCards: individualResults(cards),
      teams,
      latestDate: sorted[sorted.length - 1] ?? "",
    },
    sponsors,
  };
}

/**
 * The display window's lists: loaded at once and then every 5 seconds while a tournament is
 * set. A tick does not wait for a running load; every load is numbered, and its answer (lists
 * or failure) is applied only when no newer load has been applied and the tournament is still
 * the one shown, so an older ranking never replaces a newer one. Another tournament keeps the
 * previous lists on screen until its first load succeeds; no tournament stops the loads.
 */
export function useDisplayData(tournamentId: string): DisplayLoad {
  const [load, setLoad] = useState<DisplayLoad>(NOTHING);
  const sequence = useRef(new LoadSequence());
  const shown = useRef(tournamentId);
  shown.current = tournamentId;

  useEffect(() => {
    if (tournamentId === "") return;
    let open = true;
    const run = () => {
      const ticket = sequence.current.next();
      loadDisplayData(tournamentId).then(
        ({ data, sponsors }) => {
          if (!open || !sequence.current.accept(ticket, tournamentId, shown.current)) return;
          // Lists equal to those shown stay the same objects: the panels and the ticker are
          // drawn again only for what changed.
          setLoad((previous) => ({
            data: keptDisplayData(previous.data, data),
            sponsors: keptIfEqual(previous.sponsors, sponsors),
            lastUpdate: new Date(),
            error: null,
          }));
        },
        (failure: unknown) => {
          if (!open || !sequence.current.accept(ticket, tournamentId, shown.current)) return;
          setLoad((previous) => ({ ...previous, error: errorText(failure) }));
        },
      );
    };
    run();
    const timer = window.setInterval(run, DISPLAY_REFRESH_MS);
    return () => {
      open = false;
      window.clearInterval(timer);
    };
  }, [tournamentId]);

  return load;
}
