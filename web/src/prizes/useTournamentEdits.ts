import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../platform/error-text";

/** The lists of one tournament and the unsaved edits on them. */
export interface TournamentHeld {
  tournamentId: string;
}

export interface TournamentEdits<D extends TournamentHeld> {
  /** The current tournament's lists and edits; null until they have loaded. */
  data: D | null;
  error: string | null;
  setError(text: string | null): void;
  saving: boolean;
  savedAt: Date | null;
  /** Changes the current tournament's edits; `clearsSaved` false leaves the saved mark. */
  edit(change: (data: D) => D, clearsSaved?: boolean): void;
  /**
   * Runs a save of the tournament whose lists the page holds, only while that is the current one.
   * `write` gets those lists as they were when the save started and sends them; it hands each
   * answer to `apply`, which applies it to that tournament's lists, or, once another tournament
   * is current, to that tournament's kept edits through `keepAway`. `write` answers false when
   * there was nothing to save.
   */
  save(
    write: (held: D, apply: (change: (data: D) => D) => void) => Promise<boolean>,
    keepAway: (tournamentId: string, change: (data: D) => D) => void,
  ): Promise<void>;
}

/**
 * A page's lists of the current tournament and its unsaved edits. The lists load whenever the
 * tournament changes; the answers of a load that a later change has overtaken are dropped, and
 * edits of the lists on show are passed to `keep` for the tournament on every change. A save
 * writes the tournament whose lists the page holds, and only while that is the current one, so a
 * save can never write one tournament's figures into another; its answers are applied to that
 * tournament only.
 */
export function useTournamentEdits<D extends TournamentHeld>(
  tournamentId: string | null,
  load: (tournamentId: string) => Promise<D>,
  keep: (data: D) => void,
): TournamentEdits<D> {
  const [loaded, setLoaded] = useState<D | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [savedAt, setSavedAt] = useState<Date | null>(null);
  const currentId = useRef(tournamentId);
  currentId.current = tournamentId;
  const latest = useRef(loaded);
  latest.current = loaded;
  const loadRef = useRef(load);
  loadRef.current = load;

  useEffect(() => {
    if (tournamentId === null) {
      setLoaded(null);
      setError(null);
      return;
    }
    let live = true;
    loadRef.current(tournamentId).then(
      (data) => {
        if (!live) return;
        setLoaded(data);
        setSavedAt(null);
        setError(null);
      },
      (failure: unknown) => {
        if (live) setError(errorText(failure));
      },
    );
    return () => {
      live = false;
    };
  }, [tournamentId]);

  const keepRef = useRef(keep);
  keepRef.current = keep;
  useEffect(() => {
    if (loaded && loaded.tournamentId === tournamentId) keepRef.current(loaded);
  }, [loaded, tournamentId]);

  const edit = useCallback((change: (data: D) => D, clearsSaved = true) => {
    setLoaded((now) => (now && now.tournamentId === currentId.current ? change(now) : now));
    if (clearsSaved) setSavedAt(null);
  }, []);

  const save = useCallback<TournamentEdits<D>["save"]>(async (write, keepAway) => {
    const held = latest.current;
    if (!held || held.tournamentId !== currentId.current) return;
    const id = held.tournamentId;
    const stillShown = () => currentId.current === id;
    setSaving(true);
    const apply = (change: (data: D) => D) => {
      setLoaded((now) => (now && now.tournamentId === id ? change(now) : now));
      if (!stillShown()) keepAway(id, change);
    };
    try {
      if ((await write(held, apply)) && stillShown()) {
        setSavedAt(new Date());
        setError(null);
      }
    } catch (failure) {
      if (stillShown()) setError(errorText(failure));
    } finally {
      setSaving(false);
    }
  }, []);

  const ready = loaded !== null && loaded.tournamentId === tournamentId;
  return { data: ready ? loaded : null, error, setError, saving, savedAt, edit, save };
}
