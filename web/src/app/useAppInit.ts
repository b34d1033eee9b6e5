import { useEffect, useState } from "react";
import { applyAppConfig } from "../domain/config";
import { errorText } from "../platform/error-text";
import { loadThemeFaces } from "../widgets/useTextStyles";
import { getAppConfig, initializeDatabase } from "./api";

export interface AppInitState {
  /** True once the data folder is ready and the configuration call has answered either way. */
  ready: boolean;
  /** Why the data folder could not be prepared; the window goes no further. */
  error: string | null;
  /** Why the configuration could not be read or applied; the built-in defaults stay in force. */
  configWarning: string | null;
}

const STARTING: AppInitState = { ready: false, error: null, configWarning: null };

let startup: Promise<AppInitState> | null = null;

/** The start sequence of a window: strictly one call after the other, run once per page load. */
async function runStartup(): Promise<AppInitState> {
  // Not waited for: the faces are the program's own and load while the start calls run.
  loadThemeFaces();
  try {
    await initializeDatabase();
  } catch (failure) {
    console.error("Database initialization failed:", failure);
    return { ready: false, error: errorText(failure), configWarning: null };
  }
  let configWarning: string | null = null;
  try {
    applyAppConfig(await getAppConfig());
  } catch (failure) {
    configWarning = errorText(failure);
  }
  return { ready: true, error: null, configWarning };
}

/**
 * Runs the start sequence after the first render (so the splash is already on screen) and
 * returns its state. The sequence is shared by every mount within the page load, so React's
 * strict mode, which mounts twice, does not run it twice.
 */
export function useAppInit(): AppInitState {
  const [state, setState] = useState(STARTING);
  useEffect(() => {
    let mounted = true;
    startup ??= runStartup();
    void startup.then((result) => {
      if (mounted) setState(result);
    });
    return () => {
      mounted = false;
    };
  }, []);
  return state;
}
