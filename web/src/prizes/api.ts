// The prize commands: saving the sponsors (the scoring area reads them, for its display
// windows), prize configurations, prize lists, the stored prize formulas, their workbook import
// and template.

import type { Prize, PrizeConfig, PrizeFormula, PrizeInput, Sponsor } from "../domain/records";
import type { PrizeConfigArgs, SponsorInput } from "../platform/commands";
import { invoke } from "../platform/platform";

export const saveSponsors = (tournamentId: string, sponsors: SponsorInput[]): Promise<Sponsor[]> =>
  invoke("save_sponsors", { tournamentId, sponsors });

export const listPrizeConfigs = (tournamentId: string, primaryCategory: string): Promise<PrizeConfig[]> =>
  invoke("list_prize_configs", { tournamentId, primaryCategory });
export const getPrizeConfig = (tournamentId: string, category: string): Promise<PrizeConfig | null> =>
  invoke("get_prize_config", { tournamentId, category });
export const savePrizeConfig = (args: PrizeConfigArgs): Promise<PrizeConfig> => invoke("save_prize_config", args);

export const getPrizes = (tournamentId: string): Promise<Prize[]> => invoke("get_prizes", { tournamentId });
export const savePrizes = (tournamentId: string, category: string, prizes: PrizeInput[]): Promise<null> =>
  invoke("save_prizes", { tournamentId, category, prizes });

export const listPrizeFormulas = (): Promise<PrizeFormula[]> => invoke("list_prize_formulas", {});
export const deletePrizeFormula = (name: string): Promise<null> => invoke("delete_prize_formula", { name });
export const importPrizeFormula = (path: string): Promise<PrizeFormula> => invoke("import_prize_formula", { path });
export const exportPrizeFormulaTemplate = (path: string): Promise<null> =>
  invoke("export_prize_formula_template", { path });
