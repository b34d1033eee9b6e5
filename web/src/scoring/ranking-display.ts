// The ranking display's logic: its state from the page address and from the ranking page's
// event, the sections and panel rows of each scoring kind, the header line, the font scale, and
// the rule that an older load never replaces a newer one.

import { dequal } from "dequal/lite";
import { findAgeDivision, isInAgeDivision } from "../domain/age-divisions";
import { uiConfig } from "../domain/config";
import { startCourseOf } from "../domain/course";
import { eventKeyOf, parseMatchTypeList, type ScoringKind } from "../domain/match-types";
import type { Athlete, MatchResult, Team, Tournament } from "../domain/records";
import { gateInOneNote, isCardComplete, waitingNote } from "./card-status";
import type { DisplaySection, PanelColumn, PanelRow } from "./display-panels";
import { rankDaily, rankPairs, type DailyRow, type PairRow } from "./ranking-engine";
import { ALL_DIVISIONS, type RankingDisplayState } from "./ranking-page";
import { tieNoteText } from "./standings-cells";
import { rankTeams, teamInDivision, type TeamStanding } from "./team-ranking";

export const DISPLAY_REFRESH_MS = 5000;
export const FONT_SCALE_KEY = "ranking-display:font-scale";
export const FONT_SCALES = [0.6, 0.7, 0.8, 0.9, 1, 1.1, 1.2, 1.3, 1.4, 1.5] as const;

const formatLabels: Record<string, string> = { hat: "เปิดหมวก", open: "OPEN" };

/** The state a display window opens with, from its address; a missing or empty list means all. */
export function readDisplayParams(search: string): RankingDisplayState {
  const params = new URLSearchParams(search);
  const divisions = params.get("divisions");
  return {
    tournamentId: params.get("tournament") ?? "",
    date: params.get("date") ?? "",
    divisions: divisions ? divisions.split(",") : [ALL_DIVISIONS],
  };
}

/** The window's match type: its address's `event`, else the first configured type, else "". */
export function readDisplayMatchType(search: string): string {
  return new URLSearchParams(search).get("event") || uiConfig.matchTypes[0] || "";
}

function textList(value: unknown): string[] | null {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : null;
}

/**
 * An event's payload as a state, read field by field: a text that is not a text reads as empty,
 * a division list that is not a list as ["all"], and a map entry that is not a list is left out.
 * A malformed payload thus never breaks the window.
 */
export function coerceDisplayState(payload: unknown): RankingDisplayState {
  const record = payload !== null && typeof payload === "object" ? (payload as Record<string, unknown>) : {};
  const text = (value: unknown) => (typeof value === "string" ? value : "");
  const state: RankingDisplayState = {
    tournamentId: text(record.tournamentId),
    date: text(record.date),
    divisions: textList(record.divisions) ?? [ALL_DIVISIONS],
  };
  const byEvent = record.divisionsByEvent;
  if (byEvent !== null && typeof byEvent === "object" && !Array.isArray(byEvent)) {
    state.divisionsByEvent = {};
    for (const [type, list] of Object.entries(byEvent)) {
      const divisions = textList(list);
      if (divisions !== null) state.divisionsByEvent[type] = divisions;
    }
  }
  return state;
}

/** The divisions a window shows: its type's entry of the event's map, else the state's list; never empty. */
export function displayDivisionList(state: RankingDisplayState, type: string): string[] {
  const own = state.divisionsByEvent && Object.prototype.hasOwnProperty.call(state.divisionsByEvent, type) ? state.divisionsByEvent[type] : undefined;
  const list = own ?? state.divisions;
  return list.length > 0 ? list : [ALL_DIVISIONS];
}

export function displayDivisionLabel(key: string): string {
  return findAgeDivision(key)?.label ?? "ทุกรุ่น";
}

/** The athlete's types that are ranked per sex, in the athlete's order. */
export function genderSplitTypesOf(athlete: Pick<Athlete, "matchType">): string[] {
  return parseMatchTypeList(athlete.matchType).filter((type) => uiConfig.awardsGenderSplitMatchTypes.includes(type));
}

