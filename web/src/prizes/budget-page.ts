// The budget page's figures and edits: sponsor rows, each category's share of the sponsor pool,
// entry fee and bucket split held as texts, what counts as unsaved, what a save sends, and the
// extra sheets of its export. Every money figure is worked out from the texts being edited.

import { uiConfig } from "../domain/config";
import { hasMatchType } from "../domain/match-types";
import { amountText } from "../domain/money-text";
import type { Athlete, PrizeConfig, Sponsor } from "../domain/records";
import type { TableSheet } from "../export/table-collection";
import { awardCategories } from "./award-categories";

/** A category's edits as typed. */
export interface BudgetDraft {
  sponsorAmount: string;
  feePerPerson: string;
  /** One text per bucket of the category's configuration, in bucket order. */
  bucketPercents: string[];
}

export interface SponsorRow {
  name: string;
  amount: string;
}

/** What the page edits, and the stored records it started from. */
export interface BudgetEdits {
  /** By category, in the page's category order. */
  configurations: ReadonlyMap<string, PrizeConfig>;
  /** By category, in the page's category order. */
  drafts: ReadonlyMap<string, BudgetDraft>;
  sponsors: readonly Sponsor[];
  sponsorRows: readonly SponsorRow[];
}

/** The edits of one tournament kept while the program runs. */
export interface KeptBudgetDrafts {
  drafts: ReadonlyMap<string, BudgetDraft>;
  sponsorRows: readonly SponsorRow[];
}

/** Each tournament's latest drafts and sponsor rows, kept while the program runs and never stored. */
export const budgetDrafts = new Map<string, KeptBudgetDrafts>();

/** The configuration of a category that has none stored: the configured default buckets. */
export function defaultPrizeConfig(tournamentId: string, category: string): PrizeConfig {
  return {
    id: "",
    tournamentId,
    category,
    sponsorAmount: 0,
    feePerPerson: 0,
    registrationFeeTotal: 0,
    athleteCount: 0,
    buckets: uiConfig.defaultBuckets.map((bucket) => ({
      id: "",
      label: bucket.label,
      percentage: bucket.percentage,
      editable: true,
      removable: false,
    })),
  };
}

export function draftFromConfig(config: PrizeConfig): BudgetDraft {
  return {
    sponsorAmount: String(config.sponsorAmount),
    feePerPerson: String(config.feePerPerson),
    bucketPercents: config.buckets.map((bucket) => String(bucket.percentage)),
  };
}

export function sponsorRowsFromList(sponsors: readonly Sponsor[]): SponsorRow[] {
  return sponsors.map((sponsor) => ({ name: sponsor.name, amount: String(sponsor.amount) }));
}

/** The rows with a name or an amount: the ones a save sends. */
export function filledSponsorRows(rows: readonly SponsorRow[]): SponsorRow[] {
  return rows.filter((row) => row.name.trim() !== "" || row.amount !== "");
}

/** A money figure as the page shows it, written like every other amount of the program. */
export const formatBaht = amountText;

/** The number a text holds; 0 when it is empty or not a number. */
export function numberOrZero(text: string): number {
  const value = Number(text);
  return Number.isNaN(value) ? 0 : value;
}

function roundTo(value: number, places: number): number {
  const scale = 10 ** places;
  return Math.round(value * scale) / scale;
}

export function round2(value: number): number {
  return roundTo(value, 2);
}

export function round4Text(value: number): string {
  return String(roundTo(value, 4));
}

/** The persons registered in a category, every sex counted. */
export function personsIn(athletes: readonly Athlete[], category: string): number {
  return athletes.filter((athlete) => hasMatchType(athlete, category)).length;
}

/** The figures of one category from its texts. */
export interface CategoryMoney {
  persons: number;
  share: number;
  fee: number;
  /** share + fee × persons: the category's pot. */
  money: number;
}

export function categoryMoney(draft: BudgetDraft | undefined, persons: number): CategoryMoney {
  const share = numberOrZero(draft?.sponsorAmount ?? "");
  const fee = numberOrZero(draft?.feePerPerson ?? "");
  return { persons, share, fee, money: draft ? share + fee * persons : 0 };
}

/** The figures of the whole page. */
export interface BudgetTotals {
  /** Every sponsor row's amount, named or not. */
  pool: number;
  allocated: number;
  remaining: number;
  wholeEvent: number;
}

export function budgetTotals(edits: BudgetEdits, athletes: readonly Athlete[]): BudgetTotals {
  const pool = edits.sponsorRows.reduce((sum, row) => sum + numberOrZero(row.amount), 0);
  let allocated = 0;
  let wholeEvent = 0;
  for (const [category, draft] of edits.drafts) {
    const money = categoryMoney(draft, personsIn(athletes, category));
    allocated += money.share;
    wholeEvent += money.money;
  }
  return { pool, allocated, remaining: pool - allocated, wholeEvent };
}

/** Any text of the category differs from its stored configuration (even "0500" against 500). */
export function isDirty(edits: BudgetEdits, category: string): boolean {
  const config = edits.configurations.get(category);
  const draft = edits.drafts.get(category);
  return config !== undefined && draft !== undefined && JSON.stringify(draft) !== JSON.stringify(draftFromConfig(config));
}

