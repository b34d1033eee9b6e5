import { useCallback, useMemo } from "react";
import { uiConfig } from "../domain/config";
import type { Prize } from "../domain/records";
import { getAthletes, getTeams } from "../registration/api";
import { getMatchResults, getPracticeRounds, listMatchDates } from "../scoring/api";
import { getPrizes, listPrizeConfigs, savePrizes } from "./api";
import {
  CategoryWork,
  NO_CHANGES,
  awardsDraftsCache,
  changedCategories,
  changesAfterSave,
  prizesByCategory,
  type AwardsChanges,
} from "./awards-changes";
import type { AwardsLists } from "./awards-view";
import { useTournamentEdits, type TournamentEdits } from "./useTournamentEdits";

/** One tournament's lists with the unsaved work on them. */
export interface AwardsData extends AwardsLists {
  tournamentId: string;
  changes: AwardsChanges;
  /** The stored rows by category. */
  stored: Map<string, Prize[]>;
}

export interface AwardsPageData extends Omit<TournamentEdits<AwardsData>, "edit" | "save"> {
  /** The categories with unsaved changes, in save order. */
  changed: string[];
  /** Some changed category has changed rows or sheets; some has changed Gate-in-One entries. */
  marks: { rows: boolean; gio: boolean };
  /** Replaces the unsaved work (an edit, unless only the active sheet changes). */
  change(next: (changes: AwardsChanges) => AwardsChanges, edit?: boolean): void;
  save(): Promise<void>;
}

function withPrizes(data: Omit<AwardsData, "stored">): AwardsData {
  return { ...data, stored: prizesByCategory(data.prizes) };
}

async function loadAwards(tournamentId: string): Promise<AwardsData> {
  const [athletes, practiceRounds, results, matchDates, configs, prizes, teams] = await Promise.all([
    getAthletes(tournamentId),
    getPracticeRounds(tournamentId),
    getMatchResults(tournamentId),
    listMatchDates(tournamentId),
    listPrizeConfigs(tournamentId, uiConfig.matchTypes[0] ?? ""),
    getPrizes(tournamentId),
    getTeams(tournamentId),
  ]);
  return withPrizes({
    tournamentId,
    athletes,
    practiceRounds,
    results,
    teams,
    matchDates: [...matchDates].sort(),
    configs,
    prizes,
    changes: awardsDraftsCache.get(tournamentId) ?? NO_CHANGES,
  });
}

const NO_LISTS: Omit<AwardsData, "tournamentId" | "changes"> = {
  athletes: [],
  practiceRounds: [],
  results: [],
  teams: [],
  matchDates: [],
  configs: [],
  prizes: [],
  stored: new Map(),
};

const keepChanges = (data: AwardsData) => awardsDraftsCache.set(data.tournamentId, data.changes);

/**
 * The awards page's lists of the current tournament and its unsaved work (see
 * useTournamentEdits). A save sends each changed category one after another, then reads the
 * stored prizes again; what was edited while it ran stays unsaved.
 */
export function useAwardsData(tournamentId: string | null): AwardsPageData {
  const edits = useTournamentEdits(tournamentId, loadAwards, keepChanges);
  const { data, edit } = edits;

  const { changed, marks } = useMemo(() => {
    if (!data) return { changed: [], marks: { rows: false, gio: false } };
    const works = changedCategories(data.changes, data.stored).map(
      (category) => new CategoryWork(category, data.changes, data.stored.get(category) ?? []),
    );
    return {
      changed: works.map((work) => work.category),
      marks: { rows: works.some((work) => work.rowsChanged), gio: works.some((work) => work.gateInOneChanged) },
    };
  }, [data]);

  const change = useCallback(
    (next: (changes: AwardsChanges) => AwardsChanges, clearsSaved = true) =>
      edit((now) => ({ ...now, changes: next(now.changes) }), clearsSaved),
    [edit],
  );

  const save = useCallback(
    () =>
      edits.save(
        async (held, apply) => {
          const categories = changedCategories(held.changes, held.stored);
          if (categories.length === 0) return false;
          for (const category of categories) {
            const work = new CategoryWork(category, held.changes, held.stored.get(category) ?? []);
            await savePrizes(held.tournamentId, category, work.prizesToSave());
          }
          const prizes = await getPrizes(held.tournamentId);
          apply((now) => withPrizes({ ...now, prizes, changes: changesAfterSave(now.changes, held.changes) }));
          return true;
        },
        (id, change) => {
          // Only the unsaved work outlives the page: the change is applied to it on empty lists.
          const kept = awardsDraftsCache.get(id);
          if (kept) awardsDraftsCache.set(id, change({ ...NO_LISTS, tournamentId: id, changes: kept }).changes);
        },
      ),
    [edits.save],
  );

  return { ...edits, changed, marks, change, save };
}
