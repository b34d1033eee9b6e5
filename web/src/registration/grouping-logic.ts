// The grouping page's rules: which tabs there are, who may be grouped in a tab, how stored
// groups are shown (and saved again), the sides of a tab, group numbers and labels, sizes, and
// the edits of a group list. Nothing here talks to the shell; the page renders what it gets.

import { findAgeDivision, isInAgeDivision } from "../domain/age-divisions";
import { uiConfig, type AgeDivision } from "../domain/config";
import { hasMatchType, parseMatchTypeList, scoringKindOf } from "../domain/match-types";
import type { Athlete, GroupEntry, PlayGroup, Team } from "../domain/records";

/** The groups of every match type of the tournament, each list in group-number order. */
export type GroupsByType = ReadonlyMap<string, readonly GroupEntry[]>;

/** A pair of a pair tab: its eligible members, men first. */
export interface Pair {
  id: string;
  name: string;
  memberIds: string[];
}

/** The allowed size of a group: players ("คน") or, in a pair tab, pairs ("คู่"). */
export interface SizeRange {
  min: number;
  max: number;
  unit: string;
}

/** A group of a pair tab holds 3 to 4 pairs; these numbers belong to the page. */
export const PAIR_GROUP_MIN = 3;
export const PAIR_GROUP_MAX = 4;

export const FIRST_TAB_LABEL = "จัดกลุ่มแข่ง";
export const ALL_AGES_LABEL = "ทุกช่วงอายุ";

export function sexText(sex: string | null | undefined): string {
  return sex === "male" ? "ชาย" : "หญิง";
}

export function sexShort(sex: string | null | undefined): string {
  return sex === "male" ? "ช" : "ญ";
}

/** The side of the page an athlete stands on when a tab is split by sex (as the sex is shown). */
export function sexSideOf(athlete: Pick<Athlete, "sex">): "male" | "female" {
  return athlete.sex === "male" ? "male" : "female";
}

// ---------------------------------------------------------------------------------------------
// Loaded groups

/** get_groups' answer as a map from match type to that type's entries, in the order answered. */
export function groupsByTypeFrom(records: readonly PlayGroup[]): Map<string, GroupEntry[]> {
  const byType = new Map<string, GroupEntry[]>();
  for (const record of records) {
    const list = byType.get(record.matchType) ?? [];
    list.push({
      startCourse: record.startCourse,
      startGate: record.startGate,
      sex: record.sex ?? null,
      ageDivision: record.ageDivision ?? null,
      name: record.name ?? null,
      athleteIds: [...record.athleteIds],
    });
    byType.set(record.matchType, list);
  }
  return byType;
}

// ---------------------------------------------------------------------------------------------
// Tabs

export function isPairType(type: string): boolean {
  return scoringKindOf(type).kind === "pair";
}

export interface GroupingTabs {
  /** The type the first tab's groups are stored under. */
  firstType: string;
  /** The first tab's type, then every pair type in type order. */
  tabs: string[];
}

/**
 * The first tab groups individual and team players together under the first individual type
 * (else the first type); every pair type gets a tab of its own.
 */
export function groupingTabs(types: readonly string[]): GroupingTabs {
  const firstType = types.find((type) => scoringKindOf(type).kind === "individual") ?? types[0] ?? "";
  const tabs = [firstType, ...types.filter((type) => type !== firstType && isPairType(type))];
  return { firstType, tabs };
}

/** The persisted tab when it still exists, else the first tab. */
export function selectedTab(tabs: GroupingTabs, persisted: unknown): string {
  return typeof persisted === "string" && tabs.tabs.includes(persisted) ? persisted : tabs.firstType;
}

export function tabLabel(type: string, firstType: string): string {
  return type === firstType ? FIRST_TAB_LABEL : `จัด${type}`;
}

// ---------------------------------------------------------------------------------------------
// The shown state of one tab

export interface NumberedGroup {
  /** Position in the tab's full list (the list save_groups gets). */
  index: number;
  group: GroupEntry;
  /** Number within its side, from 1. */
  number: number;
  defaultLabel: string;
  displayName: string;
  /** The members as placing units: single players, or whole pairs in a pair tab. */
  units: string[][];
  size: number;
}

export interface SideView {
  /** "male" or "female" in a tab split by sex, else null. */
  sex: string | null;
  groups: NumberedGroup[];
  eligible: Athlete[];
  unplaced: Athlete[];
  /** Players standing in this side's groups. */
  placedCount: number;
}

