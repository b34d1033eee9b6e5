// Who stands at each prize place: the ranking of a winner group of the awards page's category on
// the selected match day, through the ranking engine. Place n is the n-th entry.

import { findAgeDivision, isInAgeDivision } from "../domain/age-divisions";
import { startCourseOf } from "../domain/course";
import { hasMatchType, individualResults, eventKeyOf, scoringKindOf } from "../domain/match-types";
import type { Athlete, GateScore, MatchResult, PracticeRound, Team, Tournament } from "../domain/records";
import { computeHandicaps, type HandicapMap } from "../scoring/handicaps";
import { rankDaily, rankPairs } from "../scoring/ranking-engine";
import { rankTeams, teamInDivision } from "../scoring/team-ranking";
import { splitWinnerGroupKey } from "./award-categories";
import { isGenderSplitCategory } from "./prize-pot";

export interface RankedWinner {
  /** The athlete, or for a pair or team a record standing for it (see representativeAthlete). */
  athlete: Athlete;
  total: number;
  handicap: number;
  /** total − handicap */
  netScore: number;
  /** The card's gates; empty for teams. */
  gates: GateScore[];
  tieNote: string | null;
}

/** What the awards page has loaded, with its selected category and match date. */
export interface WinnerRankingInputs {
  tournament: Tournament | null;
  athletes: readonly Athlete[];
  teams: readonly Team[];
  /** Every loaded score card: individual, team members' and pairs'. */
  results: readonly MatchResult[];
  practiceRounds: readonly PracticeRound[];
  category: string;
  /** YYYY-MM-DD, or empty when no date is selected (then nobody is ranked). */
  date: string;
}

/** The ranking of one winner group key, or null when the category has no rankings. */
export type WinnerRanking = (key: string) => RankedWinner[] | null;

/**
 * A pair or team shown as one athlete: its first member's record (the tournament's first athlete's
 * when it has none) under the team's own id and name, with its members' provinces.
 */
export function representativeAthlete(team: Team, athletes: readonly Athlete[]): Athlete {
  const base: Athlete = team.members[0] ??
    athletes[0] ?? {
      id: "",
      tournamentId: team.tournamentId,
      name: "",
      age: 0,
      sex: "",
      address: null,
      province: "",
      phone: null,
      idCard: null,
      matchType: team.matchType,
      medicalCondition: "",
    };
  const provinces = new Set(team.members.map((member) => member.province).filter((province) => province !== ""));
  return { ...base, id: team.id, name: team.name, province: [...provinces].join(" / ") };
}

function teamWinner(
  team: Team,
  athletes: readonly Athlete[],
  total: number,
  gates: GateScore[],
  tieNote: string | null,
): RankedWinner {
  return { athlete: representativeAthlete(team, athletes), total, handicap: 0, netScore: total, gates, tieNote };
}

/**
 * Pairs (`count` null) and teams (the best `count` members score) rank the same whatever the sex
 * part of the key; only a team key may name an age division.
 */
function rankTeamKinds(key: string, inputs: WinnerRankingInputs, count: number | null): RankedWinner[] {
  const { division: divisionKey } = splitWinnerGroupKey(key);
  const division = divisionKey === null ? null : findAgeDivision(divisionKey);
  if (divisionKey !== null && (count === null || division === null)) return [];

  const { tournament, athletes, results, category, date } = inputs;
  const ofType = inputs.teams.filter((team) => team.matchType === category);
  const startCourse = startCourseOf(tournament, "male");
  const eventKey = eventKeyOf(category);
  if (count === null) {
    return rankPairs(ofType, results, eventKey, date, startCourse).map(({ row, tieNote }) =>
      teamWinner(row.pair, athletes, row.result.total, row.result.gates, tieNote),
    );
  }
  const inDivision = ofType.filter((team) => teamInDivision(team, division));
  return rankTeams(inDivision, results, eventKey, date, count, () => startCourse).flatMap((standing) =>
    standing.total === null ? [] : [teamWinner(standing.team, athletes, standing.total, [], standing.tieNote)],
  );
}

/** The men or the women of the category (of one age division when the key names a known one) on the day. */
function rankIndividuals(
  key: string,
  inputs: WinnerRankingInputs,
  cards: readonly MatchResult[],
  handicaps: () => HandicapMap,
): RankedWinner[] {
  const { group: sex, division: divisionKey } = splitWinnerGroupKey(key);
  const division = divisionKey === null ? null : findAgeDivision(divisionKey);
  const { tournament, category, date } = inputs;
  const entrants = inputs.athletes.filter(
    (athlete) => isInAgeDivision(athlete, division) && hasMatchType(athlete, category),
  );
  const handicapOf =
    tournament?.format === "open" ? () => 0 : (athleteId: string) => handicaps().get(athleteId) ?? 0;
  return rankDaily(entrants, cards, sex, date, startCourseOf(tournament, sex), handicapOf).map(({ row, tieNote }) => ({
    athlete: row.athlete,
    total: row.result.total,
    handicap: row.handicap ?? 0,
    netScore: row.net,
    gates: row.result.gates,
    tieNote,
  }));
}

/**
 * The rankings of the category's winner group keys, each computed on first use and kept, and the
 * handicaps worked out once for them all: one call per rendering of the page.
 */
export function winnerRankings(inputs: WinnerRankingInputs): WinnerRanking {
  const kind = scoringKindOf(inputs.category);
  const genderSplit = isGenderSplitCategory(inputs.category);
  let handicaps: HandicapMap | null = null;
  let cards: MatchResult[] | null = null;
  const byKey = new Map<string, RankedWinner[]>();

  const rank = (key: string): RankedWinner[] => {
    if (kind.kind === "pair") return rankTeamKinds(key, inputs, null);
    if (kind.kind === "team") return rankTeamKinds(key, inputs, kind.count);
    cards ??= individualResults(inputs.results);
    const handicapsOnce = () => (handicaps ??= computeHandicaps(inputs.athletes, inputs.practiceRounds));
    return rankIndividuals(key, inputs, cards, handicapsOnce);
  };

  return (key) => {
    if (kind.kind === "individual" && !genderSplit) return null;
    let ranking = byKey.get(key);
    if (ranking === undefined) {
      ranking = rank(key);
      byKey.set(key, ranking);
    }
    return ranking;
  };
}

/** The ranking of one winner group key (see winnerRankings to rank several keys). */
export function winnerGroupRanking(key: string, inputs: WinnerRankingInputs): RankedWinner[] | null {
  return winnerRankings(inputs)(key);
}