export function isFontScale(value: unknown): boolean {
  return FONT_SCALES.some((scale) => scale === value);
}

/** The scale `delta` steps away, held between the smallest and the largest. */
export function stepFontScale(scale: number, delta: number): number {
  const index = Math.max(0, FONT_SCALES.findIndex((step) => step === scale));
  return FONT_SCALES[Math.min(FONT_SCALES.length - 1, Math.max(0, index + delta))];
}

/** What a key press does to the scale: a step, back to 1, or nothing (also with Ctrl, Alt or Meta held). */
export function fontScaleKey(key: string, modifiers: { ctrlKey: boolean; altKey: boolean; metaKey: boolean }): number | "reset" | null {
  if (modifiers.ctrlKey || modifiers.altKey || modifiers.metaKey) return null;
  if (key === "+" || key === "=") return 1;
  if (key === "-" || key === "_") return -1;
  if (key === "0") return "reset";
  return null;
}

export function fontScalePercent(scale: number): string {
  return `${Math.round(scale * 100)}%`;
}

/** The header's line under the name: venue, format, type and date, the missing ones left out. */
export function displayHeaderItems(tournament: Tournament | null, type: string, shownDate: string): string[] {
  return [
    tournament?.venue ?? "",
    tournament ? (formatLabels[tournament.format] ?? "") : "",
    type,
    shownDate ? `วันที่ ${shownDate}` : "ยังไม่มีวันแข่ง",
  ].filter((item) => item !== "");
}

/** Grid columns: one for pairs or a single division, two for up to four, three beyond. */
export function displayGridColumns(kind: ScoringKind["kind"], sections: number): number {
  if (kind === "pair" || sections <= 1) return 1;
  return sections <= 4 ? 2 : 3;
}

const UPDATE_TIME = new Intl.DateTimeFormat("th-TH", { hour: "2-digit", minute: "2-digit", second: "2-digit", hour12: false });

/** "12:05:09" in the Thai locale's 24-hour clock. */
export function updateTimeText(time: Date): string {
  return UPDATE_TIME.format(time);
}

/** The lists of one successful load, applied together. */
export interface DisplayData {
  tournament: Tournament | null;
  athletes: Athlete[];
  individualCards: MatchResult[];
  cards: MatchResult[];
  teams: Team[];
  latestDate: string;
}

/** What is shown when the new value equals it (the same object), else the new value. */
export function keptIfEqual<T>(shown: T, loaded: T): T {
  return dequal(shown, loaded) ? shown : loaded;
}

/**
 * The lists of a new load, each the object already shown when it is equal to it, and the whole
 * the one shown when nothing changed. A window reloads every 5 seconds and mostly gets the same
 * lists: then nothing is ranked or drawn again.
 */
export function keptDisplayData(shown: DisplayData | null, loaded: DisplayData): DisplayData {
  if (shown === null) return loaded;
  const cards = keptIfEqual(shown.cards, loaded.cards);
  const kept: DisplayData = {
    tournament: keptIfEqual(shown.tournament, loaded.tournament),
    athletes: keptIfEqual(shown.athletes, loaded.athletes),
    cards,
    individualCards: cards === shown.cards ? shown.individualCards : loaded.individualCards,
    teams: keptIfEqual(shown.teams, loaded.teams),
    latestDate: loaded.latestDate,
  };
  const same = (Object.keys(kept) as (keyof DisplayData)[]).every((key) => kept[key] === shown[key]);
  return same ? shown : kept;
}

export interface SectionInput extends DisplayData {
  type: string;
  kind: ScoringKind;
  date: string;
  divisions: string[];
  compact: boolean;
}

function joinNote(parts: (string | null | undefined)[]): string | null {
  const kept = parts.filter((part): part is string => !!part);
  return kept.length > 0 ? kept.join(" · ") : null;
}

const scoreText = (value: number | null) => (value === null ? "-" : value);