export interface TabView {
  type: string;
  firstType: string;
  label: string;
  pairTab: boolean;
  split: boolean;
  /** The players who may be grouped in this tab, in loaded order. */
  eligible: Athlete[];
  byId: ReadonlyMap<string, Athlete>;
  pairs: Pair[];
  pairOf: ReadonlyMap<string, Pair>;
  /** The normalised list of the tab: what is shown and what every edit saves. */
  groups: GroupEntry[];
  numbered: NumberedGroup[];
  sides: SideView[];
  placed: ReadonlySet<string>;
  unplaced: Athlete[];
  unplacedPairs: Pair[];
  /** Unplaced players of a pair tab who are in no pair. */
  withoutPair: Athlete[];
  range: SizeRange;
  outOfRangeCount: number;
}

/** Pair tab: the athletes registered for the type; first tab: those holding a type that is not of the pair kind. */
export function eligiblePlayers(athletes: readonly Athlete[], type: string, pairTab: boolean): Athlete[] {
  if (pairTab) return athletes.filter((athlete) => hasMatchType(athlete, type));
  return athletes.filter((athlete) => parseMatchTypeList(athlete.matchType).some((t) => !isPairType(t)));
}

/** The pairs of a type reduced to their eligible members, men first; pairs left empty are dropped. */
export function pairsOfType(teams: readonly Team[], type: string, eligible: ReadonlyMap<string, Athlete>): Pair[] {
  const pairs: Pair[] = [];
  for (const team of teams) {
    if (team.matchType !== type) continue;
    const members = team.members.map((member) => eligible.get(member.id)).filter((a): a is Athlete => !!a);
    const ordered = [...members.filter((a) => a.sex === "male"), ...members.filter((a) => a.sex !== "male")];
    if (ordered.length > 0) pairs.push({ id: team.id, name: team.name, memberIds: ordered.map((a) => a.id) });
  }
  return pairs;
}

/** Each athlete's pair: the first pair that has the athlete as a member. */
export function pairIndex(pairs: readonly Pair[]): Map<string, Pair> {
  const index = new Map<string, Pair>();
  for (const pair of pairs) {
    for (const id of pair.memberIds) if (!index.has(id)) index.set(id, pair);
  }
  return index;
}

interface NormaliseContext {
  pairTab: boolean;
  split: boolean;
  eligible: ReadonlyMap<string, Athlete>;
  pairOf: ReadonlyMap<string, Pair>;
}

/**
 * The groups of a tab as they are shown and saved: only eligible players, each placed once (its
 * first place stays); in a pair tab whole pairs, each pair once; in a split tab every group has
 * a sex (stored, else its first member's, else "male"), in any other tab none.
 */
export function normaliseGroups(stored: readonly GroupEntry[], context: NormaliseContext): GroupEntry[] {
  const { pairTab, split, eligible, pairOf } = context;
  const seen = new Set<string>();
  return stored.map((entry) => {
    let athleteIds: string[];
    if (pairTab) {
      const taken: Pair[] = [];
      for (const id of entry.athleteIds) {
        const pair = pairOf.get(id);
        if (pair && !seen.has(pair.id)) {
          seen.add(pair.id);
          taken.push(pair);
        }
      }
      athleteIds = taken.flatMap((pair) => pair.memberIds);
    } else {
      athleteIds = [];
      for (const id of entry.athleteIds) {
        if (eligible.has(id) && !seen.has(id)) {
          seen.add(id);
          athleteIds.push(id);
        }
      }
    }
    let sex: string | null = null;
    if (split) {
      const first = athleteIds.length > 0 ? eligible.get(athleteIds[0]) : undefined;
      sex = entry.sex === "male" || entry.sex === "female" ? entry.sex : first ? sexSideOf(first) : "male";
    }
    return {
      startCourse: entry.startCourse,
      startGate: entry.startGate,
      sex,
      ageDivision: entry.ageDivision ?? null,
      name: entry.name ?? null,
      athleteIds,
    };
  });
}

/** The placing units of a group: each player alone, or in a pair tab each pair whole. */
export function unitsOf(ids: readonly string[], pairOf: ReadonlyMap<string, Pair> | null): string[][] {
  if (!pairOf) return ids.map((id) => [id]);
  const units: string[][] = [];
  const byPair = new Map<string, string[]>();
  for (const id of ids) {
    const key = pairOf.get(id)?.id ?? `athlete:${id}`;
    let unit = byPair.get(key);
    if (!unit) {
      unit = [];
      byPair.set(key, unit);
      units.push(unit);
    }
    unit.push(id);
  }
  return units;
}

