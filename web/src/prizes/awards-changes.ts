// The awards page's unsaved work: per category the edited prize rows, Gate-in-One entries and
// sheet list (and the active sheet), what counts as changed against the stored rows, what a save
// sends, and the cache that keeps each tournament's unsaved work while the program runs.

import type { Prize, PrizeInput } from "../domain/records";
import {
  gateInOneEntriesFromPrizes,
  gateInOneEntriesToPrizes,
  type GateInOneEntry,
} from "./gate-in-one";
import {
  editRowToPrizeInput,
  isGateInOneRow,
  sheetMarkerRows,
  storedPrizeRows,
  storedSheetNames,
  type PrizeEditRow,
} from "./prize-rows";

/** Unsaved work, each map from category to its value; a category without an entry is as stored. */
export interface AwardsChanges {
  drafts: ReadonlyMap<string, PrizeEditRow[]>;
  gioDrafts: ReadonlyMap<string, GateInOneEntry[]>;
  sheetDrafts: ReadonlyMap<string, string[]>;
  activeSheets: ReadonlyMap<string, string>;
}

export const NO_CHANGES: AwardsChanges = {
  drafts: new Map(),
  gioDrafts: new Map(),
  sheetDrafts: new Map(),
  activeSheets: new Map(),
};

/** The stored rows of every category, each in stored order. */
export function prizesByCategory(prizes: readonly Prize[]): Map<string, Prize[]> {
  const byCategory = new Map<string, Prize[]>();
  for (const prize of prizes) {
    const list = byCategory.get(prize.category);
    if (list) list.push(prize);
    else byCategory.set(prize.category, [prize]);
  }
  return byCategory;
}

/** One category's view of the unsaved work against its stored rows. */
export class CategoryWork {
  constructor(
    readonly category: string,
    private readonly changes: AwardsChanges,
    readonly stored: readonly Prize[],
  ) {}

  /** The prize rows of every sheet: unsaved when edited, else as stored. */
  get rows(): PrizeEditRow[] {
    return this.changes.drafts.get(this.category) ?? storedPrizeRows(this.stored);
  }

  /** The sheets in order: the kept list, then any sheet a row names; the unnamed one when none. */
  get sheets(): string[] {
    const listed = this.changes.sheetDrafts.get(this.category) ?? storedSheetNames(this.stored);
    const names = [...new Set([...listed, ...this.rows.map((row) => row.sheet)])];
    return names.length === 0 ? [""] : names;
  }

  get storedSheets(): string[] {
    const names = storedSheetNames(this.stored);
    return names.length === 0 ? [""] : names;
  }

  /** The chosen sheet when it still exists, else the first. */
  get activeSheet(): string {
    const sheets = this.sheets;
    const chosen = this.changes.activeSheets.get(this.category);
    return chosen !== undefined && sheets.includes(chosen) ? chosen : sheets[0];
  }

  /** The Gate-in-One entries: unsaved when edited, else as stored (or the default prize). */
  get entries(): GateInOneEntry[] {
    return this.changes.gioDrafts.get(this.category) ?? gateInOneEntriesFromPrizes(this.stored);
  }

  get rowsChanged(): boolean {
    const drafts = this.changes.drafts.get(this.category);
    if (drafts !== undefined && !sameJson(drafts, storedPrizeRows(this.stored))) return true;
    return this.changes.sheetDrafts.has(this.category) && !sameJson(this.sheets, this.storedSheets);
  }

  get gateInOneChanged(): boolean {
    const entries = this.changes.gioDrafts.get(this.category);
    return entries !== undefined && !sameJson(entries, gateInOneEntriesFromPrizes(this.stored));
  }

  get changed(): boolean {
    return this.rowsChanged || this.gateInOneChanged;
  }

  /**
   * What save_prizes replaces the category's list with: the sheet markers, the prize rows, then
   * the Gate-in-One rows (the stored ones unchanged when they were not edited).
   */
  prizesToSave(): PrizeInput[] {
    const entries = this.changes.gioDrafts.get(this.category);
    const gateInOne =
      entries !== undefined ? gateInOneEntriesToPrizes(entries) : this.stored.filter(isGateInOneRow).map(storedInput);
    return [...sheetMarkerRows(this.sheets), ...this.rows.map(editRowToPrizeInput), ...gateInOne];
  }
}

function storedInput({ name, amount, source, rankGroup, rank, recipient, gates, sheet }: Prize): PrizeInput {
  return { name, amount, source, rankGroup, rank, recipient, gates, sheet };
}

function sameJson(a: unknown, b: unknown): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

/** The categories with unsaved changes: keys of the drafts, then Gate-in-One, then sheets, each once. */
export function changedCategories(changes: AwardsChanges, stored: ReadonlyMap<string, readonly Prize[]>): string[] {
  const keys = new Set([...changes.drafts.keys(), ...changes.gioDrafts.keys(), ...changes.sheetDrafts.keys()]);
  return [...keys].filter((category) => new CategoryWork(category, changes, stored.get(category) ?? []).changed);
}

type ChangeMap = Exclude<keyof AwardsChanges, "activeSheets">;

/** The changes with one category's value of one map replaced. */
export function withChange<K extends keyof AwardsChanges>(
  changes: AwardsChanges,
  map: K,
  category: string,
  value: AwardsChanges[K] extends ReadonlyMap<string, infer V> ? V : never,
): AwardsChanges {
  const next = new Map(changes[map] as ReadonlyMap<string, unknown>);
  next.set(category, value);
  return { ...changes, [map]: next };
}

/**
 * The changes once `sent` (the maps as they were when the save started) is stored: each value that
 * was sent goes, while anything edited since the save started stays unsaved. The active sheets stay.
 */
export function changesAfterSave(changes: AwardsChanges, sent: AwardsChanges): AwardsChanges {
  const drop = (map: ChangeMap) => {
    const kept = new Map(changes[map] as ReadonlyMap<string, unknown>);
    for (const [category, value] of sent[map] as ReadonlyMap<string, unknown>) {
      if (kept.get(category) === value) kept.delete(category);
    }
    return kept;
  };
  return {
    drafts: drop("drafts") as AwardsChanges["drafts"],
    gioDrafts: drop("gioDrafts") as AwardsChanges["gioDrafts"],
    sheetDrafts: drop("sheetDrafts") as AwardsChanges["sheetDrafts"],
    activeSheets: changes.activeSheets,
  };
}

/** Each tournament's unsaved awards work, kept while the program runs and never stored. */
export const awardsDraftsCache = new Map<string, AwardsChanges>();
