// The update state of one page: the offered update of the last check that ended without
// failure, whether a check is running, and the version the user put off. In memory only.

import type { UpdateInfo } from "../platform/commands";
import { checkForUpdate } from "./update-client";

export interface UpdateState {
  info: UpdateInfo | null;
  checking: boolean;
  dismissedVersion: string | null;
}

let state: UpdateState = { info: null, checking: false, dismissedVersion: null };
const listeners = new Set<() => void>();

export function getUpdateState(): UpdateState {
  return state;
}

/** Replaces the state with one that merges the fields, then tells every listener. */
export function setUpdateState(fields: Partial<UpdateState>): void {
  state = { ...state, ...fields };
  for (const listener of [...listeners]) listener();
}

/** Adds a listener; answers the function that removes it. */
export function subscribeUpdateStore(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/**
 * Runs one check unless one is running (then the current offer is answered at once). A manual
 * check also forgets the put-off version and passes its failure on; an automatic one keeps
 * everything as it was when it fails, so a banner already shown stays.
 */
export async function runUpdateCheck(manual: boolean): Promise<UpdateInfo | null> {
  if (state.checking) return state.info;
  setUpdateState({ checking: true });
  try {
    const info = await checkForUpdate();
    setUpdateState(manual ? { info, dismissedVersion: null } : { info });
    return info;
  } catch (failure) {
    if (manual) throw failure;
    return state.info;
  } finally {
    setUpdateState({ checking: false });
  }
}

/** Puts the offered version off until a manual check or another version. */
export function dismissUpdate(): void {
  setUpdateState({ dismissedVersion: state.info?.version ?? null });
}