export function defaultGroupLabel(sex: string | null, number: number): string {
  return sex ? `กลุ่ม${sexText(sex)} ${number}` : `กลุ่ม ${number}`;
}

export function groupDisplayName(name: string | null | undefined, defaultLabel: string): string {
  const own = (name ?? "").trim();
  return own !== "" ? own : defaultLabel;
}

/** The label of the division with that key, else "ทุกช่วงอายุ". */
export function divisionLabel(key: string | null | undefined): string {
  return (key ? findAgeDivision(key)?.label : undefined) ?? ALL_AGES_LABEL;
}

/** The configured division with that key; null for no key or an unknown one (everyone fits). */
export function divisionOf(key: string | null | undefined): AgeDivision | null {
  return key ? findAgeDivision(key) : null;
}

export function sizeRange(pairTab: boolean): SizeRange {
  return pairTab
    ? { min: PAIR_GROUP_MIN, max: PAIR_GROUP_MAX, unit: "คู่" }
    : { min: uiConfig.groupMinSize, max: uiConfig.groupMaxSize, unit: "คน" };
}

/** "3-5 คน", "3-4 คู่", or "4 คน" when both ends are equal. */
export function rangeText(range: SizeRange): string {
  return `${range.min}${range.max !== range.min ? `-${range.max}` : ""} ${range.unit}`;
}

export function isOutOfRange(size: number, range: SizeRange): boolean {
  return size < range.min || size > range.max;
}

export interface TabInput {
  type: string;
  firstType: string;
  athletes: readonly Athlete[];
  teams: readonly Team[];
  stored: readonly GroupEntry[];
}

/** Everything the page shows of one tab, recomputed from the loaded data on every render. */
export function buildTabView({ type, firstType, athletes, teams, stored }: TabInput): TabView {
  const pairTab = isPairType(type);
  const split = !pairTab && uiConfig.awardsGenderSplitMatchTypes.includes(type);
  const eligible = eligiblePlayers(athletes, type, pairTab);
  const byId = new Map(eligible.map((athlete) => [athlete.id, athlete]));
  const pairs = pairTab ? pairsOfType(teams, type, byId) : [];
  const pairOf = pairIndex(pairs);
  const groups = normaliseGroups(stored, { pairTab, split, eligible: byId, pairOf });
  const range = sizeRange(pairTab);

  const counters = new Map<string | null, number>();
  const numbered = groups.map((group, index): NumberedGroup => {
    const side = split ? group.sex : null;
    const number = (counters.get(side) ?? 0) + 1;
    counters.set(side, number);
    const defaultLabel = defaultGroupLabel(group.sex, number);
    const units = unitsOf(group.athleteIds, pairTab ? pairOf : null);
    return {
      index,
      group,
      number,
      defaultLabel,
      displayName: groupDisplayName(group.name, defaultLabel),
      units,
      size: units.length,
    };
  });

  const placed = new Set(groups.flatMap((group) => group.athleteIds));
  const unplaced = eligible.filter((athlete) => !placed.has(athlete.id));
  const sideSexes: (string | null)[] = split ? ["male", "female"] : [null];
  const sides = sideSexes.map((sex): SideView => {
    const onSide = (athlete: Athlete) => sex === null || sexSideOf(athlete) === sex;
    const sideGroups = numbered.filter((entry) => !split || entry.group.sex === sex);
    return {
      sex,
      groups: sideGroups,
      eligible: eligible.filter(onSide),
      unplaced: unplaced.filter(onSide),
      placedCount: sideGroups.reduce((sum, entry) => sum + entry.group.athleteIds.length, 0),
    };
  });

  return {
    type,
    firstType,
    label: tabLabel(type, firstType),
    pairTab,
    split,
    eligible,
    byId,
    pairs,
    pairOf,
    groups,
    numbered,
    sides,
    placed,
    unplaced,
    unplacedPairs: pairs.filter((pair) => pair.memberIds.every((id) => !placed.has(id))),
    withoutPair: pairTab ? unplaced.filter((athlete) => !pairOf.has(athlete.id)) : [],
    range,
    outOfRangeCount: numbered.filter((entry) => isOutOfRange(entry.size, range)).length,
  };
}

/** The players who may be added to a group: unplaced, of its sex, within its age division. */
export function candidatesFor(view: TabView, group: GroupEntry): Athlete[] {
  const division = divisionOf(group.ageDivision);
  return view.unplaced.filter(
    (athlete) => (group.sex === null || sexSideOf(athlete) === group.sex) && isInAgeDivision(athlete, division),
  );
}

