import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../app/error-text";
import { invoke } from "../app/platform";
import type { Athlete, Team } from "../domain/records";
import type { AthleteArgs } from "./athlete-form";
import type { SaveTeamArgs } from "./team-form";

export interface RegisterData {
  athletes: Athlete[];
  teams: Team[];
  addAthlete(args: AthleteArgs): Promise<void>;
  updateAthlete(args: AthleteArgs & { id: string }): Promise<void>;
  deleteAthlete(id: string): Promise<void>;
  saveTeam(args: SaveTeamArgs): Promise<void>;
  deleteTeam(id: string): Promise<void>;
}

/**
 * The athletes and teams of a tournament and the commands that change them. Both lists load
 * together whenever the tournament changes (none: both empty). Answers that arrive after the
 * tournament changed are dropped. An edit rejects with the command's text; a reload that
 * follows an edit, like the first load, reports through `report` (null on success).
 */
export function useRegisterData(tournamentId: string | null, report: (error: string | null) => void): RegisterData {
  const [athletes, setAthletes] = useState<Athlete[]>([]);
  const [teams, setTeams] = useState<Team[]>([]);
  const currentId = useRef(tournamentId);
  currentId.current = tournamentId;
  const reportRef = useRef(report);
  reportRef.current = report;

  const stillCurrent = (id: string) => currentId.current === id;

  const loadBoth = useCallback(async (id: string) => {
    try {
      const [loadedAthletes, loadedTeams] = await Promise.all([
        invoke<Athlete[]>("get_athletes", { tournamentId: id }),
        invoke<Team[]>("get_teams", { tournamentId: id }),
      ]);
      if (!stillCurrent(id)) return;
      setAthletes(loadedAthletes);
      setTeams(loadedTeams);
      reportRef.current(null);
    } catch (failure) {
      if (stillCurrent(id)) reportRef.current(errorText(failure));
    }
  }, []);

  const loadTeams = async (id: string) => {
    try {
      const loaded = await invoke<Team[]>("get_teams", { tournamentId: id });
      if (stillCurrent(id)) setTeams(loaded);
    } catch (failure) {
      if (stillCurrent(id)) reportRef.current(errorText(failure));
    }
  };

  useEffect(() => {
    if (tournamentId === null) {
      setAthletes([]);
      setTeams([]);
      return;
    }
    void loadBoth(tournamentId);
  }, [tournamentId, loadBoth]);

  return {
    athletes,
    teams,
    async addAthlete(args) {
      const added = await invoke<Athlete>("add_athlete", { ...args });
      if (stillCurrent(args.tournamentId)) setAthletes((list) => [added, ...list]);
    },
    async updateAthlete(args) {
      const updated = await invoke<Athlete>("update_athlete", { ...args });
      if (!stillCurrent(args.tournamentId)) return;
      setAthletes((list) => list.map((a) => (a.id === updated.id ? updated : a)));
      void loadTeams(args.tournamentId);
    },
    async deleteAthlete(id) {
      const tid = tournamentId!;
      await invoke("delete_athlete", { tournamentId: tid, id });
      if (!stillCurrent(tid)) return;
      setAthletes((list) => list.filter((a) => a.id !== id));
      void loadTeams(tid);
    },
    async saveTeam(args) {
      await invoke<Team>("save_team", { ...args });
      if (stillCurrent(args.tournamentId)) void loadBoth(args.tournamentId);
    },
    async deleteTeam(id) {
      const tid = tournamentId!;
      await invoke("delete_team", { tournamentId: tid, id });
      if (stillCurrent(tid)) setTeams((list) => list.filter((t) => t.id !== id));
    },
  };
}
