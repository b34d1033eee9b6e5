// Moving through a grid of inputs with the keyboard: the arrows and Enter find the next input;
// the page then focuses it and scrolls it well inside the grid's scrolling area.
//
// A key looks only at the line of the input it was pressed in and at the line next to it, never
// at the whole grid, so it takes the same time in a grid of any length.

import { withLinesAround as withRowsAround } from "../widgets/drawn-rows";

/** A grid seen line by line. Every line has the same columns, in the same order. */
export interface GridLines<Line, Cell> {
  /** The cells of a line, in order. */
  cells(line: Line): ArrayLike<Cell>;
  /** The line after this one (or before it), or null at the grid's end. */
  next(line: Line): Line | null;
  previous(line: Line): Line | null;
}

/**
 * Where a key leads from the cell at `index` of `line`: another cell, "blur" (Enter in the very
 * last cell), or null (an arrow at the grid's edge, or a key the grid does not take).
 * ArrowRight, ArrowLeft and Enter run on across the ends of lines; ArrowDown and ArrowUp keep
 * the column.
 */
export function gridTarget<Line, Cell>(
  grid: GridLines<Line, Cell>,
  line: Line,
  index: number,
  key: string,
): Cell | "blur" | null {
  const cells = grid.cells(line);
  switch (key) {
    case "ArrowRight":
    case "Enter": {
      if (index + 1 < cells.length) return cells[index + 1];
      const next = grid.next(line);
      const first = next === null ? undefined : grid.cells(next)[0];
      return first ?? (key === "Enter" ? "blur" : null);
    }
    case "ArrowLeft": {
      if (index > 0) return cells[index - 1];
      const previous = grid.previous(line);
      if (previous === null) return null;
      const before = grid.cells(previous);
      return before[before.length - 1] ?? null;
    }
    case "ArrowDown":
    case "ArrowUp": {
      const other = key === "ArrowDown" ? grid.next(line) : grid.previous(line);
      return other === null ? null : (grid.cells(other)[index] ?? null);
    }
    default:
      return null;
  }
}

/** Keys the grid takes over; any other key keeps its normal effect. */
export function isGridKey(key: string): boolean {
  return key === "ArrowRight" || key === "ArrowLeft" || key === "ArrowDown" || key === "ArrowUp" || key === "Enter";
}

/**
 * How far a scrolling container must move along one axis so that a cell stands at least
 * `margin` clear of what covers the container's two edges (`before` at its start, `after` at its
 * end: sticky columns or header rows). Negative: towards the start.
 */
export function scrollDeltaToShow(
  cell: { start: number; end: number },
  container: { start: number; end: number },
  before = 0,
  after = 0,
  margin = 8,
): number {
  const low = container.start + before + margin;
  const high = container.end - after - margin;
  if (cell.start < low) return cell.start - low;
  if (cell.end > high) return cell.end - high;
  return 0;
}

/**
 * How many lines on each side of the focused line stay drawn: the next row may stand two lines
 * away, past the band that opens the women in the "all" view.
 */
export const FOCUS_REACH = 2;

/**
 * The lines to draw: `drawn` (ascending line indexes) together with the lines within FOCUS_REACH
 * of `active` (the line holding the focus, or -1), ascending, each once (the rule the other long
 * lists share, withRowsAround). The grid keeps the focused line and its neighbours drawn, so that
 * the focused input is never taken away with its typed text, and the arrows, Enter and Tab always
 * find the next line in place however far it lies from what is on screen.
 */
export function withLinesAround(drawn: readonly number[], active: number, count: number): number[] {
  return withRowsAround(drawn, active, FOCUS_REACH, count);
}
