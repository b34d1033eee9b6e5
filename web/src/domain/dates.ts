// Dates as the pages show them: the Thai long style (day, Thai month name, Buddhist-era year).

const THAI_LONG: Intl.DateTimeFormatOptions = { day: "numeric", month: "long", year: "numeric" };

/** A local date in the Thai long style, e.g. "15 มีนาคม 2569". */
export function thaiLong(date: Date): string {
  return date.toLocaleDateString("th-TH", THAI_LONG);
}

/** Today's local date in the Thai long style. */
export function todayThaiLong(now: Date = new Date()): string {
  return thaiLong(now);
}

/**
 * A stored calendar date (YYYY-MM-DD) in the Thai long style; "" for nothing. A text that is not
 * such a date, or names a day its month does not have (2025-02-30), is returned unchanged.
 */
export function thaiLongDate(text: string | null | undefined): string {
  if (!text) return "";
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return text;
  const [year, month, day] = [Number(match[1]), Number(match[2]) - 1, Number(match[3])];
  // The Date constructor rolls an impossible day into the next month (and reads 0025 as 1925):
  // such a date is not the one stored.
  const local = new Date(year, month, day);
  if (local.getFullYear() !== year || local.getMonth() !== month || local.getDate() !== day) return text;
  return thaiLong(local);
}
