// Column widths of the long tables whose rows are one line each, so that only the rows near the
// screen are drawn: as wide as automatic table layout would make them (each column as wide as its
// widest content among all the rows and its header), worked out from the table's data and the
// fonts of its cells instead of a layout of every row. Texts are measured one by one (see
// useTextStyles.ts); these rules add them up.

/** How a kind of text of a table is drawn: its width as measured, and the room around it. */
export interface TextStyle {
  /** The width in pixels of `text` drawn in this style. */
  measure: (text: string) => number;
  /** The element's padding, borders and margins across, in pixels. */
  room: number;
  /** The gap between the items of a row of such elements (a flex container's column gap). */
  gap: number;
}

/** The least width of a column of names, in rem: a usual name is whole in it. */
export const USUAL_NAME_REM = 14;

// Room for a measured width that the page lays out a fraction wider than the measuring.
const SLACK = 1;

/** The columns of a table, in order, as its headers (column to text) name them. */
export const columnsOf = <K extends string>(headers: Readonly<Record<K, string>>) => Object.keys(headers) as K[];

/** The widest of `items` as `width` gives them; 0 for none. */
export function widest<T>(items: Iterable<T>, width: (item: T) => number): number {
  let most = 0;
  for (const item of items) most = Math.max(most, width(item));
  return most;
}

// Characters drawn on or under the letter before them (Thai vowel and tone marks among them),
// which take no width of their own.
const MARK = /\p{M}/u;
// How far the width of a text may lie above the sum of its characters' widths (kerning, shaping).
const ESTIMATE_ERROR = 0.1;

/**
 * The widest of `texts` as `measure` gives them; 0 for none. Measuring a text takes far longer
 * than adding up its characters' widths, each measured once: the texts are estimated so first
 * (marks as none), and measured whole, widest estimate first, only while one may still be wider
 * than the widest so far.
 */
export function widestText(texts: Iterable<string>, measure: (text: string) => number): number {
  const charWidths = new Map<number, number>();
  const estimate = (text: string) => {
    let width = 0;
    for (let i = 0; i < text.length; i++) {
      const code = text.charCodeAt(i);
      let char = charWidths.get(code);
      if (char === undefined) {
        const letter = text[i];
        charWidths.set(code, (char = MARK.test(letter) ? 0 : measure(letter)));
      }
      width += char;
    }
    return width;
  };
  const estimated = [...new Set(texts)].map((text) => ({ text, width: estimate(text) }));
  estimated.sort((a, b) => b.width - a.width);
  let most = 0;
  for (const { text, width } of estimated) {
    if (width * (1 + ESTIMATE_ERROR) < most) break;
    most = Math.max(most, measure(text));
  }
  return most;
}

/**
 * The width of a number as drawn, at the most: each digit as wide as the widest digit (so that
 * it holds for figures of one width too, and for every number with as many digits), every other
 * character as measured.
 */
export function numberWidth(text: string, measure: (text: string) => number): number {
  const digit = widest("0123456789", measure);
  let width = 0;
  for (const char of text) width += char >= "0" && char <= "9" ? digit : measure(char);
  return width;
}

/** The widest of `texts` drawn as numbers (see numberWidth); 0 for none. */
export function widestNumber(texts: Iterable<string>, measure: (text: string) => number): number {
  return widest(new Set(texts), (text) => numberWidth(text, measure));
}

/** A line of chips (`chip` the style of each, `line` that of the line holding them). */
export function chipsWidth(texts: readonly string[], chip: TextStyle, line: TextStyle): number {
  if (texts.length === 0) return 0;
  let width = (texts.length - 1) * line.gap;
  for (const text of texts) width += chip.measure(text) + chip.room;
  return width;
}

export interface ColumnContent {
  /** The width of the header's text, and the header cell's room around it. */
  head: number;
  headRoom: number;
  /** The width of the widest content of the column's cells, and a cell's room around it. */
  widest: number;
  room: number;
  /** The widest content shown whole: wider content ends in an ellipsis at this width. */
  cap?: number;
}

/**
 * A column's width in whole pixels: its header and its widest content, each with its cell's
 * room around it; the content no wider than `cap`. The header is never cut.
 */
export function columnWidth({ head, headRoom, widest, room, cap = Infinity }: ColumnContent): number {
  return Math.ceil(Math.max(head + headRoom, Math.min(widest, cap) + room) + SLACK);
}

/**
 * The widths of a table's columns (see columnWidth), each by its header in `headers`, drawn in
 * `head`, and its widest content in `content`, in cells of `cell`'s room, no wider than its cap
 * in `caps`, if any; `least` is their sum.
 */
export function columnWidths<K extends string>(
  headers: Readonly<Record<K, string>>,
  content: Readonly<Record<K, number>>,
  head: TextStyle,
  cell: TextStyle,
  caps: Partial<Readonly<Record<K, number>>> = {},
): { widths: Record<K, number>; least: number } {
  const widths = {} as Record<K, number>;
  let least = 0;
  for (const column of Object.keys(headers) as K[]) {
    const measured = { head: head.measure(headers[column]), headRoom: head.room, widest: content[column], room: cell.room };
    widths[column] = columnWidth({ ...measured, cap: caps[column] });
    least += widths[column];
  }
  return { widths, least };
}
