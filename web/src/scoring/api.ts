// The scoring commands: score cards gate by gate, match days and practice games; and the
// sponsors, which the display windows show and the budget page splits.

import type { MatchResult, PracticeRound, Sponsor } from "../domain/records";
import type { ArgsOf, CardArgs, GateScoreInput } from "../platform/commands";
import { invoke } from "../platform/platform";

export type { CardArgs, GateScoreInput };

/** Stores the strokes of one gate, making the card on its first gate. */
export const setGateScore = (args: ArgsOf<"set_gate_score">): Promise<null> => invoke("set_gate_score", args);
/** Removes one gate's strokes; the card stays. */
export const deleteGateScore = (args: ArgsOf<"delete_gate_score">): Promise<null> => invoke("delete_gate_score", args);
/** Replaces a whole card; answers it with its totals. */
export const saveMatchResult = (card: CardArgs, gates: GateScoreInput[]): Promise<MatchResult> =>
  invoke("save_match_result", { ...card, gates });
export const deleteMatchResult = (card: CardArgs): Promise<null> => invoke("delete_match_result", card);
/** Every card of the tournament with its gates and totals, by match date. */
export const getMatchResults = (tournamentId: string): Promise<MatchResult[]> =>
  invoke("get_match_results", { tournamentId });

/** The match days as date texts, in text order. */
export const listMatchDates = (tournamentId: string): Promise<string[]> => invoke("list_match_dates", { tournamentId });
export const createMatchDate = (tournamentId: string, matchDate: string): Promise<null> =>
  invoke("create_match_date", { tournamentId, matchDate });
/** Removes the day together with every card of that date. */
export const deleteMatchDate = (tournamentId: string, matchDate: string): Promise<null> =>
  invoke("delete_match_date", { tournamentId, matchDate });

/** Every practice score of the tournament, by game number. */
export const getPracticeRounds = (tournamentId: string): Promise<PracticeRound[]> =>
  invoke("get_practice_rounds", { tournamentId });
export const setPracticeScore = (args: ArgsOf<"set_practice_score">): Promise<null> =>
  invoke("set_practice_score", args);
export const deletePracticeScore = (args: ArgsOf<"delete_practice_score">): Promise<null> =>
  invoke("delete_practice_score", args);

export const getSponsors = (tournamentId: string): Promise<Sponsor[]> => invoke("get_sponsors", { tournamentId });
