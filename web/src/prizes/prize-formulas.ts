// Prize formulas: the built-in top-N plans and how any formula turns into prize rows of a sheet.

import type { FormulaPrize, PrizeFormula } from "../domain/records";
import type { WinnerGroup } from "./award-categories";
import { cashPercentOf, type PrizeBudgets } from "./prize-pot";
import { prizeSheetLabel, type PrizeEditRow, type PrizeSource } from "./prize-rows";

/** What a formula's amounts are computed from. */
export interface PrizeFormulaContext extends PrizeBudgets {
  groups: readonly (WinnerGroup & { bonusPot: number })[];
}

/**
 * "Top N" per percent list (the top-5 list, then the rank list) and, in a category with several
 * winner groups, per group ("Top 5 ชาย"); prize i pays the i-th percent of the budget.
 */
export function builtInPrizeFormulas(
  groups: readonly WinnerGroup[],
  top5Percents: readonly number[],
  rankPercents: readonly number[],
): PrizeFormula[] {
  const several = groups.length > 1;
  return [top5Percents, rankPercents].flatMap((percents) =>
    groups.map((group) => ({
      name: `Top ${percents.length}` + (several ? ` ${group.label}` : ""),
      prizes: percents.map((percent, i) => ({
        name: `อันดับ ${i + 1}`,
        rank: i + 1,
        sex: several ? group.key : "each",
        percent,
        amount: null,
        source: "budget",
      })),
    })),
  );
}

const GATE_IN_ONE_NAME = /gate\s*in\s*one/i;

/** An unranked "Gate in One" prize: it belongs to the Gate-in-One editor, never to a formula's rows. */
export function isGateInOneFormulaPrize(prize: Pick<FormulaPrize, "name" | "rank">): boolean {
  return (prize.rank === null || prize.rank === undefined) && GATE_IN_ONE_NAME.test(prize.name);
}

function rowSource(source: string): PrizeSource {
  return source === "reserve" ? "reserve" : "budget";
}

/**
 * The rows a formula makes, on the unnamed sheet. A fixed amount is kept; a percent is taken of
 * the reserve for reserve prizes, else of the per-category budget when the prize budget is shared
 * among categories, else of the group's prize money (ranked) or the whole prize budget (unranked).
 */
export function expandPrizeFormula(formula: PrizeFormula, context: PrizeFormulaContext): PrizeEditRow[] {
  const several = context.groups.length > 1;
  const amountText = (prize: FormulaPrize, base: number) =>
    String(prize.amount ?? cashPercentOf(base, prize.percent ?? 0));
  const budgetBase = (prize: FormulaPrize, ownBudget: number) =>
    prize.source === "reserve" ? context.reserveBudget : (context.perCategoryBudget ?? ownBudget);

  const rows: PrizeEditRow[] = [];
  for (const prize of formula.prizes) {
    if (isGateInOneFormulaPrize(prize)) continue;
    const row = { name: prize.name, source: rowSource(prize.source), recipient: "", sheet: "" };
    if (prize.rank === null || prize.rank === undefined) {
      rows.push({ ...row, amount: amountText(prize, budgetBase(prize, context.prizeBudget)), link: "" });
      continue;
    }
    const named = context.groups.filter((group) => group.key === prize.sex);
    const targets = (prize.sex === "male" || prize.sex === "female") && named.length > 0 ? named : context.groups;
    for (const group of targets) {
      rows.push({
        ...row,
        name: several ? `${prize.name} ${group.label}` : prize.name,
        amount: amountText(prize, budgetBase(prize, group.bonusPot)),
        link: `${group.key}:${prize.rank}`,
      });
    }
  }
  return rows;
}

/** The question asked before a formula replaces the rows of the active sheet. */
export function prizeFormulaQuestion(formula: PrizeFormula, activeSheet: string, severalSheets: boolean): string {
  const where = severalSheets ? `ในแผ่น "${prizeSheetLabel(activeSheet)}"` : "";
  return `ล้างรายการรางวัลเดิม${where}ทั้งหมด แล้วสร้างใหม่จากสูตร "${formula.name}"?`;
}

/**
 * The category's rows with the active sheet's rows replaced by the formula's, after the other
 * sheets' rows; null when the active sheet has rows and `confirm` declines to replace them.
 */
export function applyPrizeFormula(
  formula: PrizeFormula,
  rows: readonly PrizeEditRow[],
  activeSheet: string,
  severalSheets: boolean,
  context: PrizeFormulaContext,
  confirm: (question: string) => boolean,
): PrizeEditRow[] | null {
  const sheetHasRows = rows.some((row) => row.sheet === activeSheet);
  if (sheetHasRows && !confirm(prizeFormulaQuestion(formula, activeSheet, severalSheets))) return null;
  return [
    ...rows.filter((row) => row.sheet !== activeSheet),
    ...expandPrizeFormula(formula, context).map((row) => ({ ...row, sheet: activeSheet })),
  ];
}