/** Members of the group outside its age division. */
export function outsideDivisionCount(view: TabView, group: GroupEntry): number {
  const division = divisionOf(group.ageDivision);
  if (!division) return 0;
  return group.athleteIds.filter((id) => {
    const athlete = view.byId.get(id);
    return athlete !== undefined && !isInAgeDivision(athlete, division);
  }).length;
}

/** Shown in place of the add control when no player is left for the group. */
export function noCandidateText(group: GroupEntry): string {
  const division = divisionOf(group.ageDivision);
  return `นักกีฬา${group.sex ? sexText(group.sex) : "ทุกคน"}${division ? division.label : ""}มีกลุ่มครบแล้ว`;
}

/** Unplaced players of a side within a division (null: all ages). */
export function unplacedInDivision(side: SideView, division: AgeDivision | null): number {
  return side.unplaced.filter((athlete) => isInAgeDivision(athlete, division)).length;
}

/** The question asked before a group with members is deleted. */
export function deleteQuestion(entry: Pick<NumberedGroup, "displayName" | "size">, range: SizeRange): string {
  return `ลบ${entry.displayName}? (${entry.size} ${range.unit}ในกลุ่มจะกลับไปเป็น "ยังไม่มีกลุ่ม")`;
}

/** A pair as offered in the add-pair choice and the unplaced panel's chips. */
export function pairMemberNames(pair: Pair, byId: ReadonlyMap<string, Athlete>): string {
  return pair.memberIds.map((id) => byId.get(id)?.name ?? "").join(" / ");
}

// ---------------------------------------------------------------------------------------------
// Edits: each takes the tab's shown list and gives the list to show and save, or null when the
// edit changes nothing (and so is not saved).

export interface NewGroup {
  startCourse: string;
  sex: string | null;
  ageDivision: string | null;
}

export function addGroup(groups: readonly GroupEntry[], fresh: NewGroup): GroupEntry[] {
  return [
    ...groups,
    {
      startCourse: fresh.startCourse,
      startGate: 1,
      sex: fresh.sex,
      ageDivision: fresh.ageDivision,
      name: null,
      athleteIds: [],
    },
  ];
}

export function removeGroup(groups: readonly GroupEntry[], index: number): GroupEntry[] {
  return groups.filter((_, i) => i !== index);
}

function replaceAt(groups: readonly GroupEntry[], index: number, patch: Partial<GroupEntry>): GroupEntry[] {
  return groups.map((group, i) => (i === index ? { ...group, ...patch } : group));
}

/** The typed name trimmed (empty: no name); null when that is the name the group has. */
export function renameGroup(groups: readonly GroupEntry[], index: number, typed: string): GroupEntry[] | null {
  const name = typed.trim() === "" ? null : typed.trim();
  if ((groups[index].name ?? null) === name) return null;
  return replaceAt(groups, index, { name });
}

export function setStartCourse(groups: readonly GroupEntry[], index: number, course: string): GroupEntry[] | null {
  if (groups[index].startCourse === course) return null;
  return replaceAt(groups, index, { startCourse: course });
}

export function setAgeDivision(groups: readonly GroupEntry[], index: number, key: string | null): GroupEntry[] | null {
  if ((groups[index].ageDivision ?? null) === key) return null;
  return replaceAt(groups, index, { ageDivision: key });
}

/** Appends players (one, or a pair's members); refused (null) when one of them is placed already. */
export function appendMembers(
  groups: readonly GroupEntry[],
  index: number,
  ids: readonly string[],
): GroupEntry[] | null {
  if (ids.length === 0) return null;
  const placed = new Set(groups.flatMap((group) => group.athleteIds));
  if (ids.some((id) => placed.has(id))) return null;
  return replaceAt(groups, index, { athleteIds: [...groups[index].athleteIds, ...ids] });
}

export function removeMembers(groups: readonly GroupEntry[], index: number, ids: readonly string[]): GroupEntry[] {
  const leaving = new Set(ids);
  return replaceAt(groups, index, { athleteIds: groups[index].athleteIds.filter((id) => !leaving.has(id)) });
}

/** Swaps a unit (player or pair) with its neighbour above (-1) or below (+1). */
export function moveUnit(
  groups: readonly GroupEntry[],
  index: number,
  units: readonly (readonly string[])[],
  unitIndex: number,
  delta: -1 | 1,
): GroupEntry[] | null {
  const target = unitIndex + delta;
  if (target < 0 || target >= units.length) return null;
  const moved = units.map((unit) => [...unit]);
  [moved[unitIndex], moved[target]] = [moved[target], moved[unitIndex]];
  return replaceAt(groups, index, { athleteIds: moved.flat() });
}
