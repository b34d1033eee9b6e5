import { openDialog, saveDialog } from "../platform/platform";
import { backupDatabase, restoreDatabase } from "./api";
import { TOURNAMENT_FILE_FILTERS, singlePath } from "./tournament-bar";

/** The shell's file dialogs and the file commands that the tournament bar uses. */
export interface TournamentFiles {
  /** The save dialog for a backup; the chosen path or null. */
  chooseBackupPath(defaultName: string): Promise<string | null>;
  /** The open dialog for one tournament file; the chosen path or null. */
  chooseRestorePath(): Promise<string | null>;
  backup(tournamentId: string, destPath: string): Promise<void>;
  restore(srcPath: string): Promise<void>;
  /** Starts the whole page afresh from the tournament files. */
  reloadPage(): void;
}

const files: TournamentFiles = {
  chooseBackupPath: (defaultName) => saveDialog({ defaultPath: defaultName, filters: TOURNAMENT_FILE_FILTERS }),
  chooseRestorePath: async () => singlePath(await openDialog({ multiple: false, filters: TOURNAMENT_FILE_FILTERS })),
  backup: async (tournamentId, destPath) => void (await backupDatabase(tournamentId, destPath)),
  restore: async (srcPath) => void (await restoreDatabase(srcPath)),
  reloadPage: () => window.location.reload(),
};

export function useTournamentFiles(): TournamentFiles {
  return files;
}
