// The tournament commands: the list, each tournament's details and its file.

import type { Tournament } from "../domain/records";
import type { ArgsOf } from "../platform/commands";
import { invoke } from "../platform/platform";

export const listTournaments = (): Promise<Tournament[]> => invoke("list_tournaments");
export const createTournament = (args: ArgsOf<"create_tournament">): Promise<Tournament> =>
  invoke("create_tournament", args);
export const updateTournament = (args: ArgsOf<"update_tournament">): Promise<null> => invoke("update_tournament", args);
export const deleteTournament = (id: string): Promise<null> => invoke("delete_tournament", { id });
export const setStartCourse = (tournamentId: string, sex: string, course: string): Promise<null> =>
  invoke("set_start_course", { tournamentId, sex, course });
export const setTournamentFormat = (tournamentId: string, format: string): Promise<null> =>
  invoke("set_tournament_format", { tournamentId, format });
export const backupDatabase = (tournamentId: string, destPath: string): Promise<null> =>
  invoke("backup_database", { tournamentId, destPath });
export const restoreDatabase = (srcPath: string): Promise<null> => invoke("restore_database", { srcPath });
