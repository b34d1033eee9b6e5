// Paying a category's prize rows (and its Gate-in-One cash) from the prize budget, with the
// reserve topping up what the budget cannot cover.

import { amountValue, type PrizeEditRow } from "./prize-rows";

export interface FundingItem {
  amount: number;
  source: string;
}

export interface ItemFunding {
  fromBudget: number;
  fromReserve: number;
}

export interface PrizeFunding {
  /** One record per item, in item order. */
  funding: ItemFunding[];
  budgetSpent: number;
  /** What the reserve adds to budget items the budget could not pay. */
  topUp: number;
  /** What reserve items take from the reserve. */
  reserveDirect: number;
  reserveSpent: number;
}

/**
 * Budget items are paid in order from what is left of the budget (never below 0), the rest of each
 * from the reserve; reserve items come wholly from the reserve and leave the budget alone. The
 * reserve is not capped: spending beyond it shows as a reserve overrun.
 */
export function allocatePrizeFunding(items: readonly FundingItem[], budget: number): PrizeFunding {
  let left = Math.max(budget, 0);
  let budgetSpent = 0;
  let topUp = 0;
  let reserveDirect = 0;
  const funding = items.map((item): ItemFunding => {
    if (item.source === "reserve") {
      reserveDirect += item.amount;
      return { fromBudget: 0, fromReserve: item.amount };
    }
    const paid = Math.min(item.amount, left);
    left -= paid;
    budgetSpent += paid;
    topUp += item.amount - paid;
    return { fromBudget: paid, fromReserve: item.amount - paid };
  });
  return { funding, budgetSpent, topUp, reserveDirect, reserveSpent: topUp + reserveDirect };
}

/** The funding items of prize rows, in row order: each row's amount (0 when empty) and source. */
export function prizeFundingItems(rows: readonly Pick<PrizeEditRow, "amount" | "source">[]): FundingItem[] {
  return rows.map((row) => ({ amount: amountValue(row.amount), source: row.source }));
}
