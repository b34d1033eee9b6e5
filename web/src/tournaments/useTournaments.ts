import { useContext } from "react";
import { OUTSIDE_PROVIDER_MESSAGE } from "./tournament-store";
import { TournamentContext, type TournamentContextValue } from "./TournamentProvider";

/** The tournament list, the current tournament and the operations on them. */
export function useTournaments(): TournamentContextValue {
  const value = useContext(TournamentContext);
  if (value === null) throw new Error(OUTSIDE_PROVIDER_MESSAGE);
  return value;
}
