// The prize commands: sponsors, the stored prize formulas, their workbook import and template.

import type { SponsorInput } from "../app/commands";
import { invoke } from "../app/platform";
import type { PrizeFormula, Sponsor } from "../domain/records";

export const getSponsors = (tournamentId: string): Promise<Sponsor[]> => invoke("get_sponsors", { tournamentId });
export const saveSponsors = (tournamentId: string, sponsors: SponsorInput[]): Promise<Sponsor[]> =>
  invoke("save_sponsors", { tournamentId, sponsors });

export const listPrizeFormulas = (): Promise<PrizeFormula[]> => invoke("list_prize_formulas", {});
export const deletePrizeFormula = (name: string): Promise<null> => invoke("delete_prize_formula", { name });
export const importPrizeFormula = (path: string): Promise<PrizeFormula> => invoke("import_prize_formula", { path });
export const exportPrizeFormulaTemplate = (path: string): Promise<null> =>
  invoke("export_prize_formula_template", { path });
