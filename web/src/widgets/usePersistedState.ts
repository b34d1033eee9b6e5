import { useCallback, useRef, useState } from "react";
import { acceptAnyValue, readPersistedValue, writePersistedValue, type Validator } from "./persisted-value";

export type SetPersisted<T> = (next: T | ((current: T) => T)) => void;

interface Held<T> {
  key: string | null;
  value: T;
}

/**
 * State kept in local storage under `key`. The stored value is read on the first render and
 * again, within the same render, whenever the key changes; every call of the setter writes the
 * new value under the current key. With no key the value lives in memory only. The setter is
 * the same function for the life of the component.
 */
export function usePersistedState<T>(
  key: string | null | undefined,
  fallback: T,
  validate: Validator = acceptAnyValue,
): [T, SetPersisted<T>] {
  const currentKey = key || null;
  const [held, setHeld] = useState<Held<T>>(() => ({
    key: currentKey,
    value: readPersistedValue(currentKey, fallback, validate),
  }));
  let shown = held;
  if (held.key !== currentKey) {
    shown = { key: currentKey, value: readPersistedValue(currentKey, fallback, validate) };
    setHeld(shown);
  }
  const latest = useRef(shown);
  latest.current = shown;

  const setValue = useCallback<SetPersisted<T>>((next) => {
    const { key: heldKey, value } = latest.current;
    const updated = typeof next === "function" ? (next as (current: T) => T)(value) : next;
    writePersistedValue(heldKey, updated);
    latest.current = { key: heldKey, value: updated };
    setHeld(latest.current);
  }, []);

  return [shown.value, setValue];
}
