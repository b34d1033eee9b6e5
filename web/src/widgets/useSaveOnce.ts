import { useCallback, useRef, useState } from "react";
import { dropRestOfPress } from "./rest-of-press";

export interface SaveOnce {
  /** True from the press that started a save until that save has settled. */
  busy: boolean;
  /**
   * Runs `save` for a press of the control (its click, its form's submit), unless a save run
   * here has not settled yet: a press then changes nothing. Either way the rest of that press
   * (the second click of a double click, a held key) goes nowhere.
   */
  run(save: () => Promise<unknown>): void;
}

/**
 * One save at a time for a save button or form: a press while its save is in flight is
 * ignored, and a double click saves once however quickly the first save ends. The save shows
 * its own failure (what it throws is not caught here); the control is free again once it has
 * settled either way.
 */
export function useSaveOnce(): SaveOnce {
  const running = useRef(false);
  const [busy, setBusy] = useState(false);

  const run = useCallback((save: () => Promise<unknown>) => {
    dropRestOfPress();
    if (running.current) return;
    running.current = true;
    setBusy(true);
    // A save that throws before its promise still frees the control.
    let saving: Promise<unknown>;
    try {
      saving = save();
    } catch (error) {
      saving = Promise.reject(error);
    }
    void saving.finally(() => {
      running.current = false;
      setBusy(false);
    });
  }, []);

  return { busy, run };
}
