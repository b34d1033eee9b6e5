// Gate-in-One prizes: the editor's form of them and their stored rows, the default prize in force
// while nothing is stored, the day's one-stroke gates (hits), what each hit earns and what the
// hits cost the category's money.

import { uiConfig } from "../domain/config";
import { eventKeyOf, hasMatchType, individualResults, scoringKindOf } from "../domain/match-types";
import type { Athlete, MatchResult, Prize, PrizeInput, Team } from "../domain/records";
import { compareThai } from "../scoring/thai-collation";
import { amountText } from "../domain/money-text";
import type { FundingItem } from "./prize-funding";
import { amountValue, GATE_IN_ONE_GROUP, GATE_IN_ONE_NONE_GROUP, sourceLabels, type PrizeSource } from "./prize-rows";

/** One Gate-in-One prize as the page edits it. */
export interface GateInOneEntry {
  /** Gate codes (A1, B12); null is every gate of both courses; empty is no gate chosen yet. */
  gates: string[] | null;
  kind: "cash" | "item";
  /** Digits: the cash paid for each hit (cash only). */
  amount: string;
  /** Where the cash comes from (cash only). */
  source: PrizeSource;
  /** What an item prize is (item only). */
  detail: string;
}

export interface GateInOneHit {
  /** The athlete, or for a pair a record standing for the pair. */
  athlete: Athlete;
  course: string;
  gate: number;
}

export interface HitPrize {
  hit: GateInOneHit;
  cash: number;
  items: string[];
}

/** The marker row's name: the category pays no Gate-in-One prize at all. */
export const NO_GATE_IN_ONE_NAME = "ไม่มีรางวัล Gate in One";
const CASH_PRIZE_NAME = "Gate in One";
export const NO_PRIZE_AT_GATE = "ไม่มีรางวัลที่เกทนี้";

const COURSES = ["A", "B"] as const;

/** A1 … An, then B1 … Bn, with n the gates per course. */
export function allGateCodes(gatesPerCourse = uiConfig.gates): string[] {
  return COURSES.flatMap((course) => Array.from({ length: gatesPerCourse }, (_, i) => `${course}${i + 1}`));
}

export function defaultGateInOneEntry(amount = uiConfig.gateInOnePrize): GateInOneEntry {
  return { gates: null, kind: "cash", amount: String(amount), source: "reserve", detail: "" };
}

/**
 * The stored Gate-in-One prizes of one category as entries. A category that never saved any
 * (neither a prize row nor the "none" marker) pays the default prize.
 */
export function gateInOneEntriesFromPrizes(
  prizes: readonly Prize[],
  defaultAmount = uiConfig.gateInOnePrize,
): GateInOneEntry[] {
  const saved = prizes.some((p) => p.rankGroup === GATE_IN_ONE_GROUP || p.rankGroup === GATE_IN_ONE_NONE_GROUP);
  if (!saved) return [defaultGateInOneEntry(defaultAmount)];
  return prizes
    .filter((p) => p.rankGroup === GATE_IN_ONE_GROUP)
    .map((p): GateInOneEntry => {
      const gates =
        p.gates === null
          ? null
          : p.gates
              .split(",")
              .map((code) => code.trim())
              .filter((code) => code !== "");
      if (p.source === "item") return { gates, kind: "item", amount: "", source: "reserve", detail: p.name };
      return { gates, kind: "cash", amount: String(p.amount), source: p.source as PrizeSource, detail: "" };
    });
}

/** The rows save_prizes stores for the entries; no entry stores the "none" marker. */
export function gateInOneEntriesToPrizes(entries: readonly GateInOneEntry[]): PrizeInput[] {
  const row = (name: string, amount: number, source: string, gates: string | null): PrizeInput => ({
    name,
    amount,
    source,
    rankGroup: entries.length === 0 ? GATE_IN_ONE_NONE_GROUP : GATE_IN_ONE_GROUP,
    rank: null,
    recipient: null,
    gates,
    sheet: null,
  });
  if (entries.length === 0) return [row(NO_GATE_IN_ONE_NAME, 0, "budget", null)];
  return entries.map((entry) => {
    const gates = entry.gates === null ? null : entry.gates.join(",");
    return entry.kind === "item"
      ? row(entry.detail, 0, "item", gates)
      : row(CASH_PRIZE_NAME, amountValue(entry.amount), entry.source, gates);
  });
}