/** The sections of a display window: per division for individuals and teams, one for pairs. */
export function displaySections(input: SectionInput): DisplaySection[] {
  const { kind, tournament, cards, date, divisions, compact, type } = input;
  const menStart = startCourseOf(tournament, "male");

  if (kind.kind === "pair") {
    const pairs = input.teams.filter((team) => team.matchType === type);
    const columns: PanelColumn<PairRow>[] = [
      { label: "คอร์ส A", value: (row) => row.result.courseATotal, width: "6rem" },
      { label: "คอร์ส B", value: (row) => row.result.courseBTotal, width: "6rem" },
      { label: "คะแนน", value: (row) => row.result.total, strong: true, width: "7rem" },
    ];
    const rows = rankPairs(pairs, cards, eventKeyOf(type), date, menStart).map(
      ({ row, tieNote }, i): PanelRow<PairRow> => ({
        key: row.pair.id,
        rank: i + 1,
        name: row.pair.name,
        row,
        note: joinNote([
          row.pair.members.map((member) => member.name).join(" / "),
          waitingNote(row.result.gates) ?? tieNoteText(tieNote),
        ]),
        gio: gateInOneNote(row.result.gates),
      }),
    );
    return [{ key: ALL_DIVISIONS, unit: "คู่", sides: [{ title: type, rows, columns: columns as PanelColumn[] }] }];
  }

  if (kind.kind === "team") {
    const own = input.teams.filter((team) => team.matchType === type);
    const count = kind.count;
    const columns: PanelColumn<TeamStanding>[] = [
      { label: "คะแนนทีม", value: (standing) => scoreText(standing.total), strong: true, width: compact ? "6rem" : "8rem" },
    ];
    return divisions.map((key) => {
      const division = findAgeDivision(key);
      const standings = rankTeams(
        own.filter((team) => teamInDivision(team, division)),
        cards,
        eventKeyOf(type),
        date,
        count,
        () => menStart,
      ).filter((standing) => standing.members.some((member) => member.result !== null));
      const rows = standings.map(
        (standing): PanelRow<TeamStanding> => ({
          key: standing.team.id,
          rank: standing.rank,
          name: standing.team.name,
          row: standing,
          note: standing.total === null ? `คะแนนไม่ครบ ${count} คน` : tieNoteText(standing.tieNote),
          gio: null,
        }),
      );
      return { key, unit: "ทีม", sides: [{ title: type, rows, columns: columns as PanelColumn[] }] };
    });
  }

  const candidates = input.athletes.filter((athlete) => genderSplitTypesOf(athlete).length > 0);
  const columns: PanelColumn<DailyRow>[] = compact
    ? [{ label: "คะแนน", value: (row) => row.result.total, strong: true, width: "5rem" }]
    : [
        {
          label: "ประเภท",
          value: (row) => genderSplitTypesOf(row.athlete).join(" · "),
          text: true,
          width: "9rem",
        },
        { label: "คะแนน", value: (row) => row.result.total, strong: true, width: "7rem" },
      ];
  return divisions.map((key) => {
    const division = findAgeDivision(key);
    const athletes = candidates.filter((athlete) => isInAgeDivision(athlete, division));
    const sides = (["male", "female"] as const).map((sex) => {
      const ranked = rankDaily(athletes, input.individualCards, sex, date, startCourseOf(tournament, sex));
      const rows = ranked.map(
        ({ row, tieNote }, i): PanelRow<DailyRow> => ({
          key: row.athlete.id,
          rank: i + 1,
          name: row.athlete.name,
          row,
          note: isCardComplete(row.result.gates) ? tieNoteText(tieNote) : waitingNote(row.result.gates),
          gio: gateInOneNote(row.result.gates),
        }),
      );
      return { title: sex === "male" ? "ชาย" : "หญิง", rows, columns: columns as PanelColumn[] };
    });
    return { key, unit: "คน", sides };
  });
}

/**
 * Numbers the loads of a window and says which answers may be applied: only one that no newer
 * load has overtaken, and only for the tournament it was made for.
 */
export class LoadSequence {
  private issued = 0;
  private applied = 0;

  next(): number {
    return ++this.issued;
  }

  /** True (and remembered) when the load may be applied now. */
  accept(ticket: number, loadedFor: string, current: string): boolean {
    if (loadedFor !== current || ticket <= this.applied) return false;
    this.applied = ticket;
    return true;
  }
}
