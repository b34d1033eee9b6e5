// The current tournament's id as kept in the web view's local storage between program starts.

/** Local storage key of the current tournament's id (stored as the plain id text). */
export const CURRENT_TOURNAMENT_KEY = "tallyrook.currentTournamentId";

/** The stored id, or null when none is stored or local storage cannot be read. */
export function readStoredTournamentId(): string | null {
  try {
    return window.localStorage.getItem(CURRENT_TOURNAMENT_KEY);
  } catch {
    return null;
  }
}

/** Stores a non-empty id; a null or empty id removes the key. Storage failures are ignored. */
export function writeStoredTournamentId(id: string | null): void {
  try {
    if (id) window.localStorage.setItem(CURRENT_TOURNAMENT_KEY, id);
    else window.localStorage.removeItem(CURRENT_TOURNAMENT_KEY);
  } catch {
    // A full or refused storage only loses the choice for the next start.
  }
}