export function entryCoversHit(entry: Pick<GateInOneEntry, "gates">, hit: Pick<GateInOneHit, "course" | "gate">): boolean {
  return entry.gates === null || entry.gates.includes(`${hit.course}${hit.gate}`);
}

/** "ทุกเกท", "คอร์ส A ทุกเกท, B7", "A1, A5"; codes beyond the course length are not shown. */
export function gateSelectionLabel(gates: readonly string[] | null, gatesPerCourse = uiConfig.gates): string {
  if (gates === null) return "ทุกเกท";
  if (gates.length === 0) return "ยังไม่ได้เลือกเกท";
  const parts: string[] = [];
  for (const course of COURSES) {
    const chosen = Array.from({ length: gatesPerCourse }, (_, i) => `${course}${i + 1}`).filter((code) =>
      gates.includes(code),
    );
    if (chosen.length === 0) continue;
    if (chosen.length === gatesPerCourse) parts.push(`คอร์ส ${course} ทุกเกท`);
    else parts.push(...chosen);
  }
  return parts.join(", ");
}

/**
 * The selection after pressing one gate's button: every gate counts as chosen while the
 * selection is null; all gates chosen become null again; otherwise the codes keep course order.
 */
export function toggleGateCode(gates: readonly string[] | null, code: string, gatesPerCourse = uiConfig.gates): string[] | null {
  const all = allGateCodes(gatesPerCourse);
  const current = gates ?? all;
  const next = current.includes(code) ? current.filter((c) => c !== code) : [...current, code];
  if (next.length === all.length) return null;
  return [...next].sort((p, q) => order(all, p) - order(all, q));
}

/** Known codes in course order; any other code after them, as it came. */
function order(all: readonly string[], code: string): number {
  const at = all.indexOf(code);
  return at < 0 ? all.length : at;
}

/**
 * The day's one-stroke gates of the category's athletes, by name (Thai order), course and gate.
 * A card counts for the athlete whose id it carries, when that athlete entered the category.
 */
export function gateInOneHits(
  cards: readonly Pick<MatchResult, "athleteId" | "matchDate" | "gates">[],
  athletes: readonly Athlete[],
  date: string,
  category: string,
): GateInOneHit[] {
  const byId = new Map<string, Athlete>();
  for (const athlete of athletes) if (!byId.has(athlete.id)) byId.set(athlete.id, athlete);
  const hits: GateInOneHit[] = [];
  for (const card of cards) {
    if (card.matchDate !== date) continue;
    const athlete = byId.get(card.athleteId);
    if (!athlete || !hasMatchType(athlete, category)) continue;
    for (const gate of card.gates) {
      if (gate.strokes === 1) hits.push({ athlete, course: gate.course, gate: gate.gateNumber });
    }
  }
  return hits.sort(
    (p, q) =>
      compareThai(p.athlete.name, q.athlete.name) ||
      (p.course < q.course ? -1 : p.course > q.course ? 1 : 0) ||
      p.gate - q.gate,
  );
}

/** A pair as the hits list shows it: its first member's record under the pair's id and name. */
function pairHitRecord(pair: Team, athletes: readonly Athlete[], category: string): Athlete | null {
  const base = pair.members[0] ?? athletes[0];
  if (!base) return null;
  return { ...base, id: pair.id, name: pair.name, matchType: category };
}

/**
 * The day's hits of a category as the awards page lists them: a pair's hits under the pair, a
 * team's under the member who played the gate, an individual category's from the individual
 * cards; a category that is not scored has none.
 */
