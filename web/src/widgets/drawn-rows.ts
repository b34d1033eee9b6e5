// Which rows of a long list are drawn when only those near the screen are: the rows the list
// keeps drawn wherever it is scrolled (the focused one and its neighbours, a row being edited),
// and the room that the rows left out take, so that the drawn ones stand where they belong.

/**
 * The lines to draw: `drawn` (ascending line indexes) together with the lines within `reach` of
 * `active` (the line holding the focus, or -1), ascending, each once. A grid that draws only the
 * lines near the screen keeps the focused line and its neighbours drawn, so that the focused
 * input is never taken away with its typed text, and the arrows, Enter and Tab always find the
 * next line in place however far it lies from what is on screen.
 */
export function withLinesAround(drawn: readonly number[], active: number, reach: number, count: number): number[] {
  if (active < 0 || active >= count) return [...drawn];
  const around: number[] = [];
  for (let i = Math.max(0, active - reach); i <= Math.min(count - 1, active + reach); i++) around.push(i);
  return [...new Set([...drawn, ...around])].sort((a, b) => a - b);
}

/** A drawn row, with the height of the rows left out between it and the drawn row before it. */
export interface DrawnRow {
  index: number;
  gapBefore: number;
}

/**
 * The rows `drawn` (ascending indexes among `count` rows of `size` pixels each) with the room
 * of the rows left out before each, and after the last.
 */
export function rowsWithGaps(drawn: readonly number[], count: number, size: number): { rows: DrawnRow[]; gapAfter: number } {
  let next = 0;
  const rows = drawn
    .filter((index) => index >= 0 && index < count)
    .map((index) => {
      const row = { index, gapBefore: (index - next) * size };
      next = index + 1;
      return row;
    });
  return { rows, gapAfter: (count - next) * size };
}
