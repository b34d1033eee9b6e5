// The registration commands: athletes, teams and pairs, play groups, and the age divisions that
// the registration page edits.

import type { AgeDivision } from "../domain/config";
import type { Athlete, GroupEntry, PlayGroup, Team } from "../domain/records";
import type { ArgsOf } from "../platform/commands";
import { invoke } from "../platform/platform";

export const getAthletes = (tournamentId: string): Promise<Athlete[]> => invoke("get_athletes", { tournamentId });
export const addAthlete = (args: ArgsOf<"add_athlete">): Promise<Athlete> => invoke("add_athlete", args);
export const updateAthlete = (args: ArgsOf<"update_athlete">): Promise<Athlete> => invoke("update_athlete", args);
export const deleteAthlete = (tournamentId: string, id: string): Promise<null> =>
  invoke("delete_athlete", { tournamentId, id });
export const getTeams = (tournamentId: string): Promise<Team[]> => invoke("get_teams", { tournamentId });
export const saveTeam = (args: ArgsOf<"save_team">): Promise<Team> => invoke("save_team", args);
export const deleteTeam = (tournamentId: string, id: string): Promise<null> =>
  invoke("delete_team", { tournamentId, id });
export const getGroups = (tournamentId: string): Promise<PlayGroup[]> => invoke("get_groups", { tournamentId });
export const saveGroups = (tournamentId: string, matchType: string, groups: GroupEntry[]): Promise<null> =>
  invoke("save_groups", { tournamentId, matchType, groups });
export const saveAgeDivisions = (divisions: AgeDivision[]): Promise<AgeDivision[]> =>
  invoke("save_age_divisions", { divisions });
