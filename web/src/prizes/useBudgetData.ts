import { useCallback } from "react";
import { uiConfig } from "../domain/config";
import type { Athlete, PrizeConfig, Team } from "../domain/records";
import { getAthletes, getTeams } from "../registration/api";
import { getSponsors } from "../scoring/api";
import { listPrizeConfigs, savePrizeConfig, saveSponsors } from "./api";
import {
  budgetDrafts,
  changedBudgetCategories,
  configToSave,
  draftFromConfig,
  loadedBudget,
  personsIn,
  sponsorRowsFromList,
  sponsorsChanged,
  sponsorsToSave,
  type BudgetDraft,
  type BudgetEdits,
  type SponsorRow,
} from "./budget-page";
import { useTournamentEdits, type TournamentEdits } from "./useTournamentEdits";

/** One tournament's lists and the edits made on them. */
export interface BudgetData extends BudgetEdits {
  tournamentId: string;
  athletes: Athlete[];
  teams: Team[];
}

export interface BudgetPageData extends Omit<TournamentEdits<BudgetData>, "edit" | "save"> {
  setDraft(category: string, draft: BudgetDraft): void;
  /** `edited` false for a new empty row, which leaves the saved mark alone. */
  setSponsorRows(rows: SponsorRow[], edited?: boolean): void;
  save(): Promise<void>;
}

async function loadBudget(tournamentId: string): Promise<BudgetData> {
  const [configs, athletes, sponsors, teams] = await Promise.all([
    listPrizeConfigs(tournamentId, uiConfig.matchTypes[0] ?? ""),
    getAthletes(tournamentId),
    getSponsors(tournamentId),
    getTeams(tournamentId),
  ]);
  const edits = loadedBudget(tournamentId, { configs, sponsors }, budgetDrafts.get(tournamentId));
  return { ...edits, tournamentId, athletes, teams };
}

const keepDrafts = (data: BudgetData) =>
  budgetDrafts.set(data.tournamentId, { drafts: data.drafts, sponsorRows: data.sponsorRows });

/** The answered configurations in place of what was saved, and their drafts made from them. */
const withSaved = (saved: readonly PrizeConfig[]) => (data: BudgetData): BudgetData => {
  const configurations = new Map(data.configurations);
  const drafts = new Map(data.drafts);
  for (const config of saved) {
    configurations.set(config.category, config);
    drafts.set(config.category, draftFromConfig(config));
  }
  return { ...data, configurations, drafts };
};

/**
 * The budget page's lists and edits of the current tournament (see useTournamentEdits). A save
 * sends the sponsors first when they changed, then each changed category one after another; the
 * sponsors answered stay applied when a later category fails.
 */
export function useBudgetData(tournamentId: string | null): BudgetPageData {
  const edits = useTournamentEdits(tournamentId, loadBudget, keepDrafts);
  const { edit } = edits;

  const setDraft = useCallback(
    (category: string, draft: BudgetDraft) => edit((now) => ({ ...now, drafts: new Map(now.drafts).set(category, draft) })),
    [edit],
  );
  const setSponsorRows = useCallback(
    (sponsorRows: SponsorRow[], edited = true) => edit((now) => ({ ...now, sponsorRows }), edited),
    [edit],
  );

  const save = useCallback(
    () =>
      edits.save(
        async (held, apply) => {
          const categories = changedBudgetCategories(held);
          const withSponsors = sponsorsChanged(held);
          if (!withSponsors && categories.length === 0) return false;
          const id = held.tournamentId;
          if (withSponsors) {
            const sponsors = await saveSponsors(id, sponsorsToSave(held.sponsorRows));
            apply((now) => ({ ...now, sponsors, sponsorRows: sponsorRowsFromList(sponsors) }));
          }
          const saved: PrizeConfig[] = [];
          for (const category of categories) {
            const config = held.configurations.get(category)!;
            const draft = held.drafts.get(category)!;
            const persons = personsIn(held.athletes, category);
            saved.push(await savePrizeConfig({ tournamentId: id, ...configToSave(config, draft, persons) }));
          }
          apply(withSaved(saved));
          return true;
        },
        (id, change) => {
          const kept = budgetDrafts.get(id);
          if (!kept) return;
          // Only the kept texts outlive the page: the change is applied to them on an empty record.
          const empty = { tournamentId: id, athletes: [], teams: [], sponsors: [], configurations: new Map() };
          const changed = change({ ...empty, drafts: kept.drafts, sponsorRows: kept.sponsorRows });
          budgetDrafts.set(id, { drafts: changed.drafts, sponsorRows: changed.sponsorRows });
        },
      ),
    [edits.save],
  );

  return { ...edits, setDraft, setSponsorRows, save };
}