export function changedBudgetCategories(edits: BudgetEdits): string[] {
  return [...edits.drafts.keys()].filter((category) => isDirty(edits, category));
}

export function sponsorsChanged(edits: BudgetEdits): boolean {
  return JSON.stringify(filledSponsorRows(edits.sponsorRows)) !== JSON.stringify(sponsorRowsFromList(edits.sponsors));
}

/** The unsaved parts as the page lists them: the sponsors first, then the changed categories. */
export function unsavedParts(edits: BudgetEdits): string[] {
  return [...(sponsorsChanged(edits) ? ["ผู้สนับสนุน"] : []), ...changedBudgetCategories(edits)];
}

/** The sum of a split's percentages to two places, and whether it makes 100. */
export function percentSum(draft: BudgetDraft): { sum: number; complete: boolean } {
  const sum = round2(draft.bucketPercents.reduce((total, text) => total + numberOrZero(text), 0));
  return { sum, complete: Math.abs(sum - 100) < 0.01 };
}

/** A bucket's percentage from the baht typed for it. */
export function percentFromBaht(typed: string, money: number): string {
  return round4Text((numberOrZero(typed) / money) * 100);
}

/** A bucket's baht from its percentage, as the box shows it. */
export function bahtFromPercent(percentText: string, money: number): string {
  return String(round2((money * numberOrZero(percentText)) / 100));
}

/** The lists of one load of the page. */
export interface BudgetAnswers {
  configs: readonly PrizeConfig[];
  sponsors: readonly Sponsor[];
}

/**
 * The page's edits after a load: the stored configuration of each category (or the default one),
 * with the drafts and sponsor rows kept for the tournament on top where they still fit.
 */
export function loadedBudget(
  tournamentId: string,
  answers: BudgetAnswers,
  kept: KeptBudgetDrafts | undefined,
): BudgetEdits {
  const configurations = new Map<string, PrizeConfig>();
  const drafts = new Map<string, BudgetDraft>();
  for (const category of awardCategories(uiConfig.matchTypes, answers.configs)) {
    const config =
      answers.configs.find((candidate) => candidate.category === category) ?? defaultPrizeConfig(tournamentId, category);
    const keptDraft = kept?.drafts.get(category);
    configurations.set(category, config);
    drafts.set(
      category,
      keptDraft && keptDraft.bucketPercents.length === config.buckets.length ? keptDraft : draftFromConfig(config),
    );
  }
  return {
    configurations,
    drafts,
    sponsors: answers.sponsors,
    sponsorRows: kept ? kept.sponsorRows : sponsorRowsFromList(answers.sponsors),
  };
}

/** The sponsor list save_sponsors takes: the filled rows in order, names as typed. */
export function sponsorsToSave(rows: readonly SponsorRow[]): { name: string; amount: number }[] {
  return filledSponsorRows(rows).map((row) => ({ name: row.name, amount: numberOrZero(row.amount) }));
}

/** What save_prize_config takes for a category, with the persons registered in it now. */
export function configToSave(config: PrizeConfig, draft: BudgetDraft, persons: number) {
  return {
    category: config.category,
    sponsorAmount: numberOrZero(draft.sponsorAmount),
    feePerPerson: numberOrZero(draft.feePerPerson),
    athleteCount: persons,
    buckets: config.buckets.map((bucket, i) => ({
      label: bucket.label,
      percentage: numberOrZero(draft.bucketPercents[i] ?? ""),
      editable: bucket.editable,
      removable: bucket.removable,
    })),
  };
}

/** The question before a filled sponsor row goes; null for an empty row, which goes at once. */
export function deleteSponsorQuestion(row: SponsorRow): string | null {
  if (row.name.trim() === "" && row.amount === "") return null;
  const amount = row.amount === "" ? "" : ` (${formatBaht(numberOrZero(row.amount))} บาท)`;
  return `ลบผู้สนับสนุน "${row.name.trim() || "แถวนี้"}"${amount}?`;
}

/** One sheet per category for the export: its money and its bucket split, from the texts as they are. */
export function budgetSheets(edits: BudgetEdits, athletes: readonly Athlete[]): TableSheet[] {
  return [...edits.drafts].map(([category, draft]) => {
    const { persons, share, fee, money } = categoryMoney(draft, personsIn(athletes, category));
    const buckets = edits.configurations.get(category)?.buckets ?? [];
    return {
      name: category,
      headers: ["รายการ", "%", "จำนวนเงิน (บาท)"],
      rows: [
        ["ทุนสนับสนุน", null, share],
        ["ค่าสมัครต่อคน", null, fee],
        ["จำนวนคน", null, persons],
        [`ค่าสมัครรวม (${fee} × ${persons} คน)`, null, fee * persons],
        [`รวมเงินของประเภท ${category}`, null, money],
        ...buckets.map((bucket, i) => {
          const percent = numberOrZero(draft.bucketPercents[i] ?? "");
          return [bucket.label, percent, (money * percent) / 100];
        }),
      ],
    };
  });
}
