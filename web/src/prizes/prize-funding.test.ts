import { describe, expect, it } from "vitest";
import { allocatePrizeFunding, prizeFundingItems, type FundingItem } from "./prize-funding";

const budget = (amount: number): FundingItem => ({ amount, source: "budget" });
const reserve = (amount: number): FundingItem => ({ amount, source: "reserve" });

describe("allocatePrizeFunding", () => {
  it.each([
    {
      case: "the reserve tops up the row the budget runs out on; a reserve row between leaves the budget alone",
      items: [budget(600), reserve(300), budget(600)],
      budget: 1000,
      funding: [[600, 0], [0, 300], [400, 200]],
      sums: { budgetSpent: 1000, topUp: 200, reserveDirect: 300, reserveSpent: 500 },
    },
    {
      case: "rows within the budget take nothing from the reserve",
      items: [budget(300), budget(200)],
      budget: 1000,
      funding: [[300, 0], [200, 0]],
      sums: { budgetSpent: 500, topUp: 0, reserveDirect: 0, reserveSpent: 0 },
    },
    {
      case: "a budget of 0 pays every row from the reserve",
      items: [budget(100), budget(50)],
      budget: 0,
      funding: [[0, 100], [0, 50]],
      sums: { budgetSpent: 0, topUp: 150, reserveDirect: 0, reserveSpent: 150 },
    },
    {
      case: "a negative budget counts as 0",
      items: [budget(100)],
      budget: -500,
      funding: [[0, 100]],
      sums: { budgetSpent: 0, topUp: 100, reserveDirect: 0, reserveSpent: 100 },
    },
    {
      case: "no items spend nothing",
      items: [],
      budget: 1000,
      funding: [],
      sums: { budgetSpent: 0, topUp: 0, reserveDirect: 0, reserveSpent: 0 },
    },
  ])("$case", ({ items, budget: amount, funding, sums }) => {
    const result = allocatePrizeFunding(items, amount);
    expect(result.funding.map((f) => [f.fromBudget, f.fromReserve])).toEqual(funding);
    expect(result).toMatchObject(sums);
  });
});

describe("prizeFundingItems", () => {
  it("pays prize rows by the numeric value of their amount texts", () => {
    const rows = [
      { amount: "600", source: "budget" as const },
      { amount: "", source: "reserve" as const },
      { amount: "600", source: "budget" as const },
    ];
    expect(allocatePrizeFunding(prizeFundingItems(rows), 1000).funding).toEqual([
      { fromBudget: 600, fromReserve: 0 },
      { fromBudget: 0, fromReserve: 0 },
      { fromBudget: 400, fromReserve: 200 },
    ]);
  });
});
