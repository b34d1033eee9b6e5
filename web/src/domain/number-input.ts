// Filters that numeric text boxes apply to the typed text before keeping it.

/** Keeps only the ASCII digits 0 to 9, in order. */
export function digitsOnly(text: string): string {
  return text.replace(/[^0-9]/g, "");
}

/** Keeps ASCII digits and the first full stop, where it was typed; later full stops are dropped. */
export function decimalOnly(text: string): string {
  const kept = text.replace(/[^0-9.]/g, "");
  const [first, ...rest] = kept.split(".");
  return rest.length === 0 ? kept : `${first}.${rest.join("")}`;
}
