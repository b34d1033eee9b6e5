import { useCallback, useEffect, useRef, useState } from "react";
import type { Athlete, Team } from "../domain/records";
import { errorText } from "../platform/error-text";
import * as api from "./api";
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
        api.getAthletes(id),
        api.getTeams(id),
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
      const loaded = await api.getTeams(id);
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
      const added = await api.addAthlete(args);
      if (stillCurrent(args.tournamentId)) setAthletes((list) => [added, ...list]);
    },
    async updateAthlete(args) {
      const updated = await api.updateAthlete(args);
      if (!stillCurrent(args.tournamentId)) return;
      setAthletes((list) => list.map((a) => (a.id === updated.id ? updated : a)));
      void loadTeams(args.tournamentId);
    },
    async deleteAthlete(id) {
      const tid = tournamentId!;
      await api.deleteAthlete(tid, id);
      if (!stillCurrent(tid)) return;
      setAthletes((list) => list.filter((a) => a.id !== id));
      void loadTeams(tid);
    },
    async saveTeam(args) {
      await api.saveTeam(args);
      if (stillCurrent(args.tournamentId)) void loadBoth(args.tournamentId);
    },
    async deleteTeam(id) {
      const tid = tournamentId!;
      await api.deleteTeam(tid, id);
      if (stillCurrent(tid)) setTeams((list) => list.filter((t) => t.id !== id));
    },
  };
}
