// Everything the awards page shows of its selected category, worked out from the loaded lists and
// the unsaved work: the pot and budgets, the prize rows and sheets, the Gate-in-One entries in
// force with the day's hits, the funding of it all, the winner rankings, and the finance sheet
// of the export.

import type { Athlete, MatchResult, PracticeRound, Prize, PrizeConfig, Team, Tournament } from "../domain/records";
import type { TableSheet } from "../export/table-collection";
import { isScoredCategory, linkTargetKeys } from "./award-categories";
import { CategoryWork, type AwardsChanges } from "./awards-changes";
import {
  categoryGateInOneHits,
  gateInOneDay,
  gateInOneFundingItems,
  hitPrizes,
  type GateInOneDay,
  type GateInOneEntry,
  type GateInOneHit,
  type HitPrize,
} from "./gate-in-one";
import { allocatePrizeFunding, prizeFundingItems, type ItemFunding, type PrizeFunding } from "./prize-funding";
import type { PrizeFormulaContext } from "./prize-formulas";
import {
  computePrizePot,
  prizeBudgets,
  prizePotGroups,
  reserveBucket,
  type BucketAmount,
  type PrizeBudgets,
  type PrizePot,
} from "./prize-pot";
import type { PrizeEditRow } from "./prize-rows";
import { winnerRankings, type WinnerRanking } from "./winner-ranking";

/** What the awards page has loaded for a tournament. */
export interface AwardsLists {
  athletes: Athlete[];
  practiceRounds: PracticeRound[];
  /** Every score card. */
  results: MatchResult[];
  teams: Team[];
  matchDates: string[];
  configs: PrizeConfig[];
  prizes: Prize[];
}

/** The Gate-in-One cash of the day split by where it is paid from. */
export interface SplitFunding {
  budget: number;
  reserve: number;
}

export interface CategoryView {
  category: string;
  config: PrizeConfig | null;
  pot: PrizePot;
  budgets: PrizeBudgets;
  reserve: BucketAmount | null;
  work: CategoryWork;
  rows: PrizeEditRow[];
  sheets: string[];
  activeSheet: string;
  severalSheets: boolean;
  scored: boolean;
  /** The winner group keys a prize may link to. */
  targets: string[];
  ranking: WinnerRanking;
  /** The Gate-in-One entries in force: the category's own when it is scored, else none. */
  entries: GateInOneEntry[];
  hits: GateInOneHit[];
  hitPrizes: HitPrize[];
  day: GateInOneDay;
  funding: PrizeFunding;
  /** The funding of each prize row, in row order. */
  rowFunding: ItemFunding[];
  gateInOneFunding: SplitFunding;
}

/** The winner rankings of a category on a date, each ranked on first use. */
export function categoryRanking(
  lists: AwardsLists,
  tournament: Tournament | null,
  category: string,
  date: string,
): WinnerRanking {
  const { athletes, teams, results, practiceRounds } = lists;
  return winnerRankings({ tournament, athletes, teams, results, practiceRounds, category, date });
}

/** The selected category's figures; `categoryCount` is the text typed for it (empty: none). */
export function categoryView(
  lists: AwardsLists,
  changes: AwardsChanges,
  stored: readonly Prize[],
  ranking: WinnerRanking,
  category: string,
  date: string,
  categoryCount: string | undefined,
): CategoryView {
  const config = lists.configs.find((c) => c.category === category) ?? null;
  const pot = computePrizePot({
    sponsorAmount: config?.sponsorAmount ?? 0,
    feePerPerson: config?.feePerPerson ?? 0,
    buckets: config?.buckets ?? [],
    groups: prizePotGroups(category, lists.athletes),
  });
  const budgets = prizeBudgets(pot, categoryCount);
  const work = new CategoryWork(category, changes, stored);
  const rows = work.rows;
  const sheets = work.sheets;
  const scored = isScoredCategory(category);
  const entries = scored ? work.entries : [];
  const hits = categoryGateInOneHits(category, scored, lists.results, lists.athletes, lists.teams, date);
  const prizes = hitPrizes(hits, entries);
  const funding = allocatePrizeFunding(
    [...prizeFundingItems(rows), ...gateInOneFundingItems(hits, entries)],
    budgets.prizeBudget,
  );
  const gateInOneFunding = funding.funding.slice(rows.length).reduce(
    (sum, item) => ({ budget: sum.budget + item.fromBudget, reserve: sum.reserve + item.fromReserve }),
    { budget: 0, reserve: 0 },
  );
  return {
    category,
    config,
    pot,
    budgets,
    reserve: reserveBucket(pot),
    work,
    rows,
    sheets,
    activeSheet: work.activeSheet,
    severalSheets: sheets.length > 1,
    scored,
    targets: linkTargetKeys(category, pot.groups),
    ranking,
    entries,
    hits,
    hitPrizes: prizes,
    day: gateInOneDay(prizes),
    funding,
    rowFunding: funding.funding.slice(0, rows.length),
    gateInOneFunding,
  };
}

/** What a formula's amounts are taken from in this category. */
export function formulaContext(view: CategoryView): PrizeFormulaContext {
  return { ...view.budgets, groups: view.pot.groups };
}

/** The export's sheet of the category's money: its sources, its buckets, what the prizes use. */
export function financeSheet(view: CategoryView): TableSheet {
  const { config, pot, budgets, funding } = view;
  const fee = config?.feePerPerson ?? 0;
  return {
    name: `การแบ่งเงิน ${view.category}`,
    headers: ["รายการ", "%", "จำนวนเงิน (บาท)"],
    rows: [
      ["ทุนสนับสนุน", null, config?.sponsorAmount ?? 0],
      [`ค่าสมัคร ${fee} × ${pot.totalCount} คน`, null, fee * pot.totalCount],
      ["เงินรวม", null, pot.totalPot],
      ...(view.scored ? [[`Gate in One ${view.hits.length} ครั้ง (เงินสด)`, null, view.day.cash]] : []),
      ...pot.bucketAmounts.map((bucket) => [bucket.label, bucket.percentage, bucket.amount]),
      ["งบรางวัล — ใช้ไป", null, funding.budgetSpent],
      ["งบรางวัล — คงเหลือ", null, budgets.prizeBudget - funding.budgetSpent],
      ["เงินสำรอง — สมทบงบรางวัล", null, funding.topUp],
      ["เงินสำรอง — จ่ายรางวัลโดยตรง", null, funding.reserveDirect],
      ["เงินสำรอง — คงเหลือ", null, budgets.reserveBudget - funding.reserveSpent],
      ...pot.groups.map((group) => [`เงินคืนต่อคน ${group.label}`, null, group.refundPerPerson]),
    ],
  };
}