export function categoryGateInOneHits(
  category: string,
  scored: boolean,
  cards: readonly MatchResult[],
  athletes: readonly Athlete[],
  teams: readonly Team[],
  date: string,
): GateInOneHit[] {
  if (!scored) return [];
  const kind = scoringKindOf(category).kind;
  const eventKey = eventKeyOf(category);
  if (kind === "pair") {
    const pairs = teams
      .filter((team) => team.matchType === category)
      .map((pair) => pairHitRecord(pair, athletes, category))
      .filter((record): record is Athlete => record !== null);
    const pairCards = cards
      .filter((card) => card.event === eventKey && card.teamId !== null && card.teamId !== undefined)
      .map((card) => ({ ...card, athleteId: card.teamId as string }));
    return gateInOneHits(pairCards, pairs, date, category);
  }
  if (kind === "team") {
    const memberCards = cards.filter(
      (card) => card.event === eventKey && (card.teamId === null || card.teamId === undefined),
    );
    return gateInOneHits(memberCards, athletes, date, category);
  }
  return gateInOneHits(individualResults(cards), athletes, date, category);
}

/** What each hit earns from the entries in force: the cash of every covering cash entry, and the items. */
export function hitPrizes(hits: readonly GateInOneHit[], entries: readonly GateInOneEntry[]): HitPrize[] {
  return hits.map((hit) => {
    const covering = entries.filter((entry) => entryCoversHit(entry, hit));
    return {
      hit,
      cash: covering.filter((e) => e.kind === "cash").reduce((sum, e) => sum + amountValue(e.amount), 0),
      items: covering.filter((e) => e.kind === "item").map((e) => e.detail.trim()),
    };
  });
}

/** How many of the hits the entry covers. */
export function hitsCovered(entry: GateInOneEntry, hits: readonly GateInOneHit[]): number {
  return hits.filter((hit) => entryCoversHit(entry, hit)).length;
}

/** One funding item per cash entry: its cash per hit times the hits it covers. */
export function gateInOneFundingItems(hits: readonly GateInOneHit[], entries: readonly GateInOneEntry[]): FundingItem[] {
  return entries
    .filter((entry) => entry.kind === "cash")
    .map((entry) => ({ amount: amountValue(entry.amount) * hitsCovered(entry, hits), source: entry.source }));
}

export interface GateInOneDay {
  /** The cash of every hit together. */
  cash: number;
  /** Distinct athletes (or pairs) with a hit. */
  athletes: number;
  /** Item prizes won, counted once per item and hit. */
  items: number;
}

export function gateInOneDay(prizes: readonly HitPrize[]): GateInOneDay {
  return {
    cash: prizes.reduce((sum, p) => sum + p.cash, 0),
    athletes: new Set(prizes.map((p) => p.hit.athlete.id)).size,
    items: prizes.reduce((sum, p) => sum + p.items.length, 0),
  };
}

/**
 * What the winners view's Gate-in-One list shows as a hit's prize: the item texts joined by ", ",
 * else "เงินสด" for cash, else null (the page says that the gate pays nothing).
 */
export function hitPrizeKind(cash: number, items: readonly string[]): string | null {
  if (items.length > 0) return items.join(", ");
  return cash > 0 ? "เงินสด" : null;
}

/** Where a hit was played: "คอร์ส " + course + " เกท " + gate. */
export const hitGateText = (hit: Pick<GateInOneHit, "course" | "gate">) => `คอร์ส ${hit.course} เกท ${hit.gate}`;

/** The cash of a hit as the winners view lists it: the amount, or "-" for none. */
export const hitCashText = (cash: number) => (cash > 0 ? amountText(cash) : "-");

/** "700 บาท + ถ้วยรางวัล", or "ไม่มีรางวัลที่เกทนี้". */
export function hitPrizeText(cash: number, items: readonly string[]): string {
  const parts = [cash > 0 ? `${amountText(cash)} บาท` : "", ...items].filter((part) => part !== "");
  return parts.length === 0 ? NO_PRIZE_AT_GATE : parts.join(" + ");
}

/** "เงินสด 200 บาท/ครั้ง จ่ายจากเงินสำรอง", or the item's description. */
export function gateInOneEntryText(entry: GateInOneEntry): string {
  if (entry.kind === "cash") {
    return `เงินสด ${amountText(amountValue(entry.amount))} บาท/ครั้ง จ่ายจาก${sourceLabels[entry.source]}`;
  }
  const detail = entry.detail.trim();
  return detail === "" ? "(ยังไม่ใส่รายละเอียด)" : detail;
}
