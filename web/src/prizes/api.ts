// The prize commands: sponsors, prize configurations, prize lists, the stored prize formulas,
// their workbook import and template.

import type { PrizeConfigArgs, SponsorInput } from "../app/commands";
import { invoke } from "../app/platform";
import type { Prize, PrizeConfig, PrizeFormula, PrizeInput, Sponsor } from "../domain/records";

export const getSponsors = (tournamentId: string): Promise<Sponsor[]> => invoke("get_sponsors", { tournamentId });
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
