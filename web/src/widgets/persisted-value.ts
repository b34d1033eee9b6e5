/** A test of a parsed stored value; a validator that throws counts as a refusal. */
export type Validator = (value: unknown) => boolean;

export const acceptAnyValue: Validator = () => true;

/**
 * The value stored under `key` in local storage when there is one, it is JSON and the
 * validator accepts it; otherwise the fallback. With no key (null or empty) nothing is read.
 */
export function readPersistedValue<T>(key: string | null | undefined, fallback: T, validate: Validator): T {
  if (!key) return fallback;
  try {
    const stored = window.localStorage.getItem(key);
    if (stored === null) return fallback;
    const parsed: unknown = JSON.parse(stored);
    return validate(parsed) ? (parsed as T) : fallback;
  } catch {
    return fallback;
  }
}

/** Stores `value` as JSON under `key`; a failed write (storage full or unavailable) is dropped. */
export function writePersistedValue(key: string | null | undefined, value: unknown): void {
  if (!key) return;
  try {
    window.localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // The setting still changes on screen; it is only not kept.
  }
}
