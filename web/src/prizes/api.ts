// The prize commands: the stored prize formulas, their workbook import and template.

import { invoke } from "../app/platform";
import type { PrizeFormula } from "../domain/records";

export const listPrizeFormulas = (): Promise<PrizeFormula[]> => invoke("list_prize_formulas", {});
export const deletePrizeFormula = (name: string): Promise<null> => invoke("delete_prize_formula", { name });
export const importPrizeFormula = (path: string): Promise<PrizeFormula> => invoke("import_prize_formula", { path });
export const exportPrizeFormulaTemplate = (path: string): Promise<null> =>
  invoke("export_prize_formula_template", { path });
