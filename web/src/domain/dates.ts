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
  const date = localDate(text);
  return date ? thaiLong(date) : text;
}

/** A local date as YYYY-MM-DD, the form in which dates travel and are stored. */
export function isoDate(date: Date): string {
  const pad = (n: number, width: number) => String(n).padStart(width, "0");
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1, 2)}-${pad(date.getDate(), 2)}`;
}

/** The local date a stored YYYY-MM-DD names; null for a text that is not such a date. */
export function localDate(text: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return null;
  return validLocalDate(Number(match[1]), Number(match[2]), Number(match[3]));
}

// The Date constructor rolls an impossible day into the next month (and reads 0025 as 1925).
function validLocalDate(year: number, month: number, day: number): Date | null {
  const local = new Date(year, month - 1, day);
  if (local.getFullYear() !== year || local.getMonth() !== month - 1 || local.getDate() !== day) return null;
  return local;
}

/** Buddhist-era years run 543 ahead of the common era. */
const BUDDHIST_ERA_OFFSET = 543;

/**
 * A stored date (YYYY-MM-DD) as a date box shows it: day/month/Buddhist-era year with two-digit
 * day and month, "21/03/2568"; "" for ""; any other text unchanged, so that nothing stored is
 * hidden.
 */
export function thaiDateText(text: string): string {
  const date = localDate(text);
  if (!date) return text;
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${pad(date.getDate())}/${pad(date.getMonth() + 1)}/${date.getFullYear() + BUDDHIST_ERA_OFFSET}`;
}

/**
 * The date that a date box's text names, as YYYY-MM-DD; null when it names none. Day, month and
 * year in that order, apart by "/", "-", "." or spaces ("21/3/2568"), or digits alone
 * ("21032568", "210368"). A year of four digits from 2400 on is a Buddhist-era year, an earlier
 * one a year of the common era ("21/03/2025"); a year of two digits ends a Buddhist-era year of
 * the 2500s. A date written as stored ("2025-03-21", as other lists show it) is taken as it is.
 */
export function readThaiDate(text: string): string | null {
  const trimmed = text.trim();
  if (/^\d{4}-\d{2}-\d{2}$/.test(trimmed)) return localDate(trimmed) ? trimmed : null;
  const parts =
    /^(\d{1,2})\s*[/.\-\s]\s*(\d{1,2})\s*[/.\-\s]\s*(\d{4}|\d{2})$/.exec(trimmed) ??
    /^(\d{2})(\d{2})(\d{4}|\d{2})$/.exec(trimmed);
  if (!parts) return null;
  const [day, month, written] = [Number(parts[1]), Number(parts[2]), Number(parts[3])];
  const year = parts[3].length === 2 ? 2500 + written - BUDDHIST_ERA_OFFSET : written >= 2400 ? written - BUDDHIST_ERA_OFFSET : written;
  if (year < 1900) return null;
  const date = validLocalDate(year, month, day);
  return date ? isoDate(date) : null;
}

/** A month in the Thai style, its name and Buddhist-era year: "มีนาคม 2568". */
export function thaiMonthYear(date: Date): string {
  return date.toLocaleDateString("th-TH", { month: "long", year: "numeric" });
}

/** A date in the Thai style with its weekday: "วันศุกร์ที่ 21 มีนาคม พ.ศ. 2568". */
export function thaiFullDate(date: Date): string {
  return date.toLocaleDateString("th-TH", { weekday: "long", day: "numeric", month: "long", year: "numeric" });
}
